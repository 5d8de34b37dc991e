#include "simulation/optimized_cpu/OptimizedCpuInlineSphereMeshQuery.h"

#include "engine/core/math/GmMath.h"
#include "engine/core/math/PhysicsTolerance.h"
#include "engine/physics/collision/LocatedGmSurf.h"
#include "engine/physics/collision/MeshCollisionQueries.h"
#include "engine/physics/collision/SHmsSphereBufferContact.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "engine/physics/surface/GmSurfSphere.h"
#include "simulation/optimized_cpu/OptimizedCpuInlinePackedIso.h"
#include "simulation/optimized_cpu/OptimizedCpuInlineSurfacePairCollision.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleSidecar.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleSpanMemo.h"

#include <type_traits>
#include <vector>

// Out of the query's loop: inlined there it costs more than the call.
[[gnu::noinline]] int CollideInlineStaticTriangle(const SInlineSphereMeshCollide& test,
                                                  const OptimizedCpuStaticMeshTriangleData& triangle)
{
    return CollideStoredTriangle(test, triangle);
}

namespace {

// A sphere buffer as the triangle test's sink, without the buffer's virtual
// calls.
struct SphereBufferSink {
    SHmsSphereBufferContact& buffer;

    SHmsPhysicalCollision* Add() { return &buffer.AddPhysicalCollision(); }
};

using SSphereBufferTriangleTest = SphereTriangleQuery<SphereBufferSink, GmLocalMaterialIndex, NativeBinary32TriangleRoots>;

// The stored-triangle test into a sphere buffer, out of the loop as above.
[[gnu::noinline]] int CollideInlineStaticTriangle(const SSphereBufferTriangleTest& test,
                                                  const OptimizedCpuStaticMeshTriangleData& triangle)
{
    return CollideStoredTriangle(test, triangle);
}

// What the triangle test appends to: the buffer itself, or a sphere
// buffer's sink.
inline CGmCollisionBuffer& TriangleSinkOf(CGmCollisionBuffer& buffer, CGmCollisionBuffer*)
{
    return buffer;
}

inline SphereBufferSink TriangleSinkOf(SHmsSphereBufferContact& buffer, SphereBufferSink*)
{
    return SphereBufferSink{buffer};
}

// The query's body, also inlined into the cached sphere pairs below: those
// are what detection runs for nearly every contact.
template <typename Buffer, typename Sink = CGmCollisionBuffer>
[[gnu::always_inline]] inline int QuerySphereAgainstMesh(const LocatedGmSurf& sphere, const LocatedGmSurf& mesh,
                                                         const GmIso4* meshInverse,
                                                         const OptimizedCpuStaticMeshTriangleSidecar* staticTriangles,
                                                         Buffer& collisionBuffer,
                                                         OptimizedCpuStaticMeshTriangleSpanMemo* triangleSpans)
{
    using Test = SphereTriangleQuery<Sink, GmLocalMaterialIndex, NativeBinary32TriangleRoots>;
    decltype(auto) sink = TriangleSinkOf(collisionBuffer, static_cast<Sink*>(nullptr));
    const float r = sphere.SphereRadius();
    const GmLocalMaterialIndex material = sphere.LocalMaterial();
    GmVec3 center;
    GmBoxAligned sphereBox;
    optimized_cpu_inline_packed_iso::SphereFrame(
        optimized_cpu_inline_packed_iso::PlacementInMeshFrame(sphere, mesh, meshInverse), r, center, sphereBox);
    const u32 firstNew = collisionBuffer.GetCurrentCount();

    const GmSurfMesh& shape = mesh.Mesh();

    int hit = 0;
    // One test for every stored triangle, each taking only its own normal and
    // material: the test goes to the triangle step through memory.
    Test storedTest{sink, center, r, material, {}, {}};
    const auto triangleStep = [&](u32 triangleIndex) {
        // A sphere buffer's query always has the sidecar, so only the plain
        // buffer's has the mesh's own triangles to test.
        if constexpr (!std::is_same_v<Sink, SphereBufferSink>) {
            if (staticTriangles == nullptr) {
                const std::span<const GmVec3> vertices = shape.Vertices();
                const GmSurfMeshTriangle& triangle = shape.Triangles()[triangleIndex];
                const Test test{sink, center, r, material, triangle.normal, triangle.material};
                hit |= test.CollideTriangle(vertices[triangle.vertexIndex[0]], vertices[triangle.vertexIndex[1]],
                                            vertices[triangle.vertexIndex[2]]);
                return;
            }
        }
        const OptimizedCpuStaticMeshTriangleData& stored = staticTriangles->TriangleAt(triangleIndex);
        storedTest.triangleNormal = stored.normal;
        storedTest.triangleMaterial = stored.material;
        hit |= CollideInlineStaticTriangle(storedTest, stored);
    };

    // A direct span may name leaves under cells the walk would skip unless
    // every cell's box holds its children's; without that, walk.
    OptimizedCpuStaticUniformGrid::CandidateSpan span;
    if (staticTriangles != nullptr && staticTriangles->HasNestedCellBounds()
        && (triangleSpans != nullptr ? triangleSpans->CandidateSpan(*staticTriangles, sphereBox, &span)
                                     : staticTriangles->DirectCandidateTriangleSpan(sphereBox, &span))) {
        for (std::size_t k = 0; k < span.size; ++k) {
            const OptimizedCpuStaticMeshDirectTrianglePosting& posting = staticTriangles->DirectTriangleAt(span.data[k]);
            if (NativeBinary32BoundsIntersect(sphereBox, posting.bounds)) {
                triangleStep(posting.triangleIndex);
            }
        }
    } else {
        const std::span<const SMeshOctreeCell> cells = shape.OctreeCells();
        const u32 cellCount = static_cast<u32>(cells.size());
        u32 i = 0;
        while (i < cellCount) {
            const SMeshOctreeCell& cell = cells[i];
            if (!NativeBinary32BoundsIntersect(sphereBox, cell.Bounds())) {
                i += cell.SubtreeEntryCount();
                continue;
            }
            ++i;
            if (cell.ContainsTriangle()) {
                triangleStep(cell.TriangleIndex());
            }
        }
    }
    if (hit != 0) {
        // The mesh's transform, even when the mesh is not enabled.
        const u32 count = collisionBuffer.GetCurrentCount();
        for (u32 i = firstNew; i < count; ++i) {
            optimized_cpu_inline_packed_iso::MoveContactToWorld(collisionBuffer.GetCollision(i), mesh.Iso());
        }
    }
    return hit;
}

}  // namespace

