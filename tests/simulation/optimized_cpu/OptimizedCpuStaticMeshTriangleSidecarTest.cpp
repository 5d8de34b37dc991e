/*
 * Checks the per-triangle data and the candidate index that a sidecar derives from a GmSurfMesh.
 * The tests make a mesh fixture, call TryBuild inside a DeterministicExecutionScope and compare
 * what the sidecar hands back with the mesh, by bits where floats are copied. IsFor ties the
 * sidecar to one mesh object and its present arrays, so a copied or reassigned mesh needs a new
 * build. Box queries return a span of posting numbers, which DirectTriangleAt resolves to bounds
 * and a triangle index.
 */
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleSidecar.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "simulation/optimized_cpu/StaticMeshFixtures.h"
#include "simulation/optimized_cpu/StatusFlagHarness.h"
#include "support/math/GmBits.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include <xmmintrin.h>

namespace optimized_cpu_static_mesh_triangle_sidecar_test {

using dodo::simulation::DeterministicExecutionScope;
using Sidecar = OptimizedCpuStaticMeshTriangleSidecar;
using Span = OptimizedCpuStaticUniformGrid::CandidateSpan;
using gm_test::Bits;
using gm_test::ExpectSameBits;

TEST(OptimizedCpuStaticMeshTriangleSidecar, BuildsOnlyInsideADeterministicScope)
{
    const GmSurfMesh mesh = physics_support::FlatGrid(2, 2, 1.0f);
    Sidecar sidecar;
    // A refused build must leave the sidecar bound to nothing, and it must not spoil the object:
    // the same sidecar builds below once the scope exists.
    EXPECT_FALSE(sidecar.TryBuild(mesh));
    EXPECT_FALSE(sidecar.IsFor(mesh));
    DeterministicExecutionScope scope;
    ASSERT_TRUE(scope.Established());
    EXPECT_TRUE(sidecar.TryBuild(mesh));
    EXPECT_TRUE(sidecar.IsFor(mesh));
}

TEST(OptimizedCpuStaticMeshTriangleSidecar, CopiesTheMeshAndPostsEveryLeafInCellOrder)
{
    DeterministicExecutionScope scope;
    const GmSurfMesh mesh = physics_support::RippledGrid(6, 5, 0.75f, 3);
    Sidecar sidecar;
    ASSERT_TRUE(sidecar.TryBuild(mesh));
    ASSERT_EQ(sidecar.DirectTriangleCount(), mesh.TriangleCount());
    // Counts leaves only, so it falls behind the cell index: with cells root, leaf, leaf, cell 1
    // is posting 0 and cell 2 is posting 1.
    u32 posting = 0;
    for (u32 i = 0; i < mesh.OctreeCellCount(); ++i) {
        const SMeshOctreeCell& cell = mesh.OctreeCell(i);
        if (!cell.ContainsTriangle()) {
            continue;
        }
        SCOPED_TRACE(i);
        const OptimizedCpuStaticMeshDirectTrianglePosting& direct = sidecar.DirectTriangleAt(posting++);
        EXPECT_EQ(direct.triangleIndex, cell.TriangleIndex());
        // Compared by bits because == would let -0.0 pass for 0.0.
        ExpectSameBits(direct.bounds.center, cell.Bounds().center);
        ExpectSameBits(direct.bounds.halfExtents, cell.Bounds().halfExtents);
    }
    for (u32 t = 0; t < mesh.TriangleCount(); ++t) {
        const GmSurfMeshTriangle& triangle = mesh.Triangle(t);
        const OptimizedCpuStaticMeshTriangleData& data = sidecar.TriangleAt(t);
        for (u32 k = 0; k < 3; ++k) {
            ExpectSameBits(data.vertices[k], mesh.Vertex(triangle.vertexIndex[k]));
        }
        ExpectSameBits(data.normal, triangle.normal);
        EXPECT_EQ(data.material.Index(), triangle.material.Index());
    }

    OptimizedCpuStaticMeshTriangleHierarchyView view;
    ASSERT_TRUE(sidecar.TriangleHierarchyView(&view));
    EXPECT_EQ(view.count, mesh.OctreeCellCount());
    // The view points at the mesh's own cell array instead of a copy, so it is usable only while
    // the mesh keeps that array.
    EXPECT_EQ(view.cells, mesh.OctreeCells().data());
    EXPECT_EQ(view.maximumTraversalDepth, sidecar.MaximumTraversalDepth());
    EXPECT_EQ(view.depths[0], 0u);
    for (u32 i = 0; i < view.count; ++i) {
        // Packet cells repeat the depth, subtree size and leaf flag held elsewhere, under the same
        // index, so the copies have to agree cell by cell.
        EXPECT_EQ(view.packetCells[i].depth, view.depths[i]);
        EXPECT_EQ(view.packetCells[i].subtreeEntryCount, mesh.OctreeCell(i).SubtreeEntryCount());
        EXPECT_EQ(view.packetCells[i].ContainsTriangle(), mesh.OctreeCell(i).ContainsTriangle());
    }
    // A null output is refused by the return value even though this sidecar does have a hierarchy.
    EXPECT_FALSE(sidecar.TriangleHierarchyView(nullptr));
}

TEST(OptimizedCpuStaticMeshTriangleSidecar, ZeroLengthEdgeKeepsAZeroDirectionAndNormal)
{
    DeterministicExecutionScope scope;
    // Vertices 1 and 2 coincide; the other two triangles keep it a mesh.
    const GmSurfMesh mesh = physics_support::Mesh(
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {2, 0, 0}, {2, 0, 1}},
        {physics_support::MeshTriangle(0, 1, 2), physics_support::MeshTriangle(0, 3, 4),
         physics_support::MeshTriangle(3, 5, 4)});
    Sidecar sidecar;
    ASSERT_TRUE(sidecar.TryBuild(mesh));
    // Edge 1 joins the coincident vertices 1 and 2 and so has no length to divide by; edge 0 runs
    // from (0,0,0) to (1,0,0) and still gets the direction (1,0,0).
    const OptimizedCpuStaticMeshTriangleData& data = sidecar.TriangleAt(0);
    ExpectSameBits(data.edgeDirections[1], {0, 0, 0});
    // The mask drops the sign bit, so +0 and -0 both pass: a product with a zero factor takes its
    // sign from the other one. The direction above has to be +0 exactly.
    EXPECT_EQ(Bits(data.edgeNormals[1].x) & 0x7FFFFFFFu, 0u);
    EXPECT_EQ(Bits(data.edgeNormals[1].y) & 0x7FFFFFFFu, 0u);
    EXPECT_EQ(Bits(data.edgeNormals[1].z) & 0x7FFFFFFFu, 0u);
    ExpectSameBits(data.edgeDirections[0], {1, 0, 0});
}

