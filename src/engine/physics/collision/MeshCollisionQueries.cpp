/*
 * Adapts a collision buffer to the sink the shared mesh templates expect, then rewrites its
 * contacts in place from firstNew to the end.
 */
#include "engine/physics/collision/MeshCollisionQueries.h"

#include "engine/physics/collision/GmCollisionBufferSink.h"
#include "engine/physics/collision/MeshPairQueries.h"

void TransformMeshCollisionsToWorldForGmSurf(CGmCollisionBuffer& buffer, u32 firstNew, const GmIso4& meshIso)
{
    GmCollisionBufferSink sink{buffer};
    // Call once per batch; a second pass would transform the same contacts again.
    mesh_pair_queries::MoveContactsToWorld(sink, firstNew, meshIso);
}

void TransformEllipsoidMeshCollisionsToWorldForGmSurf(CGmCollisionBuffer& buffer, u32 firstNew,
                                                      const GmIso4& contactIso, const GmIso4& normalIso)
{
    GmCollisionBufferSink sink{buffer};
    // Normals need their own matrix, since non-uniform scaling would tilt them off the surface.
    mesh_pair_queries::MoveUnitSphereContactsToWorld(sink, firstNew, contactIso, normalIso);
}
