#pragma once

#include "engine/core/math/GmIso4.h"

class CPlugSurface;

// Two surfaces with their world locations, built per query by the collision
// detection; refers to all four, owns none.
class SPlugSurfaceLocatedPair {
public:
    SPlugSurfaceLocatedPair(const CPlugSurface& first, const GmIso4& firstLocation, const CPlugSurface& second,
                            const GmIso4& secondLocation)
        : first_(&first), firstLocation_(&firstLocation), second_(&second), secondLocation_(&secondLocation)
    {
    }

    const CPlugSurface& FirstSurface() const { return *first_; }
    const GmIso4& FirstLocation() const { return *firstLocation_; }
    const CPlugSurface& SecondSurface() const { return *second_; }
    const GmIso4& SecondLocation() const { return *secondLocation_; }

private:
    const CPlugSurface* first_;
    const GmIso4* firstLocation_;
    const CPlugSurface* second_;
    const GmIso4* secondLocation_;
};
