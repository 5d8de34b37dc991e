#include "simulation/optimized_cpu/OptimizedCpuInlineSurfacePairCollision.h"

#include "engine/physics/collision/LocatedGmSurf.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/GmSurfEllipsoid.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "engine/physics/surface/GmSurfSphere.h"
#include "engine/physics/surface/SPlugSurfaceLocatedPair.h"
#include "simulation/optimized_cpu/OptimizedCpuInlineEllipsoidMeshQuery.h"
#include "simulation/optimized_cpu/OptimizedCpuInlineSphereMeshQuery.h"

namespace optimized_cpu_inline_surface_pair_collision_detail {

// Runs the pair on the located shapes, then names the surface materials of
// the contacts it added.
template <typename SphereMesh, typename EllipsoidMesh>
int CollideAndStamp(const SPlugSurfaceLocatedPair& pair, CGmCollisionBuffer& buffer, SphereMesh sphereMesh,
                    EllipsoidMesh ellipsoidMesh)
{
    const u32 firstNew = buffer.GetCurrentCount();
    const CPlugSurface& surfaceA = pair.FirstSurface();
    const CPlugSurface& surfaceB = pair.SecondSurface();
    const LocatedGmSurf b{surfaceB.Geometry(), &pair.SecondLocation(), true};
    const LocatedGmSurf a{surfaceA.Geometry(), &pair.FirstLocation(), true};
    int collided = 0;
    if (a.surf != nullptr && GmSurf::IsExactly<GmSurfMesh>(b.surf) && GmSurf::IsExactly<GmSurfSphere>(a.surf)) {
        collided = sphereMesh(a, b);
    } else if (a.surf != nullptr && GmSurf::IsExactly<GmSurfMesh>(b.surf)
               && GmSurf::IsExactly<GmSurfEllipsoid>(a.surf)) {
        collided = ellipsoidMesh(a, b);
    } else {
        collided = GmSurf::ComputeCollision(a, b, buffer);
    }
    if (collided == 0) {
        return 0;
    }
    const u32 count = buffer.GetCurrentCount();
    for (u32 i = firstNew; i < count; ++i) {
        GmCollision& contact = buffer.GetCollision(i);
        contact.materialA = surfaceA.SurfaceMaterialIdFromLocalIndex(contact.localMaterialA);
        contact.materialB = surfaceB.SurfaceMaterialIdFromLocalIndex(contact.localMaterialB);
    }
    return 1;
}

}  // namespace optimized_cpu_inline_surface_pair_collision_detail

int ComputePlugSurfaceCollisionInlineMathOptimizedCpuNativeBinary32(const SPlugSurfaceLocatedPair& pair,
                                                                    CGmCollisionBuffer& collisionBuffer)
{
    return optimized_cpu_inline_surface_pair_collision_detail::CollideAndStamp(
        pair, collisionBuffer,
        [&](const LocatedGmSurf& a, const LocatedGmSurf& b) {
            return RunInlineSphereMeshQuery(a, b, nullptr, nullptr, collisionBuffer);
        },
        [&](const LocatedGmSurf& a, const LocatedGmSurf& b) {
            return RunInlineEllipsoidMeshQuery(a, b, nullptr, nullptr, collisionBuffer);
        });
}

int ComputePlugSurfaceCollisionInlineMathOptimizedCpuNativeBinary32WithStaticCache(
    const SPlugSurfaceLocatedPair& pair, const GmIso4& staticMeshInverse,
    const OptimizedCpuStaticMeshTriangleSidecar* triangles, CGmCollisionBuffer& collisionBuffer)
{
    return optimized_cpu_inline_surface_pair_collision_detail::CollideAndStamp(
        pair, collisionBuffer,
        [&](const LocatedGmSurf& a, const LocatedGmSurf& b) {
            return RunInlineSphereMeshQuery(a, b, &staticMeshInverse, triangles, collisionBuffer);
        },
        [&](const LocatedGmSurf& a, const LocatedGmSurf& b) {
            return RunInlineEllipsoidMeshQuery(a, b, &staticMeshInverse, triangles, collisionBuffer);
        });
}
