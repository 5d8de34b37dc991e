/*
 * Tests a sphere against a triangle mesh and appends the contacts to the caller's buffer. Both
 * public entry points go through RunInlineSphereMeshQuery and differ only in the cached inputs
 * they pass. The result is the OR of the triangle tests' results, and new contacts are moved to
 * the world only when it is nonzero.
 */
#include "simulation/optimized_cpu/OptimizedCpuInlineSphereMeshQuery.h"

#include "engine/physics/collision/LocatedGmSurf.h"
#include "simulation/optimized_cpu/OptimizedCpuInlineSphereMeshQueryBody.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleSidecar.h"

// Out of the query's loop: inlined there it costs more than the call.
[[gnu::noinline]] int CollideInlineStaticTriangle(const SInlineSphereMeshCollide& test,
                                                  const OptimizedCpuStaticMeshTriangleData& triangle)
{
    return CollideStoredTriangle(test, triangle);
}

int RunInlineSphereMeshQuery(const LocatedGmSurf& sphere, const LocatedGmSurf& mesh, const GmIso4* meshInverse,
                             const OptimizedCpuStaticMeshTriangleSidecar* staticTriangles,
                             CGmCollisionBuffer& collisionBuffer, OptimizedCpuStaticMeshTriangleSpanMemo* triangleSpans)
{
    // Given a plain CGmCollisionBuffer, the template keeps its default sink and the branch that
    // reads the mesh's own triangles when staticTriangles is null.
    return QuerySphereAgainstMesh(sphere, mesh, meshInverse, staticTriangles, collisionBuffer, triangleSpans);
}

int GmCollision_Sphere_Mesh_InlineMathOptimizedCpuNativeBinary32(const LocatedGmSurf& sphere, const LocatedGmSurf& mesh,
                                                                 CGmCollisionBuffer& collisionBuffer)
{
    return RunInlineSphereMeshQuery(sphere, mesh, nullptr, nullptr, collisionBuffer);
}

int GmCollision_Sphere_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(
    const LocatedGmSurf& sphere, const LocatedGmSurf& mesh, const GmIso4& meshInverse,
    const OptimizedCpuStaticMeshTriangleSidecar& triangles, CGmCollisionBuffer& collisionBuffer)
{
    // Another mesh's sidecar would supply wrong triangles, while the inverse depends only on the
    // placement.
    const OptimizedCpuStaticMeshTriangleSidecar* sidecar = triangles.IsFor(mesh.Mesh()) ? &triangles : nullptr;
    return RunInlineSphereMeshQuery(sphere, mesh, &meshInverse, sidecar, collisionBuffer);
}
