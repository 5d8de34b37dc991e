#pragma once

#include "engine/core/math/GmVec3.h"
#include "engine/physics/surface/GmSurf.h"

// An oriented box: its own frame carries the orientation, center and
// halfExtents place it there.
class GmSurfBox : public GmSurf {
public:
    GmSurfBox() = default;
    ~GmSurfBox() override;

    void ComputeBoundingBox(GmBoxAligned& out) const override;
    int Collide(const LocatedGmSurf& self, const LocatedGmSurf& other, CGmCollisionBuffer& buffer) const override;

    GmVec3 center;
    GmVec3 halfExtents;
};
