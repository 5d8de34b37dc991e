#include "engine/physics/surface/GmSurfEllipsoid.h"

#include "engine/physics/collision/GmSurfPairTable.h"

GmSurfEllipsoid::~GmSurfEllipsoid() = default;

int GmSurfEllipsoid::UsesSphereContactBuffer() const
{
    return 1;
}

int GmSurfEllipsoid::GetRollingRadius(float& out) const
{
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
    float bound = radii.x;
    if (!(radii.y <= bound)) {
        bound = radii.y;
    }
    if (!(radii.z <= bound)) {
        bound = radii.z;
    }
    return bound;
}
