/*
 * Collides a sphere with a static triangle mesh and appends the contacts to the caller's buffer.
 * The two entry points at the end decide whether the sidecar can serve the call; if it can, both
 * run the same query, and if not, they hand over to the inverse path. That query moves the sphere
 * into the mesh's space, tests the candidate triangles there and then carries the contacts out to
 * the world. New contacts are known only by their position in the buffer, so the count has to be
 * read before the first test.
 */
#include "simulation/optimized_cpu/OptimizedCpuStaticTriangleMeshQuery.h"

#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/PhysicsTolerance.h"
#include "engine/physics/collision/MeshCollisionQueries.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "engine/physics/surface/SPlugSurfaceLocatedPair.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticBounds.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshInverseQueries.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshSurfacePair.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleSidecar.h"

namespace optimized_cpu_static_triangle_mesh_query_detail {

// The mesh location's rotation taken once for all new contacts.
void TransformStaticTriangleMeshCollisionsToWorldOptimizedCpu(CGmCollisionBuffer& buffer, u32 firstNew,
                                                              const GmIso4& meshIso)
{
    const GmMat3 rotation = meshIso.rotation;
    const u32 count = buffer.GetCurrentCount();
    // Contacts below firstNew were in the buffer before this query, so transforming them here
    // would move them a second time.
    for (u32 i = firstNew; i < count; ++i) {
        GmCollision& contact = buffer.GetCollision(i);
        contact.impulseNormal = GmMath::TransformDirection(rotation, contact.impulseNormal);
        contact.separation = GmMath::TransformDirection(rotation, contact.separation);
        // Only the point takes the translation; the normal and the separation are directions and
        // are just rotated.
        contact.contactPoint = GmMath::TransformPoint(meshIso, contact.contactPoint);
    }
}

// Returns 1 if some triangle was hit, else 0. It doesn't check that the sidecar was built for this
// mesh, so both callers must settle that first.
int RunStaticTriangleSphereMeshQuery(const LocatedGmSurf& sphere, const LocatedGmSurf& mesh,
                                     const GmIso4& meshInverse, const OptimizedCpuStaticMeshTriangleSidecar& sidecar,
                                     CGmCollisionBuffer& buffer)
{
    using vantorel::simulation::OptimizedCpuStaticBoundsOverlap;
    const float r = sphere.SphereRadius();
    GmIso4 sphereToMesh;
    if (sphere.enabled) {
        sphereToMesh = sphere.Iso();
    } else {
        sphereToMesh.SetIdentity();
    }
    if (mesh.enabled) {
        sphereToMesh.Mult(meshInverse);
    }
    const u32 firstNew = buffer.GetCurrentCount();
    // A cube of half size r encloses the sphere. It goes through the same transform as the centre,
    // so it can be compared with bounds stored in mesh space.
    GmBoxAligned query = GmBoxAligned::FromCenterHalfExtents({}, {r, r, r});
    query.Mult(sphereToMesh);
    const GmVec3 center = sphereToMesh.TranslationForGmSurf();
    const GmLocalMaterialIndex material = sphere.LocalMaterial();

    int hit = 0;
    // Both ways of finding candidates end in this step, so a triangle gets the same test whichever
    // way named it. A later miss never resets hit.
    const auto triangleStep = [&](u32 triangleIndex) {
        const OptimizedCpuStaticMeshTriangleData& triangle = sidecar.TriangleAt(triangleIndex);
        const SSphereMeshCollide test{buffer, center, r, material, triangle.normal, triangle.material};
        if (CollideStoredTriangle(test, triangle) != 0) {
            hit = 1;
        }
    };
    OptimizedCpuStaticUniformGrid::CandidateSpan span;
    // An empty span with a true result means no candidate at all and must not start the octree
    // walk; only false does that.
    if (sidecar.DirectCandidateTriangleSpan(query, &span)) {
        for (std::size_t k = 0; k < span.size; ++k) {
            // The span holds posting indices, not triangle indices; the posting supplies the
            // triangle's index and its bounds.
            const OptimizedCpuStaticMeshDirectTrianglePosting& posting = sidecar.DirectTriangleAt(span.data[k]);
            // The span may name triangles that lie near the query without touching it, so each
            // one's own bounds are still compared.
            if (OptimizedCpuStaticBoundsOverlap(query, posting.bounds) != 0) {
                triangleStep(posting.triangleIndex);
            }
        }
    } else {
        const std::span<const GmMeshOctreeCell> cells = mesh.Mesh().OctreeCells();
        const u32 count = static_cast<u32>(cells.size());
        u32 i = 0;
        // The cells lie parent first, each followed by its whole subtree. A cell that fails at
        // index 4 with a subtree count of 7 sends the walk to 11; one that passes sends it to 5.
        // The count must include the cell itself, or the walk would stall.
        while (i < count) {
            const GmMeshOctreeCell& cell = cells[i];
            if (OptimizedCpuStaticBoundsOverlap(query, cell.Bounds()) == 0) {
                i += cell.SubtreeEntryCount();
                continue;
            }
            if (cell.ContainsTriangle()) {
                triangleStep(cell.TriangleIndex());
            }
            ++i;
        }
    }
    if (hit != 0) {
        TransformStaticTriangleMeshCollisionsToWorldOptimizedCpu(buffer, firstNew, mesh.Iso());
    }
    return hit;
}

}  // namespace optimized_cpu_static_triangle_mesh_query_detail

