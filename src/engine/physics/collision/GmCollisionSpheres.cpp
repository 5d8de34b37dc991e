#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/math/PhysicsTolerance.h"
#include "engine/physics/collision/GmCollisionRoutines.h"

namespace gm_collision_spheres_detail {

// Two spheres by centre and radius; coincidentSeparationY is the separation
// reported when the centres are too close to give a direction.
int CollideBalls(const LocatedGmSurf& a, float radiusA, const LocatedGmSurf& b, float radiusB,
                 float coincidentSeparationY, CGmCollisionBuffer& buffer)
{
    const GmVec3& centerA = a.Iso().translation;
    const GmVec3& centerB = b.Iso().translation;
    const GmVec3 d = centerB.SubtractForCollision(centerA);
    const float reach = radiusA + radiusB;
    const float q = d.Dot(d);
    if (!(q < reach * reach)) {
        return 0;
    }
    GmCollision& contact = buffer.AddCollision();
    const float distance = CIsqrt(q);
    if (!(PhysicsTolerance::CollisionDistance < distance)) {
        contact.impulseNormal = {0.0f, -1.0f, 0.0f};
        contact.separation = {0.0f, coincidentSeparationY, 0.0f};
        contact.contactPoint = centerA;
    } else {
        const GmVec3 u = d.ScaleForCollision(1.0f / distance);
        contact.impulseNormal = u.ScaleForCollision(-1.0f);
        contact.separation = u.ScaleForCollision(reach - distance);
        contact.contactPoint = {centerA.x + radiusA * u.x, centerA.y + radiusA * u.y, centerA.z + radiusA * u.z};
    }
    contact.localMaterialA = a.LocalMaterial();
    contact.localMaterialB = b.LocalMaterial();
    return 1;
}

}  // namespace gm_collision_spheres_detail

int GmCollision_Sphere_Sphere(const LocatedGmSurf& sphereA, const LocatedGmSurf& sphereB, CGmCollisionBuffer& buffer)
{
    const float radiusB = sphereB.SphereRadius();
    // Coincident centres report B's radius alone, not the sum.
    return gm_collision_spheres_detail::CollideBalls(sphereA, sphereA.SphereRadius(), sphereB, radiusB, radiusB,
                                                     buffer);
}

int GmCollision_Sphere_Ellipsoid(const LocatedGmSurf& sphere, const LocatedGmSurf& ellipsoid,
                                 CGmCollisionBuffer& buffer)
{
    const float radius = sphere.SphereRadius();
    const float bound = ellipsoid.EllipsoidBoundRadius();
    return gm_collision_spheres_detail::CollideBalls(sphere, radius, ellipsoid, bound, radius + bound, buffer);
}
