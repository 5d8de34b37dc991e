/*
 * Collides spheres and ellipsoids with triangle meshes by instantiating the engine's shared query
 * templates with the processor's square root and an inlinable box test. The pair entry point at
 * the end routes mesh pairs through two lambdas to the sphere and ellipsoid functions, which write
 * contacts to the caller's buffer through a sink. Nothing here opens the scopes the header
 * requires, so the caller must already hold them.
 */
#include "simulation/optimized_cpu/OptimizedCpuNativeBinary32MeshQueries.h"

#include "engine/physics/collision/GmCollisionBufferSink.h"
#include "engine/physics/collision/LocatedGmSurf.h"
#include "engine/physics/collision/MeshCollisionQueries.h"
#include "engine/physics/collision/MeshPairQueries.h"
#include "engine/physics/surface/SurfacePairCollision.h"
#include "simulation/optimized_cpu/OptimizedCpuBinary32Math.h"

namespace optimized_cpu_native_binary32_mesh_queries_detail {

// A type rather than a function pointer, so the query template knows the test at compile time and
// can inline it.
struct NativeBoundsMeet {
    bool operator()(const GmBoxAligned& query, const GmBoxAligned& cell) const
    {
        // With half extents 1 and 2, centres 3 apart on an axis still meet, since 3 < 3 is false;
        // 3.5 apart separates them. A NaN compares false too, so it never rejects a cell.
        return NativeBinary32BoundsIntersect(query, cell);
    }
};

}  // namespace optimized_cpu_native_binary32_mesh_queries_detail

// Points and normals take separate transforms: under the uneven scale between unit sphere and
// ellipsoid, a normal moved like a point would no longer be perpendicular to the surface.
void TransformEllipsoidMeshCollisionsToWorldNativeBinary32(CGmCollisionBuffer& buffer, u32 firstNew,
                                                           const GmIso4& unitContactToWorld,
                                                           const GmIso4& unitNormalToWorld)
{
    GmCollisionBufferSink sink{buffer};
    mesh_pair_queries::MoveUnitSphereContactsToWorld<NativeBinary32TriangleRoots>(sink, firstNew, unitContactToWorld,
                                                                                  unitNormalToWorld);
}

float NativeBinary32Sqrt(float value)
{
    // The same leaf as NativeBinary32TriangleRoots::Sqrt; change both together or their roots may
    // differ.
    return vantorel::simulation::OptimizedCpuBinary32SqrtX86Sse2(value);
}

GmVec3 NormalizeForCollisionNativeBinary32(const GmVec3& value, float epsilonSquared)
{
    return NormalizeForCollisionWith<NativeBinary32TriangleRoots>(value, epsilonSquared);
}

int GmCollision_Sphere_Mesh_OptimizedCpuNativeBinary32(const LocatedGmSurf& sphere, const LocatedGmSurf& mesh,
                                                       CGmCollisionBuffer& collisionBuffer)
{
    namespace d = optimized_cpu_native_binary32_mesh_queries_detail;
    GmCollisionBufferSink sink{collisionBuffer};
    // The mesh's transform takes the contacts back, even when the mesh is
    // not enabled.
    return mesh_pair_queries::CollideSphereMesh<NativeBinary32TriangleRoots>(
        sphere.FrameInto(mesh), sphere.SphereRadius(), sphere.LocalMaterial(), GmSurfMeshView{mesh.Mesh()},
        mesh.Iso(), d::NativeBoundsMeet{}, sink);
}

int GmCollision_Ellipsoid_Mesh_OptimizedCpuNativeBinary32(const LocatedGmSurf& ellipsoid, const LocatedGmSurf& mesh,
                                                          CGmCollisionBuffer& collisionBuffer)
{
    namespace d = optimized_cpu_native_binary32_mesh_queries_detail;
    GmCollisionBufferSink sink{collisionBuffer};
    return mesh_pair_queries::CollideEllipsoidMesh<NativeBinary32TriangleRoots>(
        ellipsoid.FrameInto(mesh), ellipsoid.EllipsoidRadii(), ellipsoid.LocalMaterial(), GmSurfMeshView{mesh.Mesh()},
        mesh.Iso(), d::NativeBoundsMeet{}, sink);
}

int ComputePlugSurfaceCollisionOptimizedCpuNativeBinary32(const SPlugSurfaceLocatedPair& pair,
                                                          CGmCollisionBuffer& collisionBuffer)
{
    return CollideLocatedPairAndStamp(pair, collisionBuffer, [&](const LocatedGmSurf& a, const LocatedGmSurf& b) {
        // Both callbacks have the same signature, so swapping them would still compile: sphere
        // first, then ellipsoid.
        return CollideWithMeshQueries(
            a, b, collisionBuffer,
            [&](const LocatedGmSurf& sphere, const LocatedGmSurf& mesh) {
                return GmCollision_Sphere_Mesh_OptimizedCpuNativeBinary32(sphere, mesh, collisionBuffer);
            },
            [&](const LocatedGmSurf& ellipsoid, const LocatedGmSurf& mesh) {
                return GmCollision_Ellipsoid_Mesh_OptimizedCpuNativeBinary32(ellipsoid, mesh, collisionBuffer);
            });
    });
}
