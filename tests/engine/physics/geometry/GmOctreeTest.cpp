/*
 * Checks how leaves are built into an octree stored as one pre-order array, and the steps the
 * build rests on. Build takes leaf cells and splits them either in two at a plane through the
 * span's centre or into eight octants; TakeCells hands over the result, which ExpectShape compares
 * by subtree count and triangle. Elements across the plane stay leaves of the cell being split.
 * The order of cells is part of the expected result, including the reordering caused by
 * extraction. The last test checks the counts on larger meshes.
 */
#include "engine/physics/geometry/GmOctree.h"
#include "engine/physics/geometry/SMeshOctreeCell.h"

#include "engine/physics/PhysicsExpectations.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace gm_octree_test {

using physics_test::ExpectSameBits;
using MeshOctree = GmOctree<SMeshOctreeCell>;

GmBoxAligned Box(GmVec3 c, GmVec3 h)
{
    return GmBoxAligned::FromCenterHalfExtents(c, h);
}

// Leaves standing for triangles 0, 1, ... with the given boxes.
std::vector<SMeshOctreeCell> Leaves(const std::vector<GmBoxAligned>& boxes)
{
    // A leaf's triangle number is its place in the input, which lets the expected shapes below
    // name boxes by index.
    std::vector<SMeshOctreeCell> leaves;
    for (u32 i = 0; i < boxes.size(); ++i) {
        leaves.push_back(SMeshOctreeCell::Triangle(boxes[i], i));
    }
    return leaves;
}

// The second argument of Build picks the mode: 1 splits in two at a plane, while the octant test
// passes 0.
std::vector<SMeshOctreeCell> BuildBintree(const std::vector<SMeshOctreeCell>& leaves)
{
    MeshOctree octree;
    octree.Build(leaves, 1, 0, 0, 0.0f);
    return octree.TakeCells();
}

// One row for each cell in pre-order. The count includes the cell itself, so a leaf has 1 and an
// inner cell has 1 plus the counts of its children.
struct ExpectedCell {
    u32 count;
    // The triangle of a leaf, or -1 for an internal cell.
    int triangle;
};

void ExpectShape(const std::vector<SMeshOctreeCell>& cells, const std::vector<ExpectedCell>& expected)
{
    // A fatal check leaves the current function, so lists of different length are not indexed past
    // the shorter one.
    ASSERT_EQ(cells.size(), expected.size());
    for (u32 i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cells[i].SubtreeEntryCount(), expected[i].count);
        EXPECT_EQ(cells[i].ContainsTriangle(), expected[i].triangle >= 0);
        // The triangle is read only if the cell really is a leaf; a mismatch of kind has already
        // been reported above.
        if (expected[i].triangle >= 0 && cells[i].ContainsTriangle()) {
            EXPECT_EQ(cells[i].TriangleIndex(), static_cast<u32>(expected[i].triangle));
        }
    }
}

// Merges the boxes in the given order, which must hold at least one index. The order is spelled
// out because each union may round, and the result is compared bit by bit.
GmBoxAligned SpanOf(const std::vector<GmBoxAligned>& boxes, const std::vector<u32>& order)
{
    GmBoxAligned span = boxes[order[0]];
    for (u32 k = 1; k < order.size(); ++k) {
        span.Union(boxes[order[k]]);
    }
    return span;
}

TEST(GmMeshOctree, OneTriangleIsARootAndALeaf)
{
    const GmBoxAligned box = Box({0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f});
    const std::vector<SMeshOctreeCell> cells = BuildBintree(Leaves({box}));
    ExpectShape(cells, {{2, -1}, {1, 0}});
    ExpectSameBits(cells[0].Bounds(), box);
    ExpectSameBits(cells[1].Bounds(), box);
}

