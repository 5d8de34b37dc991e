/*
 * Checks which stored triangle octrees are accepted together with their vertices and triangles.
 * The cells form one array in pre-order: a cell is followed by its whole subtree, and its entry
 * count covers itself and everything below it. The tests start from a list that passes, change one
 * thing and ask Valid for the verdict. Small hand-made trees cover the vertex tolerance and empty
 * lists, and a very long chain covers depth.
 */
#include "engine/physics/geometry/ArchivedMeshOctree.h"

#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace archived_mesh_octree_test {

GmBoxAligned Box(GmVec3 c, GmVec3 h)
{
    return GmBoxAligned::FromCenterHalfExtents(c, h);
}

// Takes the cell by value and returns the changed copy, so a count can be set inside an
// initializer list.
SMeshOctreeCell WithCount(SMeshOctreeCell cell, u32 count)
{
    cell.SetSubtreeEntryCount(count);
    return cell;
}

struct Geometry {
    std::vector<GmVec3> vertices;
    std::vector<GmSurfMeshTriangle> triangles;
    std::vector<SMeshOctreeCell> cells;

    bool Valid() const { return IsValidArchivedMeshOctree(vertices, triangles, cells); }
};

// The cells a build gives for a 2 x 2 grid: a valid archive to break.
Geometry BuiltGrid()
{
    const GmSurfMesh mesh = physics_support::FlatGrid(2, 2, 1.0f);
    return {{mesh.Vertices().begin(), mesh.Vertices().end()},
            {mesh.Triangles().begin(), mesh.Triangles().end()},
            {mesh.OctreeCells().begin(), mesh.OctreeCells().end()}};
}

// Searches from index after itself, so the next leaf is found by passing the last result plus one.
// Returns 0 when there is none, which is the root's index and in a built grid not a leaf.
u32 FirstLeaf(const Geometry& g, u32 after = 0)
{
    for (u32 i = after; i < g.cells.size(); ++i) {
        if (g.cells[i].ContainsTriangle()) {
            return i;
        }
    }
    return 0;
}

TEST(ArchivedMeshOctree, BrokenArchivesAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(Geometry&)> change;
        bool valid;
    };
    const Case cases[] = {
        {"as built", [](Geometry&) {}, true},
        {"no cells", [](Geometry& g) { g.cells.clear(); }, false},
        {"root is a leaf", [](Geometry& g) { g.cells[0] = WithCount(SMeshOctreeCell::Triangle(g.cells[0].Bounds(), 0),
                                                                    g.cells[0].SubtreeEntryCount()); },
         false},
        {"root count one short",
         [](Geometry& g) { g.cells[0].SetSubtreeEntryCount(g.cells[0].SubtreeEntryCount() - 1); }, false},
        {"a triangle twice, another never",
         [](Geometry& g) {
             // The second leaf keeps its box and takes the first leaf's index. The number of
             // leaves still matches the number of triangles, so counting leaves alone would not
             // notice.
             const u32 first = FirstLeaf(g);
             const u32 second = FirstLeaf(g, first + 1);
             g.cells[second] = SMeshOctreeCell::Triangle(g.cells[second].Bounds(), g.cells[first].TriangleIndex());
         },
         false},
        {"a triangle that does not exist",
         [](Geometry& g) {
             const u32 leaf = FirstLeaf(g);
             g.cells[leaf] = SMeshOctreeCell::Triangle(g.cells[leaf].Bounds(), 99);
         },
         false},
        {"a leaf counting two", [](Geometry& g) { g.cells[FirstLeaf(g)].SetSubtreeEntryCount(2); }, false},
        {"a count of zero", [](Geometry& g) { g.cells[FirstLeaf(g)].SetSubtreeEntryCount(0); }, false},
        {"a NaN box",
         [nan](Geometry& g) { g.cells[1].SetBounds(Box({nan, 0.0f, 0.0f}, g.cells[1].Bounds().halfExtents)); }, false},
        {"a negative half extent",
         [](Geometry& g) { g.cells[1].SetBounds(Box(g.cells[1].Bounds().center, {1.0f, -0.5f, 1.0f})); }, false},
        {"a child sticking out of its parent",
         [](Geometry& g) {
             const u32 leaf = FirstLeaf(g, 2);
             GmBoxAligned box = g.cells[leaf].Bounds();
             // The centre stays, so the box reaches 2 further both ways along z. The leaf's own
             // box is still well formed; it only breaks the rule that a child lies within its
             // parent.
             box.halfExtents.z = box.halfExtents.z + 2.0f;
             g.cells[leaf].SetBounds(box);
         },
         false},
    };
    for (const Case& c : cases) {
        Geometry g = BuiltGrid();
        // The cases above index cell 1 and look for a leaf from cell 2 on, so the grid must have
        // given enough cells.
        ASSERT_GT(g.cells.size(), 3u);
        c.change(g);
        EXPECT_EQ(g.Valid(), c.valid) << c.name;
    }
}