int RunInlineSphereMeshQuery(const LocatedGmSurf& sphere, const LocatedGmSurf& mesh, const GmIso4* meshInverse,
                             const OptimizedCpuStaticMeshTriangleSidecar* staticTriangles,
                             CGmCollisionBuffer& collisionBuffer, OptimizedCpuStaticMeshTriangleSpanMemo* triangleSpans)
{
    return QuerySphereAgainstMesh(sphere, mesh, meshInverse, staticTriangles, collisionBuffer, triangleSpans);
}

int CollideSphereWithStaticCachedMeshOptimizedCpuNativeBinary32(const LocatedGmSurf& sphere, const LocatedGmSurf& mesh,
                                                                const GmIso4& staticMeshInverse,
                                                                const OptimizedCpuStaticMeshTriangleSidecar& triangles,
                                                                SHmsSphereBufferContact& buffer,
                                                                OptimizedCpuStaticMeshTriangleSpanMemo* triangleSpans)
{
    return QuerySphereAgainstMesh<SHmsSphereBufferContact, SphereBufferSink>(sphere, mesh, &staticMeshInverse,
                                                                            &triangles, buffer, triangleSpans);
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
    const OptimizedCpuStaticMeshTriangleSidecar* sidecar = triangles.IsFor(mesh.Mesh()) ? &triangles : nullptr;
    return RunInlineSphereMeshQuery(sphere, mesh, &meshInverse, sidecar, collisionBuffer);
}
