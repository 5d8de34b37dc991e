/*
 * Checks a triangle mesh that stores vertices, triangles with their planes, and an octree
 * flattened into one list of cells. Setting the geometry validates the input, then takes or
 * computes the planes and keeps or rebuilds the cells. Moving vertices later must bring planes and
 * cells back in step, and the bounding box is read from the first cell. The expected trees mostly
 * come from a second mesh built directly from the wanted data.
 */
#include "engine/physics/surface/GmSurfMesh.h"

#include "engine/physics/PhysicsExpectations.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace gm_surf_mesh_test {

using physics_support::MeshTriangle;
using physics_test::Bits;
using physics_test::ExpectSameBits;

GmBoxAligned Box(GmVec3 c, GmVec3 h)
{
    return GmBoxAligned::FromCenterHalfExtents(c, h);
}

// Returns a copy, because the views it is read from belong to a local mesh that is gone after the
// return.
std::vector<GmVec3> GridVertices()
{
    const GmSurfMesh grid = physics_support::FlatGrid(2, 2, 1.0f);
    return {grid.Vertices().begin(), grid.Vertices().end()};
}

std::vector<GmSurfMeshTriangle> GridTriangles()
{
    const GmSurfMesh grid = physics_support::FlatGrid(2, 2, 1.0f);
    return {grid.Triangles().begin(), grid.Triangles().end()};
}

// Gives a list of cells that can be edited without touching the mesh, for making damaged archives
// from a good tree.
std::vector<SMeshOctreeCell> CellsOf(const GmSurfMesh& mesh)
{
    return {mesh.OctreeCells().begin(), mesh.OctreeCells().end()};
}

// Compares cell by cell in storage order, so equal trees laid out differently count as different.
// The triangle index is read only after both cells are known to be leaves. A failed ASSERT ends
// this helper, not the test that called it.
void ExpectSameCells(const GmSurfMesh& actual, const GmSurfMesh& expected)
{
    ASSERT_EQ(actual.OctreeCellCount(), expected.OctreeCellCount());
    for (u32 i = 0; i < actual.OctreeCellCount(); ++i) {
        SCOPED_TRACE(i);
        const SMeshOctreeCell& a = actual.OctreeCell(i);
        const SMeshOctreeCell& e = expected.OctreeCell(i);
        EXPECT_EQ(a.SubtreeEntryCount(), e.SubtreeEntryCount());
        ASSERT_EQ(a.ContainsTriangle(), e.ContainsTriangle());
        if (a.ContainsTriangle()) {
            EXPECT_EQ(a.TriangleIndex(), e.TriangleIndex());
        }
        ExpectSameBits(a.Bounds(), e.Bounds());
    }
}

TEST(GmSurfMesh, StoredCellsAreKeptOnlyWhenTheyValidate)
{
    GmSurfMesh built;
    ASSERT_TRUE(built.SetGeometry(GridVertices(), GridTriangles()));
    ASSERT_GT(built.OctreeCellCount(), 2u);
    // A cell's entry count includes the cell itself, so the root's count equals the length of the
    // whole list.
    EXPECT_EQ(built.OctreeCell(0).SubtreeEntryCount(), built.OctreeCellCount());

    // A valid archive in another order than a build's is kept as it is.
    std::vector<SMeshOctreeCell> flat = {SMeshOctreeCell::Branch(built.OctreeCell(0).Bounds())};
    // The decrement inside the condition lets an unsigned counter run down to 0 without wrapping:
    // two triangles give 1, then 0. Reversed leaves make the list recognisable as the archived
    // one.
    for (u32 t = built.TriangleCount(); t-- > 0;) {
        flat.push_back(SMeshOctreeCell::Triangle(built.OctreeCell(0).Bounds(), t));
    }
    // Set last, when the length is known; a root with eight leaves, for example, gets 9.
    flat[0].SetSubtreeEntryCount(static_cast<u32>(flat.size()));
    GmSurfMesh kept;
    ASSERT_TRUE(kept.SetGeometry(GridVertices(), GridTriangles(), flat, GmSurfMesh::PlaneSource::Archived));
    ASSERT_EQ(kept.OctreeCellCount(), flat.size());
    // The highest triangle standing right after the root shows that the archive's order was kept.
    EXPECT_EQ(kept.OctreeCell(1).TriangleIndex(), built.TriangleCount() - 1);

    // A root that is a leaf, or a root count one short, is rebuilt.
    std::vector<SMeshOctreeCell> leafRoot = CellsOf(built);
    leafRoot[0] = SMeshOctreeCell::Triangle(leafRoot[0].Bounds(), 0);
    // Restores the full count after the cell was replaced, so being a leaf is the only thing wrong
    // with this root.
    leafRoot[0].SetSubtreeEntryCount(built.OctreeCellCount());
    std::vector<SMeshOctreeCell> shortRoot = CellsOf(built);
    shortRoot[0].SetSubtreeEntryCount(built.OctreeCellCount() - 1);
    for (const std::vector<SMeshOctreeCell>& cells : {leafRoot, shortRoot}) {
        GmSurfMesh rebuilt;
        ASSERT_TRUE(rebuilt.SetGeometry(GridVertices(), GridTriangles(), cells, GmSurfMesh::PlaneSource::Archived));
        ExpectSameCells(rebuilt, built);
    }
}

