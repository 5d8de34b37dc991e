/*
 * Checks the trees of bounding boxes that speed up collision lookups in a packed scene. There are
 * five groups, and each one's cells lie together in pre-order: a branch is followed directly by
 * its subtree, and its entry count says how many cells to skip to pass it. The builder splits
 * surfaces at the middle of their span into those below, those above and those straddling the
 * plane, and stops splitting when that makes no progress. Most tests set boxes along x so that the
 * resulting order can be worked out by hand.
 */
#include "simulation/gpu_layouts/BuildCudaHostScene.h"
#include "simulation/gpu_layouts/CudaSceneAcceleration.h"

#include "simulation/gpu_layouts/GpuSceneModels.h"

#include <gtest/gtest.h>

#include <vector>

namespace cuda_scene_acceleration_test {

using namespace vantorel::simulation;
using namespace gpuscenetest;

// Boxes of half extent h at the given x, all in the block group.
CudaHostScene BoxesAlongX(const std::vector<float>& xs, float h = 1.0f)
{
    // Surfaces are numbered in the order the boxes are added, so an index in the expected orders
    // is also a position in xs.
    StaticSceneModelCollection collection;
    for (const float x : xs) {
        collection.Add(BoxAt(x, h));
    }
    return Build(std::move(collection));
}

// Groups are counted from 1 here, but their ranges are stored from 0, hence the subtraction.
// Position 0 is the group's root.
const CudaSceneAccelerationCell& Cell(const CudaHostScene& scene, u32 group, u32 position)
{
    return scene.accelerationCells[scene.accelerationGroups[group - 1].firstCell + position];
}

// The surfaces of a group's cells in pre-order, none for a branch.
std::vector<u32> Order(const CudaHostScene& scene, u32 group)
{
    std::vector<u32> order;
    const CudaSceneAccelerationRange& range = scene.accelerationGroups[group - 1];
    for (u32 c = 0; c < range.cellCount; ++c) {
        // Branches show up as CudaNoIndex, so the list reveals the shape of the tree as well as
        // the order of its leaves.
        order.push_back(Cell(scene, group, c).surfaceIndex);
    }
    return order;
}

// Every branch's count spans its subtree, which ends inside its parent's,
// and its bounds hold the world bounds of the surfaces below it.
void ExpectWellFormed(const CudaHostScene& scene, u32 group)
{
    const CudaSceneAccelerationRange& range = scene.accelerationGroups[group - 1];
    // The root's count must cover the whole range. This is a fatal check because the loops below
    // use the counts to index cells.
    ASSERT_EQ(Cell(scene, group, 0).subtreeEntryCount, range.cellCount);
    for (u32 c = 0; c < range.cellCount; ++c) {
        const CudaSceneAccelerationCell& cell = Cell(scene, group, c);
        ASSERT_LE(c + cell.subtreeEntryCount, range.cellCount);
        // A cell with a surface is a leaf and counts only itself, so there is nothing below it to
        // check.
        if (cell.surfaceIndex != CudaNoIndex) {
            EXPECT_EQ(cell.subtreeEntryCount, 1u);
            continue;
        }
        // Visits all cells below the branch, not just its direct children, so a subtree that
        // sticks out at any depth is found.
        for (u32 d = c + 1; d < c + cell.subtreeEntryCount; ++d) {
            const CudaSceneAccelerationCell& below = Cell(scene, group, d);
            EXPECT_LE(d + below.subtreeEntryCount, c + cell.subtreeEntryCount);
            if (below.surfaceIndex == CudaNoIndex) {
                continue;
            }
            const GmBoxAligned& box = scene.surfaces[below.surfaceIndex].worldBounds;
            // Only x is compared, as the boxes in these scenes are spread along that axis.
            EXPECT_LE(cell.bounds.center.x - cell.bounds.halfExtents.x, box.center.x - box.halfExtents.x);
            EXPECT_GE(cell.bounds.center.x + cell.bounds.halfExtents.x, box.center.x + box.halfExtents.x);
        }
    }
}

TEST(CudaSceneAcceleration, GroupsWithoutSurfacesHoldOneEmptyRoot)
{
    StaticSceneModelCollection collection;
    CHmsItem::Properties dynamicGroup;
    dynamicGroup.collisionGroup = CHmsItem::ECollisionGroup_Static;
    // The group is set but the static flag is off, and that is enough to keep the box out of all
    // five trees.
    dynamicGroup.collisionStatic = false;
    StaticSceneModel notStatic = BoxAt(0.0f);
    notStatic.SetItemProperties(dynamicGroup);
    collection.Add(std::move(notStatic));
    const CudaHostScene scene = Build(std::move(collection));
    ASSERT_EQ(scene.accelerationCells.size(), 5u);
    for (u32 g = 0; g < 5; ++g) {
        EXPECT_EQ(scene.accelerationGroups[g].firstCell, g);
        EXPECT_EQ(scene.accelerationGroups[g].cellCount, 1u);
        const CudaSceneAccelerationCell& root = scene.accelerationCells[g];
        EXPECT_EQ(root.subtreeEntryCount, 1u);
        // An empty root looks like a branch without children: no surface, a count of 1 and a box
        // of zero size at the origin.
        EXPECT_EQ(root.surfaceIndex, CudaNoIndex);
        EXPECT_EQ(root.bounds.halfExtents.x, 0.0f);
        EXPECT_EQ(root.bounds.center.x, 0.0f);
    }
}

TEST(CudaSceneAcceleration, OneSurfaceGivesARootAndALeaf)
{
    const CudaHostScene scene = BoxesAlongX({3.0f});
    // Index 3 is group 4, where the plain boxes go. Even a single surface hangs below a root and
    // does not become the root itself.
    EXPECT_EQ(scene.accelerationGroups[3].cellCount, 2u);
    EXPECT_EQ(Cell(scene, 4, 0).subtreeEntryCount, 2u);
    EXPECT_EQ(Cell(scene, 4, 0).bounds.center.x, 3.0f);
    EXPECT_EQ(Cell(scene, 4, 1).surfaceIndex, 0u);
    EXPECT_EQ(Cell(scene, 4, 1).bounds.halfExtents.x, 1.0f);
}

TEST(CudaSceneAcceleration, BoxesWithoutExtentAreNotSplit)
{
    const CudaHostScene scene = BoxesAlongX({0.0f, 0.0f, 0.0f}, 0.0f);
    // All three boxes are the same point, so there is no span to divide. They become leaves in
    // input order, which with the root makes four cells.
    EXPECT_EQ(Order(scene, 4), (std::vector<u32>{CudaNoIndex, 0, 1, 2}));
    EXPECT_EQ(Cell(scene, 4, 0).subtreeEntryCount, 4u);
}

TEST(CudaSceneAcceleration, BelowAndAboveComeFirstAndOneStraddlerBecomesALeaf)
{
    // Span -1 to 21, plane at 10: the box at 10 straddles it.
    const CudaHostScene scene = BoxesAlongX({0.0f, 10.0f, 20.0f});
    // Each side holds just one surface and so yields a leaf directly, without a branch of its own.
    EXPECT_EQ(Order(scene, 4), (std::vector<u32>{CudaNoIndex, 0, 2, 1}));
    ExpectWellFormed(scene, 4);
}

TEST(CudaSceneAcceleration, WhenEverySurfaceStraddlesAllBecomeLeaves)
{
    // The boxes reach from -5 to 5, -4 to 6 and -6 to 4. Their span is -6 to 6, and its middle at
    // 0 lies inside each of them.
    const CudaHostScene scene = BoxesAlongX({0.0f, 1.0f, -1.0f}, 5.0f);
    EXPECT_EQ(Order(scene, 4), (std::vector<u32>{CudaNoIndex, 0, 1, 2}));
}

TEST(CudaSceneAcceleration, SidesWithSeveralSurfacesBecomeBranchesInPreOrder)
{
    // Plane at 15: x 0, 2, 4 below and 26, 28, 30 above. Taking a side moves
    // the last entry into each taken place, so the above side is read as
    // 30, 28, 26; inside each side the middle box straddles and comes last.
    const CudaHostScene scene = BoxesAlongX({0.0f, 26.0f, 2.0f, 28.0f, 4.0f, 30.0f}, 0.5f);
    ExpectWellFormed(scene, 4);
    // Starting from 0 to 5, taking 0, 2 and 4 leaves 5, 1, 3; taking the above side from that
    // gives 5, 3, 1. Within that side the plane is at 28, so 1 is below, 5 above and 3 straddles.
    EXPECT_EQ(Order(scene, 4), (std::vector<u32>{CudaNoIndex, CudaNoIndex, 0, 4, 2, CudaNoIndex, 1, 5, 3}));
    EXPECT_EQ(Cell(scene, 4, 1).subtreeEntryCount, 4u);
    EXPECT_EQ(Cell(scene, 4, 1).bounds.center.x, 2.0f);
    // The first branch sits at position 1 and spans 4 cells, so the second one has to start at 1 +
    // 4 = 5.
    EXPECT_EQ(Cell(scene, 4, 5).subtreeEntryCount, 4u);
    EXPECT_EQ(Cell(scene, 4, 5).bounds.center.x, 28.0f);
}

TEST(CudaSceneAcceleration, GroupsAreBuiltInOrderFromTheirOwnSurfaces)
{
    StaticSceneModelCollection collection;
    collection.Add(BoxAt(0.0f));
    collection.Add(coursetest::Trigger(BlockRaceRole::Checkpoint, 1, 5.0f));
    collection.Add(BoxAt(9.0f));
    const CudaHostScene scene = Build(std::move(collection));
    // The trigger was added second and keeps scene index 1. Leaves hold scene-wide surface
    // numbers, not positions within the group.
    EXPECT_EQ(Order(scene, 1), (std::vector<u32>{CudaNoIndex, 1}));
    EXPECT_EQ(scene.accelerationGroups[1].cellCount, 1u);
    EXPECT_EQ(scene.accelerationGroups[2].cellCount, 1u);
    EXPECT_EQ(Order(scene, 4), (std::vector<u32>{CudaNoIndex, 0, 2}));
    EXPECT_EQ(scene.accelerationGroups[4].cellCount, 1u);
    // Group 1 takes two cells and the empty groups 2 and 3 take one each, so group 4 starts at 2 +
    // 1 + 1 = 4.
    EXPECT_EQ(scene.accelerationGroups[3].firstCell, 4u);
}

TEST(CudaSceneAcceleration, SurfacesThatRoundingPutsOnOneSideBecomeLeaves)
{
    // Box 1 reaches from just below 1 to 1 + 2^-24, which rounds to 1: the
    // span's centre rounds to 1 as well, and both boxes end at or below it.
    // Splitting them again would never end.
    CudaHostScene scene;
    // The scene is put together by hand to get these exact float bounds. The actor's static flag
    // and group, and the append flag on each surface, have to be set here for the boxes to land in
    // group 4.
    scene.actors.resize(1);
    scene.actors[0].itemProperties.collisionStatic = 1;
    scene.actors[0].itemProperties.collisionGroup = 4;
    scene.surfaces.resize(2);
    for (CudaSceneSurface& surface : scene.surfaces) {
        surface.allowsStaticCollisionRecordAppend = 1;
        surface.worldBounds.center = {1.0f, 0.0f, 0.0f};
    }
    scene.surfaces[1].worldBounds.halfExtents.x = 0x1p-24f;
    ASSERT_TRUE(BuildCudaSceneAcceleration(scene, 1000));
    EXPECT_EQ(Order(scene, 4), (std::vector<u32>{CudaNoIndex, 0, 1}));
    EXPECT_EQ(Cell(scene, 4, 0).subtreeEntryCount, 3u);
    // The span is tiny but not zero, so the rule for boxes without extent does not apply here. It
    // takes the check for a split without progress to end the recursion.
    EXPECT_GT(Cell(scene, 4, 0).bounds.halfExtents.x, 0.0f);
}

}  // namespace cuda_scene_acceleration_test
