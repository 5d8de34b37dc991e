/*
 * Answers a sphere's shape queries from its single radius, and sends collisions to the pair table
 * as type Sphere.
 */
#include "engine/physics/surface/GmSurfSphere.h"

#include "engine/physics/collision/GmSurfPairTable.h"

GmSurfSphere::~GmSurfSphere() = default;

int GmSurfSphere::UsesSphereContactBuffer() const
{
    return 1;
}

int GmSurfSphere::GetRollingRadius(float& out) const
{
    out = radius;
    return 1;
}

void GmSurfSphere::ComputeBoundingBox(GmBoxAligned& out) const
{
    // Radius 2 gives a box from -2 to 2 on each axis, centred on the origin.
    out = GmBoxAligned::FromCenterHalfExtents({}, {radius, radius, radius});
}

int GmSurfSphere::Collide(const LocatedGmSurf& self, const LocatedGmSurf& other, CGmCollisionBuffer& buffer) const
{
    return CollideByPairTable(EGmSurfType::Sphere, self, other, buffer);
}
