#pragma once

#include "engine/core/Types.h"
#include "engine/rendering/CPlugVisualIndexed.h"

// An indexed visual whose index list is read as a triangle list.
class CPlugVisualIndexedTriangles : public CPlugVisualIndexed {
public:
    CPlugVisualIndexedTriangles() = default;
    CPlugVisualIndexedTriangles(const CPlugVisualIndexedTriangles& source);
    ~CPlugVisualIndexedTriangles() override;

    // A fresh node that nothing references yet: the caller owns it (wrap it
    // in a CMwNodRef).
    virtual CPlugVisual* Duplicate() const;

    // Stores the index pointer (null when empty) when asked; returns the count.
    u32 GetTriangleIndexsCount(const u16** outIndices) const;
    void GetTriangleIndexs(u16* out) const { CopyIndicesTo(out); }
};
