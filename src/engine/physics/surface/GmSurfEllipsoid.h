#pragma once

#include "engine/core/math/GmVec3.h"
#include "engine/physics/surface/GmSurf.h"

// An ellipsoid about the shape's origin with half axes along local x, y, z.
class GmSurfEllipsoid : public GmSurf {
public:
    GmSurfEllipsoid() = default;
    ~GmSurfEllipsoid() override;

    int UsesSphereContactBuffer() const override;
    // The y half axis.
    int GetRollingRadius(float& out) const override;
    void ComputeBoundingBox(GmBoxAligned& out) const override;
    int Collide(const LocatedGmSurf& self, const LocatedGmSurf& other, CGmCollisionBuffer& buffer) const override;

    // The largest half axis, as a running value that a NaN radius replaces.
    float BoundRadius() const;

    GmVec3 radii;
};
