#include "engine/physics/collision/MeshCollisionQueries.h"

#include "engine/physics/collision/GmCollisionBufferSink.h"
#include "engine/physics/collision/MeshPairQueries.h"
#include "engine/physics/collision/SphereTriangleQuery.h"

namespace mesh_collision_queries_detail {

SphereTriangleQuery<GmCollisionBufferSink, GmLocalMaterialIndex> QueryOf(const SSphereMeshCollide& test,
                                                                         GmCollisionBufferSink& sink)
{
    return {sink, test.sphereCenterMesh, test.radius, test.materialA, test.triangleNormal, test.triangleMaterial};
}

}  // namespace mesh_collision_queries_detail

int SSphereMeshCollide::CollideTriangle(const GmVec3& v0, const GmVec3& v1, const GmVec3& v2) const
{
    GmCollisionBufferSink sink{buffer};
    return mesh_collision_queries_detail::QueryOf(*this, sink).Collide(v0, v1, v2);
}

int SSphereMeshCollide::EmitFeatureCollision(const GmVec3& f, float minimumDistanceSquared, bool radiusCheck) const
{
    GmCollisionBufferSink sink{buffer};
    return mesh_collision_queries_detail::QueryOf(*this, sink).Feature(f, minimumDistanceSquared, radiusCheck);
}

int SSphereMeshCollide::EmitEndpointBCollision(const GmVec3& f, float minimumDistance) const
{
    GmCollisionBufferSink sink{buffer};
    return mesh_collision_queries_detail::QueryOf(*this, sink).EndpointB(f, minimumDistance);
}

void TransformMeshCollisionsToWorldForGmSurf(CGmCollisionBuffer& buffer, u32 firstNew, const GmIso4& meshIso)
{
    GmCollisionBufferSink sink{buffer};
    mesh_pair_queries::MoveContactsToWorld(sink, firstNew, meshIso);
}

void TransformEllipsoidMeshCollisionsToWorldForGmSurf(CGmCollisionBuffer& buffer, u32 firstNew,
                                                      const GmIso4& contactIso, const GmIso4& normalIso)
{
    GmCollisionBufferSink sink{buffer};
    mesh_pair_queries::MoveUnitSphereContactsToWorld(sink, firstNew, contactIso, normalIso);
}