TEST(GmMeshOctree, ElementsThatAllStraddleThePlaneStayLeavesInInputOrder)
{
    // In x each box runs from 0 to 2 and so does the span, so the plane at 1 cuts all four. The
    // root counts itself and four leaves: 5.
    const std::vector<GmBoxAligned> identical(4, Box({1.0f, 1.0f, 1.0f}, {1.0f, 0.5f, 0.5f}));
    ExpectShape(BuildBintree(Leaves(identical)), {{5, -1}, {1, 0}, {1, 1}, {1, 2}, {1, 3}});

    // A span of zero extent is not split at all.
    const std::vector<GmBoxAligned> point(3, Box({2.0f, 2.0f, 2.0f}, {0.0f, 0.0f, 0.0f}));
    const std::vector<SMeshOctreeCell> cells = BuildBintree(Leaves(point));
    ExpectShape(cells, {{4, -1}, {1, 0}, {1, 1}, {1, 2}});
    ExpectSameBits(cells[0].Bounds(), point[0]);
}

TEST(GmMeshOctree, ClustersSplitAtTheSpanCentreInExtractionOrder)
{
    const GmVec3 thin{0.5f, 0.1f, 0.1f};
    // Along x: [0, 1], [3.5, 4.5], [0.5, 1.5], [4, 5] and [1.5, 2.5], which
    // touches the root's plane 2.5 from below.
    const std::vector<GmBoxAligned> boxes = {Box({0.5f, 0.0f, 0.0f}, thin), Box({4.0f, 0.0f, 0.0f}, thin),
                                             Box({1.0f, 0.0f, 0.0f}, thin), Box({4.5f, 0.0f, 0.0f}, thin),
                                             Box({2.0f, 0.0f, 0.0f}, thin)};
    const std::vector<SMeshOctreeCell> cells = BuildBintree(Leaves(boxes));
    // Below the root's plane the extraction yields [0, 4, 2] (4 and then 3
    // move into the freed first slot); there 0 lies below 1.25, 4 above and
    // 2 across. Above it [3, 1] both straddle 4.25 and stay leaves.
    ExpectShape(cells, {{8, -1}, {4, -1}, {1, 0}, {1, 4}, {1, 2}, {3, -1}, {1, 3}, {1, 1}});
    ExpectSameBits(cells[0].Bounds(), SpanOf(boxes, {0, 1, 2, 3, 4}));
    ExpectSameBits(cells[1].Bounds(), SpanOf(boxes, {0, 4, 2}));
    // The second child of the root starts at 1 + 4 = 5, just past the first child's subtree.
    ExpectSameBits(cells[5].Bounds(), SpanOf(boxes, {3, 1}));
    ExpectSameBits(cells[3].Bounds(), boxes[4]);
}

// Near the top of the float range the span's centre overflows to infinity,
// every box lies below that plane, and each level would hand all of them to
// the next one: after two such levels they stay leaves.
TEST(GmMeshOctree, APlaneRoundedPastEveryBoxEndsTheSplitting)
{
    const std::vector<GmBoxAligned> boxes = {Box({3.0e38f, 0.0f, 0.0f}, {}), Box({3.2e38f, 0.0f, 0.0f}, {}),
                                             Box({3.1e38f, 0.0f, 0.0f}, {})};
    // For example, 3.0e38 + 3.2e38 already exceeds the largest float, about 3.4e38. The root and
    // one inner cell come from the two fruitless levels, followed by the three leaves in input
    // order.
    ExpectShape(BuildBintree(Leaves(boxes)), {{5, -1}, {4, -1}, {1, 0}, {1, 1}, {1, 2}});

    // Through a mesh whose archived octree is refused, so one is built.
    GmSurfMesh mesh;
    ASSERT_TRUE(mesh.SetGeometry({{3.0e38f, 0, 0}, {3.2e38f, 0, 1}, {3.1e38f, 1, 0}},
                                 {physics_support::MeshTriangle(0, 1, 2), physics_support::MeshTriangle(2, 1, 0)}));
    // Two inner cells and one leaf for each of the two triangles.
    EXPECT_EQ(mesh.OctreeCellCount(), 4u);
}

