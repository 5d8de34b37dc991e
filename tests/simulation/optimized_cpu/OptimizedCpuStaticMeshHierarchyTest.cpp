/*
 * Checks the helpers that prepare a static mesh's octree for packet traversal, on small cell
 * arrays written by hand. Cells lie in preorder and a cell's subtree entry count includes itself,
 * so index plus count is where the next sibling starts. The depth builder validates that layout
 * and yields one depth per cell; the group builder takes cells with such depths and bundles runs
 * of sibling leaves under shared bounds. A separate check decides whether child boxes stay within
 * their parents closely enough for the grid.
 */
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshHierarchy.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <vector>

namespace optimized_cpu_static_mesh_hierarchy_test {

namespace hierarchy = optimized_cpu_static_mesh_hierarchy;

// Centre 1 and half extent 1 on each axis, so the box runs from 0 to 2.
GmBoxAligned Unit()
{
    return {{1, 1, 1}, {1, 1, 1}};
}

// The count is taken as given, the cell itself included, so a root over two leaves needs 3.
// Nothing is checked here, which lets the malformed cases pass wrong counts.
SMeshOctreeCell Branch(u32 count, const GmBoxAligned& bounds = Unit())
{
    SMeshOctreeCell cell = SMeshOctreeCell::Branch(bounds);
    cell.SetSubtreeEntryCount(count);
    return cell;
}

SMeshOctreeCell Leaf(u32 triangle = 0, const GmBoxAligned& bounds = Unit())
{
    return SMeshOctreeCell::Triangle(bounds, triangle);
}

// A chain of internal cells `depth` deep ending in two leaves.
std::vector<SMeshOctreeCell> Chain(u32 depth)
{
    std::vector<SMeshOctreeCell> cells;
    for (u32 d = 0; d < depth; ++d) {
        // For depth 2 the counts are 4 and 3, followed by two leaves: four cells, with the leaves
        // at depth 2.
        cells.push_back(Branch(depth - d + 2));
    }
    cells.push_back(Leaf());
    cells.push_back(Leaf());
    return cells;
}

TEST(OptimizedCpuStaticMeshHierarchy, DepthsOfARootWithTwoLeaves)
{
    const std::vector<SMeshOctreeCell> cells = {Branch(3), Leaf(0), Leaf(1)};
    std::vector<u8> depths;
    // Starts at a wrong value, so the check for 1 proves that the call wrote it.
    std::size_t deepest = 99;
    ASSERT_TRUE(hierarchy::BuildTraversalDepths(cells.data(), cells.size(), &depths, &deepest));
    EXPECT_EQ(depths, (std::vector<u8>{0, 1, 1}));
    EXPECT_EQ(deepest, 1u);
    EXPECT_TRUE(MeasureOptimizedCpuStaticMeshTraversalDepth(cells.data(), cells.size(), &deepest));
    // A missing output is refused even for a well-formed tree, whereas an empty array counts as
    // valid with depth 0.
    EXPECT_FALSE(MeasureOptimizedCpuStaticMeshTraversalDepth(cells.data(), cells.size(), nullptr));
    EXPECT_TRUE(MeasureOptimizedCpuStaticMeshTraversalDepth(nullptr, 0, &deepest));
    EXPECT_EQ(deepest, 0u);
}

TEST(OptimizedCpuStaticMeshHierarchy, RefusesMalformedTrees)
{
    struct Case {
        const char* name;
        std::vector<SMeshOctreeCell> cells;
    };
    // In "subtree past its parent" the root spans cells 0 to 4, but the branch at index 3 claims
    // three entries and would end at 6. In "internal cell past the array" the branch at index 2
    // claims four entries of a three-cell array. Chain(256) has its last internal cell at depth
    // 255, which would put the leaves at 256, more than a u8 depth can hold.
    const std::vector<Case> cases = {
        {"root is a leaf", {Leaf()}},
        {"root does not span the cells", {Branch(2), Leaf(), Leaf()}},
        {"leaf spanning two cells", {Branch(3), [] { SMeshOctreeCell c = Leaf(); c.SetSubtreeEntryCount(2); return c; }(), Leaf()}},
        {"internal cell of one entry", {Branch(4), Branch(1), Leaf(), Leaf()}},
        {"subtree past its parent", {Branch(5), Branch(3), Leaf(), Branch(3), Leaf()}},
        {"internal cell past the array", {Branch(3), Leaf(), Branch(4)}},
        {"internal cell at depth 255", Chain(256)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t deepest = 0;
        EXPECT_FALSE(MeasureOptimizedCpuStaticMeshTraversalDepth(c.cells.data(), c.cells.size(), &deepest));
    }
    // Leaves at depth 255 are the deepest a tree may go.
    std::size_t deepest = 0;
    // The last internal cell is at depth 254 here, one less than in the refused chain.
    const std::vector<SMeshOctreeCell> deep = Chain(255);
    ASSERT_TRUE(MeasureOptimizedCpuStaticMeshTraversalDepth(deep.data(), deep.size(), &deepest));
    EXPECT_EQ(deepest, 255u);
}

// A root, one depth-1 cell, and `children` depth-2 leaves under it.
std::vector<OptimizedCpuStaticMeshPacketCell> Family(u32 children, std::vector<u8>& depths)
{
    std::vector<OptimizedCpuStaticMeshPacketCell> cells(children + 2);
    cells[0].subtreeEntryCount = children + 2;
    cells[1].subtreeEntryCount = children + 1;
    depths = {0, 1};
    for (u32 i = 0; i < children; ++i) {
        OptimizedCpuStaticMeshPacketCell& leaf = cells[i + 2];
        leaf.containsTriangle = 1;
        // With rising i the x centres go up and the y centres go down, so the minimum and maximum
        // of a group come from different members on different axes.
        leaf.bounds = {{static_cast<float>(i), 1.0f - static_cast<float>(i), 2.0f}, {0.5f, 0.25f + static_cast<float>(i), 1.0f}};
        depths.push_back(2);
    }
    return cells;
}

TEST(OptimizedCpuStaticMeshHierarchy, GroupsRunsOfUpToFourSiblings)
{
    std::vector<u8> depths;
    std::vector<OptimizedCpuStaticMeshPacketGroup> groups;

    // The first four leaves form a group and the fifth, left alone, gets none.
    std::vector<OptimizedCpuStaticMeshPacketCell> five = Family(5, depths);
    ASSERT_TRUE(hierarchy::BuildPacketGroups(&five, depths, &groups));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].subtreeEntryCount, 4u);
    // Ordinals are one-based and sit on the first cell of a run: 1 means groups[0], and 0 means no
    // group starts here.
    EXPECT_EQ(five[2].packetGroupOrdinal, 1u);
    EXPECT_EQ(five[6].packetGroupOrdinal, 0u);
    EXPECT_EQ(groups[0].minimumCenter.x, 0.0f);
    EXPECT_EQ(groups[0].maximumCenter.x, 3.0f);
    // The y centres of the four members are 1, 0, -1 and -2, and the largest y half extent is 0.25
    // + 3. Had the fifth leaf been included, they would reach -3 and 4.25.
    EXPECT_EQ(groups[0].minimumCenter.y, -2.0f);
    EXPECT_EQ(groups[0].maximumCenter.y, 1.0f);
    EXPECT_EQ(groups[0].maximumHalfExtents.y, 3.25f);
    EXPECT_EQ(groups[0].minimumCenter.w, 0.0f);

