/*
 * Checks the flat array that Build makes from surface records. The root is at index 0, and each
 * cell is followed directly by its whole subtree. A cell's entry count includes itself, so index
 * plus count leads to the next cell outside that subtree. The tests cover no records, one record,
 * records that cannot be split and records that fall into two groups.
 */
#include "engine/physics/collision/SColOctreeCell.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/rendering/tree/CPlugTree.h"

#include "engine/physics/PhysicsExpectations.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace static_collision_octree_test {

using Cell = CHmsCollisionManager::SColOctreeCell;
using physics_test::ExpectSameBits;

// Holds the objects that the records point to. It must outlive the tree, because the leaves are
// checked against these addresses.
struct Owners {
    CMwNodRef<CPlugSurface> surface = MakeMwNod<CPlugSurface>();
    CPlugTree tree;
    CHmsCorpus corpus;
};

// The translation borrows x from the box centre, so a leaf's location shows which record it came
// from.
Cell Record(Owners& owners, const GmBoxAligned& bounds)
{
    return Cell::Surface(bounds, physics_support::Translation(bounds.center.x, 1.0f, 2.0f), *owners.surface,
                         owners.tree, owners.corpus);
}

CHmsStaticCollisionOctree Built(const std::vector<Cell>& records)
{
    CHmsStaticCollisionOctree tree;
    tree.Build(records, 1, 0, 0, 0.0f);
    return tree;
}

TEST(StaticCollisionOctree, WithoutSurfacesTheTreeIsARootWithTheZeroBox)
{
    const CHmsStaticCollisionOctree tree = Built({});
    ASSERT_EQ(tree.GetCount(), 1u);
    EXPECT_EQ(tree[0].SubtreeEntryCount(), 1u);
    EXPECT_FALSE(tree[0].ContainsSurface());
    ExpectSameBits(tree[0].Bounds(), GmBoxAligned{});
    // This box spans x from 0 to 2 and only touches the zero box at the origin, which TestInter
    // counts as an intersection.
    const GmBoxAligned touchingOrigin{{1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}};
    EXPECT_EQ(touchingOrigin.TestInter(tree[0].Bounds()), 1) << "a walker visits the root and finds nothing";
}

TEST(StaticCollisionOctree, OneRecordGivesARootWithItsBoxThenItsLeaf)
{
    Owners owners;
    const GmBoxAligned box{{3.0f, 4.0f, 5.0f}, {1.0f, 2.0f, 0.5f}};
    Cell record = Record(owners, box);
    // A deliberately wrong count: Build has to replace it with 1 for the leaf.
    record.SetSubtreeEntryCount(7);
    const CHmsStaticCollisionOctree tree = Built({record});
    ASSERT_EQ(tree.GetCount(), 2u);
    EXPECT_EQ(tree[0].SubtreeEntryCount(), 2u);
    ExpectSameBits(tree[0].Bounds(), box);
    ASSERT_TRUE(tree[1].ContainsSurface());
    EXPECT_EQ(tree[1].SubtreeEntryCount(), 1u) << "a leaf counts itself whatever the record said";
    const Cell::StaticSurface& leaf = tree[1].SurfaceData();
    EXPECT_EQ(leaf.surface, owners.surface.Get());
    EXPECT_EQ(leaf.tree, &owners.tree);
    EXPECT_EQ(leaf.corpus, &owners.corpus);
    ExpectSameBits(leaf.location.translation, GmVec3{3.0f, 1.0f, 2.0f});
}

// The boxes span from -2..2 to -1.7..2.3 in x, so they share a wide middle part and no plane there
// separates them. The result is the root with four leaves directly below it.
TEST(StaticCollisionOctree, RecordsAllStraddlingTheSplitPlaneStayInInputOrder)
{
    Owners owners;
    std::vector<Cell> records;
    for (int i = 0; i < 4; ++i) {
        const float c = 0.1f * static_cast<float>(i);
        records.push_back(Record(owners, {{c, 0.0f, 0.0f}, {2.0f, 1.0f, 1.0f}}));
    }
    const CHmsStaticCollisionOctree tree = Built(records);
    ASSERT_EQ(tree.GetCount(), 5u);
    EXPECT_EQ(tree[0].SubtreeEntryCount(), 5u);
    for (u32 i = 1; i < 5; ++i) {
        ExpectSameBits(tree[i].Bounds(), records[i - 1].Bounds());
    }
}

TEST(StaticCollisionOctree, SeparatedRecordsSplitIntoSubtreesWithTheirSpans)
{
    Owners owners;
    std::vector<Cell> records;
    for (const float x : {0.0f, 1.0f, 10.0f, 11.0f}) {
        records.push_back(Record(owners, {{x, 0.0f, 0.0f}, {0.25f, 0.25f, 0.25f}}));
    }
    const CHmsStaticCollisionOctree tree = Built(records);
    // Root, then a branch over each pair with its two leaves.
    ASSERT_EQ(tree.GetCount(), 7u);
    EXPECT_EQ(tree[1].SubtreeEntryCount(), 3u);
    EXPECT_FALSE(tree[1].ContainsSurface());
    // Boxes at 0 and 1 with half size 0.25 span -0.25 to 1.25, hence centre 0.5 and half size
    // 0.75.
    ExpectSameBits(tree[1].Bounds(), GmBoxAligned{{0.5f, 0.0f, 0.0f}, {0.75f, 0.25f, 0.25f}});
    // The first branch starts at 1 and has 3 entries, so the second starts at 1 + 3 = 4.
    EXPECT_EQ(tree[4].SubtreeEntryCount(), 3u);
    ExpectSameBits(tree[4].Bounds(), GmBoxAligned{{10.5f, 0.0f, 0.0f}, {0.75f, 0.25f, 0.25f}});
}

}  // namespace static_collision_octree_test