// Without triangles the supplied branch cell is dropped, while the lone vertex is kept. The box is
// then the empty one with half extents -1, not a point at the vertex.
TEST(GmSurfMesh, NoTrianglesMeansNoCells)
{
    GmSurfMesh mesh;
    const std::vector<SMeshOctreeCell> cells = {SMeshOctreeCell::Branch(Box({}, {1.0f, 1.0f, 1.0f}))};
    ASSERT_TRUE(mesh.SetGeometry({{1.0f, 2.0f, 3.0f}}, {}, cells, GmSurfMesh::PlaneSource::Archived));
    EXPECT_EQ(mesh.OctreeCellCount(), 0u);
    EXPECT_EQ(mesh.VertexCount(), 1u);
    GmBoxAligned box;
    mesh.GetBoundingBox(box);
    ExpectSameBits(box, Box({}, {-1.0f, -1.0f, -1.0f}));
}

TEST(GmSurfMesh, PlaneSources)
{
    GmSurfMeshTriangle stored = MeshTriangle(0, 1, 2);
    // A normal that is not of unit length cannot come out of a plane computation, so it tells a
    // kept plane from a generated one.
    stored.normal = {9.0f, 9.0f, 9.0f};
    stored.planeDistance = 7.0f;
    const std::vector<GmVec3> vertices = {{1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 4.0f}, {2.0f, 2.0f, 3.0f}};

    GmSurfMesh archived;
    ASSERT_TRUE(archived.SetGeometry(vertices, {stored}, {}, GmSurfMesh::PlaneSource::Archived));
    ExpectSameBits(archived.Triangle(0).normal, {9.0f, 9.0f, 9.0f});
    EXPECT_EQ(archived.Triangle(0).planeDistance, 7.0f);

    GmSurfMesh generated;
    ASSERT_TRUE(generated.SetGeometry(vertices, {stored}));
    // The edges from the first vertex are (0,0,1) and (1,0,0), whose cross product is (0,1,0). The
    // distance is minus the dot product with a vertex at y 2, hence -2.
    ExpectSameBits(generated.Triangle(0).normal, {0.0f, 1.0f, 0.0f});
    EXPECT_EQ(Bits(generated.Triangle(0).planeDistance), Bits(-2.0f));

    // Collinear vertices keep the zero cross product as their normal.
    GmSurfMesh degenerate;
    ASSERT_TRUE(degenerate.SetGeometry({{1.0f, 2.0f, 3.0f}, {2.0f, 2.0f, 3.0f}, {3.0f, 2.0f, 3.0f}}, {stored}));
    ExpectSameBits(degenerate.Triangle(0).normal, {0.0f, 0.0f, 0.0f});
    // A zero normal makes the distance zero too; this comparison accepts either sign of zero.
    EXPECT_EQ(degenerate.Triangle(0).planeDistance, 0.0f);
}

