/*
 * Hands sphere pairs and sphere-ellipsoid pairs to the primitive pair queries, which add contacts
 * to the caller's buffer through a sink. Positions come from the translations alone.
 */
#include "engine/physics/collision/GmCollisionBufferSink.h"
#include "engine/physics/collision/GmCollisionRoutines.h"
#include "engine/physics/collision/PrimitivePairQueries.h"

int GmCollision_Sphere_Sphere(const LocatedGmSurf& sphereA, const LocatedGmSurf& sphereB, CGmCollisionBuffer& buffer)
{
    GmCollisionBufferSink sink{buffer};
    return primitive_pair_queries::CollideSphereSphere(sphereA.Iso().translation, sphereA.SphereRadius(),
                                                       sphereA.LocalMaterial(), sphereB.Iso().translation,
                                                       sphereB.SphereRadius(), sphereB.LocalMaterial(), sink);
}

// The ellipsoid's rotation is not passed on, so turning it changes nothing in the result. Its
// three radii are given without any direction in the common frame.
int GmCollision_Sphere_Ellipsoid(const LocatedGmSurf& sphere, const LocatedGmSurf& ellipsoid,
                                 CGmCollisionBuffer& buffer)
{
    GmCollisionBufferSink sink{buffer};
    return primitive_pair_queries::CollideSphereEllipsoid(sphere.Iso().translation, sphere.SphereRadius(),
                                                          sphere.LocalMaterial(), ellipsoid.Iso().translation,
                                                          ellipsoid.EllipsoidRadii(), ellipsoid.LocalMaterial(), sink);
}