    std::vector<OptimizedCpuStaticMeshPacketCell> six = Family(6, depths);
    ASSERT_TRUE(hierarchy::BuildPacketGroups(&six, depths, &groups));
    // Two groups rather than three although the vector already held one: a build replaces the
    // earlier content.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[1].subtreeEntryCount, 2u);
    EXPECT_EQ(six[2].packetGroupOrdinal, 1u);
    EXPECT_EQ(six[6].packetGroupOrdinal, 2u);

    // A member below depth 2 breaks the whole build.
    std::vector<OptimizedCpuStaticMeshPacketCell> mixed = Family(3, depths);
    depths[3] = 3;
    EXPECT_FALSE(hierarchy::BuildPacketGroups(&mixed, depths, &groups));
}

TEST(OptimizedCpuStaticMeshHierarchy, UnboundedMembersGetNoGroup)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each box has one component out of range: too large, too small without being zero, not
    // finite, or a half extent with its sign bit set.
    const std::vector<std::pair<const char*, GmBoxAligned>> unbounded = {
        {"centre 2^61", {{0x1p61f, 0, 0}, {1, 1, 1}}},
        {"subnormal centre", {{std::bit_cast<float>(1u), 0, 0}, {1, 1, 1}}},
        {"infinite centre", {{inf, 0, 0}, {1, 1, 1}}},
        {"NaN extent", {{0, 0, 0}, {1, nan, 1}}},
        {"negative zero extent", {{0, 0, 0}, {1, 1, -0.0f}}},
        {"tiny centre", {{0x1p-61f, 0, 0}, {1, 1, 1}}},
    };
    for (const auto& [name, box] : unbounded) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(hierarchy::IsBoundedPacketGroupBounds(box));
        std::vector<u8> depths;
        std::vector<OptimizedCpuStaticMeshPacketCell> cells = Family(3, depths);
        // The middle one of three siblings. Its neighbours are bounded, yet the whole run stays
        // ungrouped; the build itself still succeeds.
        cells[3].bounds = box;
        std::vector<OptimizedCpuStaticMeshPacketGroup> groups;
        ASSERT_TRUE(hierarchy::BuildPacketGroups(&cells, depths, &groups));
        EXPECT_TRUE(groups.empty());
        EXPECT_EQ(cells[2].packetGroupOrdinal, 0u);
    }
    // The edges of the range: 2^-60 is the smallest nonzero magnitude tried that passes, and
    // 0x1.fffffep60 is the last float below 2^61. Negative zero is accepted in a centre, unlike in
    // a half extent.
    EXPECT_TRUE(hierarchy::IsBoundedPacketGroupBounds({{0x1p-60f, -0.0f, 0x1.fffffep60f}, {0, 0x1p-60f, 1}}));
}

