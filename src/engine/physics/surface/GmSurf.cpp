/*
 * Supplies the defaults for shapes that neither roll nor use the sphere contact buffer, and
 * dispatches a pair on its first shape's type.
 */
#include "engine/physics/surface/GmSurf.h"

#include "engine/physics/collision/LocatedGmSurf.h"

GmSurf::~GmSurf() = default;

int GmSurf::UsesSphereContactBuffer() const
{
    return 0;
}

int GmSurf::GetRollingRadius(float&) const
{
    return 0;
}

int GmSurf::ComputeCollision(const LocatedGmSurf& a, const LocatedGmSurf& b, CGmCollisionBuffer& buffer)
{
    if (a.surf == nullptr || b.surf == nullptr) {
        return 0;
    }
    return a.surf->Collide(a, b, buffer);
}
