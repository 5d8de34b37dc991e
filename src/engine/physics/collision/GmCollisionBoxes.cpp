/*
 * Unpacks located spheres and boxes into the plain values the primitive pair queries take, with a
 * sink that appends to the caller's buffer.
 */
#include "engine/physics/collision/GmCollisionBufferSink.h"
#include "engine/physics/collision/GmCollisionRoutines.h"
#include "engine/physics/collision/PrimitivePairQueries.h"

int GmCollision_Sphere_Box(const LocatedGmSurf& sphere, const LocatedGmSurf& box, CGmCollisionBuffer& buffer)
{
    GmCollisionBufferSink sink{buffer};
    // Turning a sphere about its centre changes nothing, so its translation is enough. The box
    // needs its whole transform, and its centre too, which is given apart from the transform.
    return primitive_pair_queries::CollideSphereBox(sphere.Iso().translation, sphere.SphereRadius(),
                                                    sphere.LocalMaterial(), box.Iso(), box.BoxCenter(),
                                                    box.BoxHalfExtents(), box.LocalMaterial(), sink);
}

int GmCollision_Box_Box(const LocatedGmSurf& boxA, const LocatedGmSurf& boxB, CGmCollisionBuffer& buffer)
{
    GmCollisionBufferSink sink{buffer};
    return primitive_pair_queries::CollideBoxBox(boxA.Iso(), boxA.BoxCenter(), boxA.BoxHalfExtents(),
                                                 boxA.LocalMaterial(), boxB.Iso(), boxB.BoxCenter(),
                                                 boxB.BoxHalfExtents(), boxB.LocalMaterial(), sink);
}