TEST(GmMeshOctree, TailRemovalExtractionIsNotStable)
{
    std::vector<int> remaining = {0, 1, 2, 3, 4};
    // The old content must be gone afterwards: the selection replaces it and is not appended.
    std::vector<int> selected = {99};
    MeshOctree::ExtractPartitionByTailRemove(
        remaining, [](int value) { return value == 1 || value == 3; }, selected);
    EXPECT_EQ(selected, (std::vector<int>{1, 3}));
    // Taking out 1 moves the last element, 4, into its slot, giving 0, 4, 2, 3. Then 3 is last and
    // simply drops off. The selected values keep their order here, but the remaining ones do not.
    EXPECT_EQ(remaining, (std::vector<int>{0, 4, 2}));
}

TEST(GmMeshOctree, PartitionAgainstThePlane)
{
    using Partition = MeshOctree::SpatialPartition;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float center;
        float half;
        Partition expected;
    };
    // The plane is at 2, and touching it does not count as overlapping: [0, 2] is below and [2, 4]
    // above. A flat box lying in the plane meets both conditions and goes below. With NaN neither
    // comparison holds, which leaves overlapping.
    const Case cases[] = {
        {1.0f, 1.0f, Partition::Below},      {3.0f, 1.0f, Partition::Above},
        {2.0f, 0.5f, Partition::Overlapping}, {2.0f, 0.0f, Partition::Below},
        {nan, 1.0f, Partition::Overlapping},
    };
    for (const Case& c : cases) {
        // Only y varies, the axis asked for; the extents along x and z play no part.
        const SMeshOctreeCell cell = SMeshOctreeCell::Triangle(Box({0.0f, c.center, 0.0f}, {1.0f, c.half, 1.0f}), 0);
        EXPECT_EQ(MeshOctree::PartitionRelativeTo(cell, GmAxis::Y, 2.0f), c.expected) << c.center << " " << c.half;
    }
}

TEST(GmMeshOctree, ShouldSplitLimits)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const GmBoxAligned small = Box({}, {0.4f, 0.4f, 0.4f});
    struct Case {
        const char* name;
        GmBoxAligned span;
        u32 count;
        u32 depth;
        u32 maxDepth;
        u32 minLeafCount;
        float volumeThreshold;
        bool expected;
    };
    // A limit of 0 is off, so depth 9 still splits. Limits are inclusive: depth 2 of 2 and 3
    // sources with a minimum of 3 both stop. The small box has edges of 0.8 and a volume of about
    // 0.512, below the threshold of 1. Zero extent stops the split, but a NaN extent does not.
    const Case cases[] = {
        {"no limits", small, 5, 9, 0, 0, 0.0f, true},
        {"depth reached", small, 5, 2, 2, 0, 0.0f, false},
        {"depth below the limit", small, 5, 1, 2, 0, 0.0f, true},
        {"few sources", small, 3, 0, 0, 3, 0.0f, false},
        {"small volume", small, 5, 0, 0, 0, 1.0f, false},
        {"threshold too small to count", small, 5, 0, 0, 0, 1.0e-5f, true},
        {"no extent", Box({}, {}), 5, 0, 0, 0, 0.0f, false},
        {"one source", small, 1, 0, 0, 0, 0.0f, true},
        {"NaN extent", Box({}, {nan, 0.0f, 0.0f}), 5, 0, 0, 0, 0.0f, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MeshOctree::ShouldSplit(c.span, c.count, c.depth, c.maxDepth, c.minLeafCount, c.volumeThreshold),
                  c.expected)
            << c.name;
    }
}