// Suits a caller that can't vouch for the sidecar, as the match with the mesh is checked here.
// Triangle data is looked up by index, so another mesh's sidecar would supply the wrong triangles.
int GmCollision_Sphere_Mesh_OptimizedCpuWithStaticTriangleSidecar(const LocatedGmSurf& sphere,
                                                                  const LocatedGmSurf& mesh,
                                                                  const GmIso4& meshInverse,
                                                                  const OptimizedCpuStaticMeshTriangleSidecar& sidecar,
                                                                  CGmCollisionBuffer& buffer)
{
    if (!sidecar.IsFor(mesh.Mesh())) {
        return GmCollision_Sphere_Mesh_OptimizedCpuWithMeshInverse(sphere, mesh, meshInverse, buffer);
    }
    return optimized_cpu_static_triangle_mesh_query_detail::RunStaticTriangleSphereMeshQuery(sphere, mesh, meshInverse,
                                                                                             sidecar, buffer);
}

int ComputeCollisionOptimizedCpuWithStaticMeshTriangleSidecar(const SPlugSurfaceLocatedPair& pair,
                                                              const GmIso4& meshInverse,
                                                              const OptimizedCpuStaticMeshTriangleSidecar* sidecar,
                                                              CGmCollisionBuffer& buffer)
{
    if (sidecar == nullptr) {
        return ComputeCollisionOptimizedCpuWithStaticMeshInverse(pair, meshInverse, buffer);
    }
    const GmSurf* first = pair.FirstSurface().Geometry();
    const GmSurf* second = pair.SecondSurface().Geometry();
    // The order matters: a mesh first and a sphere second also takes the inverse path. The exact
    // type test keeps derived surface types out of the sphere query.
    if (!GmSurf::IsExactly<GmSurfSphere>(first) || !GmSurf::IsExactly<GmSurfMesh>(second)) {
        return ComputeCollisionOptimizedCpuWithStaticMeshInverse(pair, meshInverse, buffer);
    }
    // Read before the query so that the material step below gets the start of this call's
    // contacts.
    const u32 firstNew = buffer.GetCurrentCount();
    // Both located surfaces point at locations held by the pair, which must outlive the query.
    const LocatedGmSurf a{first, &pair.FirstLocation(), true};
    const LocatedGmSurf b{second, &pair.SecondLocation(), true};
    const int hit = optimized_cpu_static_triangle_mesh_query_detail::RunStaticTriangleSphereMeshQuery(
        a, b, meshInverse, *sidecar, buffer);
    return FinishStaticMeshSurfaceMaterials(pair, buffer, firstNew, hit);
}
