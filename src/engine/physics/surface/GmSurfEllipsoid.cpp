/*
 * Answers shape queries for an ellipsoid from its three half axes, and sends collisions to the
 * pair table as type Ellipsoid.
 */
#include "engine/physics/surface/GmSurfEllipsoid.h"

#include "engine/physics/collision/GmSurfPairTable.h"
#include "engine/physics/collision/PrimitivePairQueries.h"

GmSurfEllipsoid::~GmSurfEllipsoid() = default;

int GmSurfEllipsoid::UsesSphereContactBuffer() const
{
    return 1;
}

int GmSurfEllipsoid::GetRollingRadius(float& out) const
{
    // One radius has to stand for three axes: radii (1, 2, 3) roll with 2, while BoundRadius gives
    // 3.
    out = radii.y;
    return 1;
}

void GmSurfEllipsoid::ComputeBoundingBox(GmBoxAligned& out) const
{
    out = GmBoxAligned::FromCenterHalfExtents({}, radii);
}

int GmSurfEllipsoid::Collide(const LocatedGmSurf& self, const LocatedGmSurf& other, CGmCollisionBuffer& buffer) const
{
    return CollideByPairTable(EGmSurfType::Ellipsoid, self, other, buffer);
}

float GmSurfEllipsoid::BoundRadius() const
{
    return primitive_pair_queries::EllipsoidBoundRadius(radii);
}