// One triangle and its cells, with vertex 1 moved along x.
Geometry OneTriangle(float vertexX)
{
    // Covers 0 to 1 in x and z and has no thickness in y, so it fits the triangle exactly when
    // vertexX is 1.
    const GmBoxAligned box = Box({0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f});
    return {{{0.0f, 0.0f, 0.0f}, {vertexX, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
            {physics_support::MeshTriangle(0, 1, 2)},
            {WithCount(SMeshOctreeCell::Branch(box), 2), SMeshOctreeCell::Triangle(box, 0)}};
}

TEST(ArchivedMeshOctree, VerticesMayLieASliverOutsideTheirLeaf)
{
    EXPECT_TRUE(OneTriangle(1.0f).Valid());
    // The leaf ends at x = 1. A vertex 0.0009 beyond is accepted and one 0.0011 beyond is refused,
    // which puts the slack between these two.
    EXPECT_TRUE(OneTriangle(1.0009f).Valid());
    EXPECT_FALSE(OneTriangle(1.0011f).Valid());
}

TEST(ArchivedMeshOctree, CellListsWithoutTriangles)
{
    Geometry g = OneTriangle(1.0f);
    // With the triangles gone the leaf names one that does not exist. Once the cells are cleared
    // too, an empty mesh with an empty tree is valid.
    g.triangles.clear();
    EXPECT_FALSE(g.Valid());
    g.cells.clear();
    EXPECT_TRUE(g.Valid());
}

TEST(ArchivedMeshOctree, AnInnerCellNeedsChildrenEvenWhenLast)
{
    Geometry g = OneTriangle(1.0f);
    // The root's count is raised to match the three cells, so the total is right and the inner
    // cell without children at the end is what remains to be refused.
    g.cells[0].SetSubtreeEntryCount(3);
    g.cells.push_back(SMeshOctreeCell::Branch(g.cells[0].Bounds()));
    EXPECT_FALSE(g.Valid());
}

// Each inner cell holds one leaf and the next inner cell: as deep as the
// mesh is long, which the check must survive.
TEST(ArchivedMeshOctree, ADeepChainIsCheckedWithoutRecursion)
{
    const u32 n = 200000;
    Geometry g;
    const GmBoxAligned all = Box({0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
    g.vertices = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    for (u32 k = 0; k < n; ++k) {
        g.triangles.push_back(physics_support::MeshTriangle(0, 1, 2));
        // Cell 2k is an inner cell whose subtree is the rest of the array: the root counts 400000
        // and the last inner cell 2, itself and its leaf. All share one box, so containment holds
        // at each level.
        g.cells.push_back(WithCount(SMeshOctreeCell::Branch(all), 2 * (n - k)));
        g.cells.push_back(SMeshOctreeCell::Triangle(all, k));
    }
    EXPECT_TRUE(g.Valid());
    // The very last leaf now repeats triangle 0 and triangle n - 1 has none, so the check has to
    // get to the bottom of the chain to see it.
    g.cells.back() = SMeshOctreeCell::Triangle(all, 0);
    EXPECT_FALSE(g.Valid());
}

}  // namespace archived_mesh_octree_test
