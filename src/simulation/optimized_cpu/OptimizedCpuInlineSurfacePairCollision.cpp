/*
 * Collides one located pair of surfaces, sending sphere-mesh and ellipsoid-mesh pairs to the
 * inline queries. The two general entry points share CollideWithInlineQueries, which hands those
 * queries to the pair dispatch as callbacks. The ellipsoid entry point skips that dispatch and
 * goes straight to its query. All three run inside CollideLocatedPairAndStamp, which receives the
 * same buffer the queries append to.
 */
#include "simulation/optimized_cpu/OptimizedCpuInlineSurfacePairCollision.h"

#include "engine/physics/collision/LocatedGmSurf.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/GmSurfEllipsoid.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "engine/physics/surface/GmSurfSphere.h"
#include "engine/physics/surface/SPlugSurfaceLocatedPair.h"
#include "engine/physics/surface/SurfacePairCollision.h"
#include "simulation/optimized_cpu/OptimizedCpuInlineEllipsoidMeshQuery.h"
#include "simulation/optimized_cpu/OptimizedCpuInlineSphereMeshQuery.h"

namespace optimized_cpu_inline_surface_pair_collision_detail {

// The pair with the inline mesh queries, optionally fed by the static cache.
int CollideWithInlineQueries(const SPlugSurfaceLocatedPair& pair, const GmIso4* staticMeshInverse,
                             const OptimizedCpuStaticMeshTriangleSidecar* triangles, CGmCollisionBuffer& buffer,
                             OptimizedCpuStaticMeshTriangleSpanMemo* triangleSpans)
{
    return CollideLocatedPairAndStamp(pair, buffer, [&](const LocatedGmSurf& a, const LocatedGmSurf& b) {
        return CollideWithMeshQueries(
            a, b, buffer,
            [&](const LocatedGmSurf& sphere, const LocatedGmSurf& mesh) {
                // RunInlineSphereMeshQuery takes the sidecar as given, without the IsFor test that
                // the sphere query's own cached entry point makes.
                return RunInlineSphereMeshQuery(sphere, mesh, staticMeshInverse, triangles, buffer, triangleSpans);
            },
            [&](const LocatedGmSurf& ellipsoid, const LocatedGmSurf& mesh) {
                // One inverse can serve both callbacks because the mesh is the second shape in
                // each.
                return RunInlineEllipsoidMeshQuery(ellipsoid, mesh, staticMeshInverse, triangles, buffer,
                                                   triangleSpans);
            });
    });
}

}  // namespace optimized_cpu_inline_surface_pair_collision_detail

int ComputePlugSurfaceCollisionInlineMathOptimizedCpuNativeBinary32(const SPlugSurfaceLocatedPair& pair,
                                                                    CGmCollisionBuffer& collisionBuffer)
{
    // Without a sidecar the sphere query walks the mesh's octree, and a memo would go unread
    // there.
    return optimized_cpu_inline_surface_pair_collision_detail::CollideWithInlineQueries(pair, nullptr, nullptr,
                                                                                        collisionBuffer, nullptr);
}

int ComputePlugSurfaceCollisionInlineMathOptimizedCpuNativeBinary32WithStaticCache(
    const SPlugSurfaceLocatedPair& pair, const GmIso4& staticMeshInverse,
    const OptimizedCpuStaticMeshTriangleSidecar* triangles, CGmCollisionBuffer& collisionBuffer,
    OptimizedCpuStaticMeshTriangleSpanMemo* triangleSpans)
{
    // The sidecar may be null while the inverse is always given: the sphere query then still uses
    // the inverse but finds its triangles by the octree walk.
    return optimized_cpu_inline_surface_pair_collision_detail::CollideWithInlineQueries(
        pair, &staticMeshInverse, triangles, collisionBuffer, triangleSpans);
}

int CollideEllipsoidWithStaticCachedMeshOptimizedCpuNativeBinary32(
    const SPlugSurfaceLocatedPair& pair, const GmIso4& staticMeshInverse,
    const OptimizedCpuStaticMeshTriangleSidecar& triangles, CGmCollisionBuffer& collisionBuffer,
    OptimizedCpuStaticMeshTriangleSpanMemo* triangleSpans)
{
    // There is no fallback by kind here: whatever the pair holds is run as an ellipsoid against a
    // mesh.
    return CollideLocatedPairAndStamp(pair, collisionBuffer,
                                      [&](const LocatedGmSurf& ellipsoid, const LocatedGmSurf& mesh) {
                                          return RunInlineEllipsoidMeshQuery(ellipsoid, mesh, &staticMeshInverse,
                                                                             &triangles, collisionBuffer,
                                                                             triangleSpans);
                                      });
}