// The index check has to finish before any member is replaced. Otherwise a refused call would
// leave new vertices beside old triangles or cells.
TEST(GmSurfMesh, RefusedGeometryChangesNothing)
{
    GmSurfMesh mesh;
    ASSERT_TRUE(mesh.SetGeometry(GridVertices(), GridTriangles()));
    const GmSurfMesh before = mesh;
    std::vector<GmSurfMeshTriangle> bad = GridTriangles();
    // Only the last triangle is damaged, so a check that stopped early would miss it.
    bad.back().vertexIndex[2] = 9;
    EXPECT_FALSE(mesh.SetGeometry(GridVertices(), bad));
    EXPECT_EQ(mesh.TriangleCount(), before.TriangleCount());
    ExpectSameCells(mesh, before);
}

TEST(GmSurfMesh, MovingVerticesRebuildsPlanesAndOctree)
{
    GmSurfMesh mesh;
    ASSERT_TRUE(mesh.SetGeometry({{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 1.0f}, {1.0f, -1.0f, 0.0f}},
                                 {MeshTriangle(0, 1, 2)}));
    // The threshold is strict: the vertex at y 0 stays, the one at 1 moves to 2, and the one at -1
    // stays.
    mesh.TranslateVerticesAbove(0.0f, 1.0f);
    ExpectSameBits(mesh.Vertex(0), {0.0f, 0.0f, 0.0f});
    ExpectSameBits(mesh.Vertex(1), {0.0f, 2.0f, 1.0f});
    ExpectSameBits(mesh.Vertex(2), {1.0f, -1.0f, 0.0f});
    GmBoxAligned box;
    mesh.GetBoundingBox(box);
    // After the move y runs from -1 to 2, giving centre 0.5 and half extent 1.5; x and z still run
    // from 0 to 1.
    ExpectSameBits(box, Box({0.5f, 0.5f, 0.5f}, {0.5f, 1.5f, 0.5f}));

    // A fresh build from the moved positions serves as the reference, so a stale normal or cell
    // box would be caught.
    GmSurfMesh expected;
    ASSERT_TRUE(expected.SetGeometry({{0.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 1.0f}, {1.0f, -1.0f, 0.0f}},
                                     {MeshTriangle(0, 1, 2)}));
    ExpectSameBits(mesh.Triangle(0).normal, expected.Triangle(0).normal);
    ExpectSameCells(mesh, expected);

    mesh.TransformByNOMat(physics_support::Translation(10.0f, 0.0f, 0.0f));
    mesh.GetBoundingBox(box);
    ExpectSameBits(box, Box({10.5f, 0.5f, 0.5f}, {0.5f, 1.5f, 0.5f}));
    // Cell 1 is the leaf of the single triangle. Checking it shows that the shift reached below
    // the root.
    EXPECT_EQ(mesh.OctreeCell(1).Bounds().center.x, 10.5f);
}

TEST(GmSurfMesh, BoundsComeFromTheRootCell)
{
    // The root of a valid archive may be wider than the vertices.
    const GmBoxAligned wide = Box({0.0f, 0.0f, 0.0f}, {5.0f, 5.0f, 5.0f});
    std::vector<SMeshOctreeCell> cells = {SMeshOctreeCell::Branch(wide),
                                          SMeshOctreeCell::Triangle(Box({}, {1.0f, 1.0f, 1.0f}), 0)};
    // One root and one leaf make two entries; a different count would get the archive rebuilt and
    // lose the wide root box.
    cells[0].SetSubtreeEntryCount(2);
    GmSurfMesh mesh;
    ASSERT_TRUE(mesh.SetGeometry({{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
                                 {MeshTriangle(0, 1, 2)}, cells, GmSurfMesh::PlaneSource::Archived));
    GmBoxAligned box;
    mesh.GetBoundingBox(box);
    ExpectSameBits(box, wide);

    const GmSurfMesh copy = mesh;
    ExpectSameCells(copy, mesh);
    mesh.ClearGeometry();
    // The counts are unsigned, so a zero sum of these small values means each of the three is
    // zero.
    EXPECT_EQ(mesh.VertexCount() + mesh.TriangleCount() + mesh.OctreeCellCount(), 0u);
}

}  // namespace gm_surf_mesh_test
