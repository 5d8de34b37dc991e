/*
 * Collides a sphere or an ellipsoid with a mesh by moving the shape into mesh space through an
 * inverse the caller supplies. The pair function at the end picks the query from the two surface
 * types, and the query fills the contact buffer through a sink. FinishStaticMeshSurfaceMaterials
 * then stamps materials on the new contacts only. Pairs of other types leave for the general
 * routine before any of this.
 */
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshInverseQueries.h"

#include "engine/physics/collision/GmCollisionBufferSink.h"
#include "engine/physics/collision/MeshCollisionQueries.h"
#include "engine/physics/collision/MeshPairQueries.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "engine/physics/surface/SPlugSurfaceLocatedPair.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticBounds.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshSurfacePair.h"

namespace optimized_cpu_static_mesh_inverse_detail {

// The shape's frame in mesh space, multiplied by the stored inverse where
// the reference would invert the mesh's location again.
GmIso4 ShapeToMesh(const LocatedGmSurf& shape, const LocatedGmSurf& mesh, const GmIso4& meshInverse)
{
    // With translations only, a shape at x = 12 and a mesh at x = 10 give x = 2. A shape that is
    // not enabled starts from the identity, and meshInverse goes unused when the mesh is not
    // enabled.
    GmIso4 t;
    if (shape.enabled) {
        t = shape.Iso();
    } else {
        t.SetIdentity();
    }
    if (mesh.enabled) {
        t.Mult(meshInverse);
    }
    return t;
}

// The box test handed to the mesh queries, which turns the overlap result into a bool.
struct StaticBoundsMeet {
    bool operator()(const GmBoxAligned& query, const GmBoxAligned& cell) const
    {
        return vantorel::simulation::OptimizedCpuStaticBoundsOverlap(query, cell) != 0;
    }
};

}  // namespace optimized_cpu_static_mesh_inverse_detail

// Expects a sphere and a mesh; the pair function below settles both types before it calls.
int GmCollision_Sphere_Mesh_OptimizedCpuWithMeshInverse(const LocatedGmSurf& sphere, const LocatedGmSurf& mesh,
                                                        const GmIso4& meshInverse, CGmCollisionBuffer& buffer)
{
    namespace detail = optimized_cpu_static_mesh_inverse_detail;
    GmCollisionBufferSink sink{buffer};
    // The mesh's own location takes the contacts back, even when the mesh is
    // not enabled.
    return mesh_pair_queries::CollideSphereMesh(detail::ShapeToMesh(sphere, mesh, meshInverse), sphere.SphereRadius(),
                                                sphere.LocalMaterial(), GmSurfMeshView{mesh.Mesh()}, mesh.Iso(),
                                                detail::StaticBoundsMeet{}, sink);
}

// Same path as the sphere query, with the ellipsoid's radii in place of one radius.
int GmCollision_Ellipsoid_Mesh_OptimizedCpuWithMeshInverse(const LocatedGmSurf& ellipsoid, const LocatedGmSurf& mesh,
                                                           const GmIso4& meshInverse, CGmCollisionBuffer& buffer)
{
    namespace detail = optimized_cpu_static_mesh_inverse_detail;
    GmCollisionBufferSink sink{buffer};
    return mesh_pair_queries::CollideEllipsoidMesh(detail::ShapeToMesh(ellipsoid, mesh, meshInverse),
                                                   ellipsoid.EllipsoidRadii(), ellipsoid.LocalMaterial(),
                                                   GmSurfMeshView{mesh.Mesh()}, mesh.Iso(), detail::StaticBoundsMeet{},
                                                   sink);
}

// meshInverse must be the inverse of the pair's second location, since contacts go back through
// that location itself.
int ComputeCollisionOptimizedCpuWithStaticMeshInverse(const SPlugSurfaceLocatedPair& pair, const GmIso4& meshInverse,
                                                      CGmCollisionBuffer& buffer)
{
    const GmSurf* first = pair.FirstSurface().Geometry();
    const GmSurf* second = pair.SecondSurface().Geometry();
    const bool sphere = GmSurf::IsExactly<GmSurfSphere>(first);
    // Order matters: a pair with the mesh first also takes the general route.
    if (!GmSurf::IsExactly<GmSurfMesh>(second) || (!sphere && !GmSurf::IsExactly<GmSurfEllipsoid>(first))) {
        return CPlugSurface::ComputeCollisionOptimizedCpu(pair, buffer);
    }
    // Must be read before the query. With 5 contacts already held and 2 added, stamping starts at
    // index 5 and leaves the earlier ones alone.
    const u32 firstNew = buffer.GetCurrentCount();
    // Both are marked enabled, so ShapeToMesh applies the shape's location and the inverse.
    const LocatedGmSurf a{first, &pair.FirstLocation(), true};
    const LocatedGmSurf b{second, &pair.SecondLocation(), true};
    const int hit = sphere ? GmCollision_Sphere_Mesh_OptimizedCpuWithMeshInverse(a, b, meshInverse, buffer)
                           : GmCollision_Ellipsoid_Mesh_OptimizedCpuWithMeshInverse(a, b, meshInverse, buffer);
    return FinishStaticMeshSurfaceMaterials(pair, buffer, firstNew, hit);
}