TEST(GmMeshOctree, EmptySourcesLeaveTheNullRoot)
{
    MeshOctree octree;
    octree.Build({}, 1, 0, 0, 0.0f);
    // Building from nothing still leaves one cell, an inner cell counting just itself, so a count
    // of 1 does not mean there is an element. Its negative half extents tell it from a real box.
    ASSERT_EQ(octree.GetCount(), 1u);
    EXPECT_EQ(octree[0].SubtreeEntryCount(), 1u);
    EXPECT_FALSE(octree[0].ContainsTriangle());
    ExpectSameBits(octree[0].Bounds(), Box({}, {-1.0f, -1.0f, -1.0f}));
}

TEST(GmMeshOctree, OctantModeGivesEachLoneOctantASubtree)
{
    // Two points at opposite corners each meet one octant only; the box
    // across the middle meets all eight and stays a leaf of the root.
    const std::vector<GmBoxAligned> boxes = {Box({}, {}), Box({0.5f, 0.5f, 0.5f}, {0.1f, 0.1f, 0.1f}),
                                             Box({1.0f, 1.0f, 1.0f}, {})};
    MeshOctree octree;
    octree.Build(Leaves(boxes), 0, 0, 0, 0.0f);
    const std::vector<SMeshOctreeCell> cells = octree.TakeCells();
    // Each corner point gets an inner cell with a single leaf, unlike the two-way mode, where a
    // lone element becomes a leaf directly. The straddling box comes after both subtrees: 1 + 2 +
    // 2 + 1 = 6.
    ExpectShape(cells, {{6, -1}, {2, -1}, {1, 0}, {2, -1}, {1, 2}, {1, 1}});
    ExpectSameBits(cells[0].Bounds(), SpanOf(boxes, {0, 1, 2}));
    ExpectSameBits(cells[1].Bounds(), boxes[0]);
    ExpectSameBits(cells[3].Bounds(), boxes[2]);
    // Octant 5 is binary 101: the clear middle bit takes the lower half in y, the set outer bits
    // the upper halves in x and z. In y the centre goes from 1 to 1 - 1 = 0, and each half extent
    // is halved.
    ExpectSameBits(MeshOctree::OctantBounds(Box({1.0f, 1.0f, 1.0f}, {1.0f, 2.0f, 4.0f}), 5),
                   Box({1.5f, 0.0f, 3.0f}, {0.5f, 1.0f, 2.0f}));
}

// A built tree of any mesh: pre-order counts that add up, one leaf per
// triangle with the triangle's box, internal boxes that are spans.
TEST(GmMeshOctree, BuiltTreesKeepTheArrayInvariants)
{
    for (u32 seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        const GmSurfMesh mesh = physics_support::RippledGrid(seed * 3, seed * 2 + 1, 0.7f, seed);
        const u32 cellCount = mesh.OctreeCellCount();
        ASSERT_GT(cellCount, 0u);
        EXPECT_EQ(mesh.OctreeCell(0).SubtreeEntryCount(), cellCount);
        // Counts the leaves that name each triangle, so both a missing and a repeated triangle
        // show at the end.
        std::vector<int> leafOf(mesh.TriangleCount(), 0);
        for (u32 i = 0; i < cellCount; ++i) {
            const SMeshOctreeCell& cell = mesh.OctreeCell(i);
            EXPECT_GE(cell.Bounds().halfExtents.x, 0.0f);
            if (cell.ContainsTriangle()) {
                EXPECT_EQ(cell.SubtreeEntryCount(), 1u);
                ++leafOf[cell.TriangleIndex()];
                continue;
            }
            u32 sum = 1;
            // Visits direct children only: adding a child's count skips its subtree and lands on
            // the next sibling. The sum starts at 1 for the cell itself.
            for (u32 child = i + 1; child < i + cell.SubtreeEntryCount();
                 child += mesh.OctreeCell(child).SubtreeEntryCount()) {
                sum += mesh.OctreeCell(child).SubtreeEntryCount();
            }
            EXPECT_EQ(sum, cell.SubtreeEntryCount());
        }
        for (int count : leafOf) {
            EXPECT_EQ(count, 1);
        }
    }
}

}  // namespace gm_octree_test