TEST(OptimizedCpuStaticMeshTriangleSidecar, LeavesTheFloatingPointEnvironmentAsFound)
{
    // Declared before the scope, so it is destroyed after it.
    optimized_cpu_test::MxcsrGuard guard;
    DeterministicExecutionScope scope;
    const GmSurfMesh mesh = physics_support::RippledGrid(8, 8, 0.3f, 17);
    // The four values differ only in the low six bits, the sticky exception flags of MXCSR: none
    // set, 0x20 alone, 0x01 alone, and all six.
    for (const unsigned mxcsr : {0x1F80u, 0x1FA0u, 0x1F81u, 0x1FBFu}) {
        SCOPED_TRACE(mxcsr);
        _mm_setcsr(mxcsr);
        Sidecar sidecar;
        EXPECT_TRUE(sidecar.TryBuild(mesh));
        // Equality works both ways: a flag raised by the build's arithmetic may not stay behind,
        // and a flag that was set beforehand may not be cleared.
        EXPECT_EQ(_mm_getcsr(), mxcsr);
    }
}

TEST(OptimizedCpuStaticMeshTriangleSidecar, MeshWithoutCellsBuildsWithoutAnIndex)
{
    DeterministicExecutionScope scope;
    const GmSurfMesh mesh;
    Sidecar sidecar;
    // A successful build does not promise that queries can be answered. With no cells the sidecar
    // belongs to the mesh, yet the view and the span both report false, so callers have to test
    // each result.
    ASSERT_TRUE(sidecar.TryBuild(mesh));
    EXPECT_TRUE(sidecar.IsFor(mesh));
    OptimizedCpuStaticMeshTriangleHierarchyView view;
    EXPECT_FALSE(sidecar.TriangleHierarchyView(&view));
    Span span;
    EXPECT_FALSE(sidecar.DirectCandidateTriangleSpan({{0, 0, 0}, {1, 1, 1}}, &span));
}