TEST(OptimizedCpuStaticMeshHierarchy, NoMoreThan65535Groups)
{
    // 65536 depth-1 cells with two leaves each.
    constexpr u32 parents = 65536;
    std::vector<OptimizedCpuStaticMeshPacketCell> cells(1 + 3 * parents);
    // Depth 2 fits the leaves, which are the majority; the root and the parents are overwritten
    // below.
    std::vector<u8> depths(cells.size(), 2);
    cells[0].subtreeEntryCount = static_cast<u32>(cells.size());
    depths[0] = 0;
    for (u32 p = 0; p < parents; ++p) {
        const std::size_t at = 1 + 3 * static_cast<std::size_t>(p);
        cells[at].subtreeEntryCount = 3;
        depths[at] = 1;
        for (std::size_t leaf = at + 1; leaf < at + 3; ++leaf) {
            cells[leaf].containsTriangle = 1;
            cells[leaf].bounds = Unit();
        }
    }
    std::vector<OptimizedCpuStaticMeshPacketGroup> groups;
    ASSERT_TRUE(hierarchy::BuildPacketGroups(&cells, depths, &groups));
    EXPECT_EQ(groups.size(), 65535u);
    // Parent 65534 is the 65535th and gets the last ordinal that fits in sixteen bits. The parent
    // after it keeps 0, and running out of ordinals does not fail the build.
    EXPECT_EQ(cells[1 + 3 * 65534 + 1].packetGroupOrdinal, 65535u);
    EXPECT_EQ(cells[1 + 3 * 65535 + 1].packetGroupOrdinal, 0u);
}

TEST(OptimizedCpuStaticMeshHierarchy, GridCompatibilityAllowsOnlyASmallSlack)
{
    // The parent runs from -2 to 2. The two inside leaves touch its faces exactly, the next leaf
    // ends about 0.000001 past 2 and is tolerated, and the one ending about 0.0001 past it is not.
    const GmBoxAligned parent{{0, 0, 0}, {2, 2, 2}};
    const std::vector<SMeshOctreeCell> inside = {Branch(3, parent), Leaf(0, {{1, 1, 1}, {1, 1, 1}}),
                                                 Leaf(1, {{-1, 0, 0}, {1, 2, 2}})};
    EXPECT_TRUE(hierarchy::HasGridCompatibleHierarchy(inside.data(), inside.size()));
    const std::vector<SMeshOctreeCell> within = {Branch(2, parent), Leaf(0, {{1, 1, 1}, {1.000001f, 1, 1}})};
    EXPECT_TRUE(hierarchy::HasGridCompatibleHierarchy(within.data(), within.size()));
    const std::vector<SMeshOctreeCell> beyond = {Branch(2, parent), Leaf(0, {{1, 1, 1}, {1.0001f, 1, 1}})};
    EXPECT_FALSE(hierarchy::HasGridCompatibleHierarchy(beyond.data(), beyond.size()));
    const std::vector<SMeshOctreeCell> nan = {
        Branch(2, parent), Leaf(0, {{std::numeric_limits<float>::quiet_NaN(), 1, 1}, {1, 1, 1}})};
    EXPECT_FALSE(hierarchy::HasGridCompatibleHierarchy(nan.data(), nan.size()));
    // An empty array is refused here, while the depth measurement accepts one.
    EXPECT_FALSE(hierarchy::HasGridCompatibleHierarchy(nullptr, 0));
}

}  // namespace optimized_cpu_static_mesh_hierarchy_test