TEST(OptimizedCpuStaticMeshTriangleSidecar, IsForOnlyItsOwnUnchangedMesh)
{
    DeterministicExecutionScope scope;
    GmSurfMesh mesh = physics_support::FlatGrid(3, 3, 1.0f);
    // Equal content in a different object, which IsFor must tell apart from the mesh that was
    // built.
    const GmSurfMesh twin = mesh;
    Sidecar sidecar;
    ASSERT_TRUE(sidecar.TryBuild(mesh));
    EXPECT_TRUE(sidecar.IsFor(mesh));
    EXPECT_FALSE(sidecar.IsFor(twin));
    // New arrays for the same object.
    mesh = physics_support::FlatGrid(3, 4, 1.0f);
    // The object's address has not changed, so comparing addresses alone would wrongly answer true
    // here.
    EXPECT_FALSE(sidecar.IsFor(mesh));
    // Built again first, so that Clear is what turns the next answer to false and not the stale
    // arrays.
    ASSERT_TRUE(sidecar.TryBuild(mesh));
    sidecar.Clear();
    EXPECT_FALSE(sidecar.IsFor(mesh));
}

TEST(OptimizedCpuStaticMeshTriangleSidecar, ContainedHierarchyGetsAGridAndLooseOneAHierarchy)
{
    DeterministicExecutionScope scope;
    const GmBoxAligned huge{{0, 0, 0}, {1e6f, 1e6f, 1e6f}};
    const GmBoxAligned small{{0.5f, 0.0f, 0.5f}, {0.1f, 0.1f, 0.1f}};
    Span span;

    // A grid cannot serve a query larger than its coarsest level, and no
    // hierarchy stands behind it.
    const GmSurfMesh contained = physics_support::FlatGrid(4, 4, 1.0f);
    Sidecar gridded;
    ASSERT_TRUE(gridded.TryBuild(contained));
    EXPECT_TRUE(gridded.DirectCandidateTriangleSpan(small, &span));
    EXPECT_FALSE(gridded.DirectCandidateTriangleSpan(huge, &span));

    const GmSurfMesh loose = optimized_cpu_test::LooseRootMesh();
    // One root and four leaves, which become postings 0 to 3 in the queries below.
    ASSERT_EQ(loose.OctreeCellCount(), 5u);
    ASSERT_FALSE(loose.OctreeCell(0).Bounds().halfExtents.x == 2.0f);
    Sidecar hierarchy;
    ASSERT_TRUE(hierarchy.TryBuild(loose));
    // The box that the grid refused is answered here, with every posting listed in ascending
    // order.
    ASSERT_TRUE(hierarchy.DirectCandidateTriangleSpan(huge, &span));
    EXPECT_EQ(std::vector<u32>(span.data, span.data + span.size), (std::vector<u32>{0, 1, 2, 3}));
    // This box covers x from 3.85 to 3.95, which leaves posting 3 alone.
    ASSERT_TRUE(hierarchy.DirectCandidateTriangleSpan({{3.9f, 0.0f, 0.5f}, {0.05f, 0.05f, 0.05f}}, &span));
    EXPECT_EQ(std::vector<u32>(span.data, span.data + span.size), (std::vector<u32>{3}));
    // One NaN coordinate makes the query fail outright, which is distinct from succeeding with an
    // empty span.
    EXPECT_FALSE(hierarchy.DirectCandidateTriangleSpan(
        {{0, std::numeric_limits<float>::quiet_NaN(), 0}, {1, 1, 1}}, &span));
}

}  // namespace optimized_cpu_static_mesh_triangle_sidecar_test
