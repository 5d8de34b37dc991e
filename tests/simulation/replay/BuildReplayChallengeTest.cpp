/*
 * Drives BuildReplayChallenge over small maps held in memory and checks the resulting challenge,
 * the counts in the report and what the construction ends up holding. Data runs one way: Define
 * turns a block list into map_, resolves it into scene_ and appends the automatic base, then Build
 * turns both into construction_ and report_, and Challenge() reads the result. Define must
 * therefore come before Build, and Challenge() needs a Build that succeeded. Tests that need an
 * unusual scene alter scene_, or a copy of it, between the two steps.
 */
#include "simulation/replay/BuildReplayChallenge.h"
#include "simulation/replay/BuildReplaySceneDefinition.h"
#include "simulation/replay/DEzadIzuVirazozorAreviderezuz.h"
#include "simulation/replay/ReplaySceneDefinition.h"

#include "engine/game/block/CGameCtnBlock.h"
#include "support/replay_scene/MemoryAssetRepository.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace build_replay_challenge_test {

using scenetest::MapBlock;

// The scene refers to block infos owned by assets_, so a change made to an info after Define still
// shows up in the next build from the same scene_.
class BuildReplayChallengeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scenetest::MakeGrassWorld(assets_);
        assets_.AddBlock({"Road"});
        assets_.AddBlock({"RoadStart"});
    }

    // The base is appended after the definition is built because it extends a scene that is
    // already resolved. A failed ASSERT leaves only this helper; the calling test runs on, with a
    // scene that is not usable.
    void Define(const std::vector<MapBlock>& blocks)
    {
        map_ = scenetest::MapInput(assets_.decoration->mapSize, blocks);
        ASSERT_TRUE(BuildReplaySceneDefinition(map_, assets_, scene_));
        ASSERT_TRUE(scene_.AppendAutomaticBase(map_, assets_));
    }

    bool Build() { return BuildReplayChallenge(map_, scene_, construction_, report_); }

    // Dereferences the construction's challenge without a check, so call it only after Build has
    // returned true.
    const CGameCtnChallenge& Challenge() const { return *construction_.Challenge(); }

    scenetest::MemoryAssetRepository assets_;
    CGameCtnReplayMapInput map_;
    ReplaySceneDefinition scene_;
    DEzadIzuVirazozorAreviderezuz construction_;
    ReplayChallengeBuildReport report_;
};

TEST_F(BuildReplayChallengeTest, TheBaseFillsEveryColumnNoLandscapeCoversFacingNorth)
{
    // The map has 16 columns. Only the Grass at column (1, 1) counts as authored landscape, so the
    // base fills 16 - 1 = 15 columns, including the one under the road at (2, 2). With the two
    // authored blocks that makes 17 constructed blocks.
    Define({{"Road", {2, scenetest::Ground, 2}, ECardinalDir::East}, {"Grass", {1, 1, 1}}});
    ASSERT_TRUE(Build());
    EXPECT_TRUE(report_.complete);
    EXPECT_EQ(report_.mapBlockCount, 2u);
    EXPECT_EQ(report_.automaticBaseBlockCount, 15u);
    EXPECT_EQ(report_.constructedBlockCount, 17u);
    EXPECT_EQ(construction_.AuthoredBlockCount(), 2u);
    u32 bases = 0;
    for (const auto& block : Challenge().Blocks()) {
        if (block->Origin() != CGameCtnBlock::PlacementOrigin::AutomaticBase) {
            continue;
        }
        ++bases;
        EXPECT_EQ(block->BaseCoord().y, scenetest::ZoneHeight);
        EXPECT_EQ(block->Direction(), ECardinalDir::North);
        // Column (1, 1) already has its authored Grass; a base block there would give the column
        // two landscapes.
        EXPECT_FALSE(block->BaseCoord().x == 1 && block->BaseCoord().z == 1);
    }
    EXPECT_EQ(bases, 15u);
    // The add list: authored landscape, the base, then the placed blocks.
    const std::vector<CGameCtnBlock*>& added = Challenge().AddList();
    // The list holds 1 Grass, 15 base blocks and 1 Road. The Road was first in the map but comes
    // last here, so its instance id is still 0: ids follow the map, not the queue.
    ASSERT_EQ(added.size(), 17u);
    EXPECT_EQ(added.front()->BlockInfoRef(), &assets_.Info("Grass"));
    EXPECT_EQ(added[1]->Origin(), CGameCtnBlock::PlacementOrigin::AutomaticBase);
    EXPECT_EQ(added.back()->BlockInfoRef(), &assets_.Info("Road"));
    EXPECT_NE(added.back()->MainMobil(), nullptr);
    EXPECT_EQ(added.back()->InstanceId(), 0u);
}

TEST_F(BuildReplayChallengeTest, ASkippedBlockCountsAsMissingAndTheBuildIsComplete)
{
    // The catalog has no entry for "Unknown". Such a block is left out and counted, and the build
    // still returns true; the count appears both in the report and in the construction.
    Define({{"Unknown", {0, scenetest::Ground, 0}}, {"Road", {1, scenetest::Ground, 0}}});
    ASSERT_TRUE(Build());
    EXPECT_EQ(report_.missingBlockCount, 1u);
    EXPECT_EQ(construction_.MissingBlockCount(), 1u);
    EXPECT_EQ(construction_.AuthoredBlockCount(), 1u);
}

// The landscape under a road suppressed by it must be found by the road's
// map placement even when an earlier map block was skipped.
TEST_F(BuildReplayChallengeTest, FieldUnitRemovalFindsBlocksByPlacementAfterASkippedBlock)
{
    // Placement ids follow map order: Unknown is 0, Grass 1, Road 2. Because 0 is skipped, Grass
    // is the first block built, so a lookup that took list position for placement id would be off
    // by one.
    Define({{"Unknown", {0, scenetest::Ground, 0}}, {"Grass", {1, 1, 1}}, {"Road", {1, scenetest::Ground, 1}}});
    ASSERT_TRUE(Build());
    const CGameCtnBlock* grass = nullptr;
    const CGameCtnBlock* road = nullptr;
    for (const auto& block : Challenge().Blocks()) {
        // Instance ids carry the map placement, which lets the test pick out the blocks without
        // relying on their position in Blocks().
        if (block->InstanceId() == 1) {
            grass = block.Get();
        } else if (block->InstanceId() == 2) {
            road = block.Get();
        }
    }
    ASSERT_NE(grass, nullptr);
    ASSERT_NE(road, nullptr);
    EXPECT_TRUE(grass->IsSuppressed());
    EXPECT_FALSE(road->IsSuppressed());
    ASSERT_EQ(Challenge().BlockSuppressions().size(), 1u);
    // A suppression pairs the suppressed block first with the block that caused it second. The
    // grass stays in Blocks() and is only marked.
    EXPECT_EQ(Challenge().BlockSuppressions()[0].first, grass);
    EXPECT_EQ(Challenge().BlockSuppressions()[0].second, road);
}

TEST_F(BuildReplayChallengeTest, APlacedBlockThatAttachesToNothingLeavesWithoutAMobil)
{
    // Both lie above the map's top layer; the road between them stays.
    Define({{"Road", {0, 8, 0}}, {"Road", {1, 9, 0}}, {"Road", {2, scenetest::Ground, 0}}});
    ASSERT_TRUE(Build());
    // The roads at y 8 and 9 are removed, which leaves one authored block of three. Removed blocks
    // move to RetiredBlocks() and are not counted as missing.
    EXPECT_EQ(report_.removedInitialBlockCount, 2u);
    EXPECT_EQ(construction_.AuthoredBlockCount(), 1u);
    EXPECT_EQ(Challenge().RetiredBlocks().size(), 2u);
    for (const auto& retired : Challenge().RetiredBlocks()) {
        EXPECT_EQ(retired->MainMobil(), nullptr);
    }
    // The surviving road was third in the map and keeps instance id 2; removal does not renumber
    // the rest.
    EXPECT_EQ(Challenge().AddList().back()->InstanceId(), 2u);
}

TEST_F(BuildReplayChallengeTest, BlocksThatAttachToNothingLeaveInMapOrderAndTheRestKeepsIts)
{
    // Every other road lies above the map's top layer.
    std::vector<MapBlock> blocks;
    for (u32 i = 0; i < 8; ++i) {
        // Even i gives a road that is too high, odd i one on the ground: i = 2 lands at (2, 10,
        // 0), i = 5 at (1, Ground, 1). Each block gets a column of its own, so none of them can
        // suppress another.
        blocks.push_back({"Road", {i % 4, i % 2 == 0 ? 8 + i : scenetest::Ground, i / 4}});
    }
    Define(blocks);
    ASSERT_TRUE(Build());
    EXPECT_TRUE(report_.complete);
    EXPECT_EQ(report_.removedInitialBlockCount, 4u);
    EXPECT_EQ(construction_.AuthoredBlockCount(), 4u);
    std::vector<u32> retired;
    for (const auto& block : Challenge().RetiredBlocks()) {
        EXPECT_EQ(block->MainMobil(), nullptr);
        // A retired block must be gone from the challenge's own list as well, or it would be
        // counted and placed twice.
        EXPECT_FALSE(Challenge().ContainsBlock(block.Get()));
        retired.push_back(block->InstanceId());
    }
    EXPECT_EQ(retired, (std::vector<u32>{0, 2, 4, 6}));
    std::vector<u32> kept;
    for (const auto& block : Challenge().Blocks()) {
        if (block->Origin() != CGameCtnBlock::PlacementOrigin::AutomaticBase) {
            kept.push_back(block->InstanceId());
            EXPECT_NE(block->MainMobil(), nullptr);
            // The play field must lead back to the same block, so removing the neighbours may not
            // leave shifted or stale entries behind.
            EXPECT_EQ(Challenge().GetBlockFromPlayField(block->BaseCoord()), block.Get());
        }
    }
    EXPECT_EQ(kept, (std::vector<u32>{1, 3, 5, 7}));
    std::vector<u32> queued;
    for (const CGameCtnBlock* block : Challenge().AddList()) {
        if (block->Origin() != CGameCtnBlock::PlacementOrigin::AutomaticBase) {
            queued.push_back(block->InstanceId());
        }
    }
    // The add list must drop the same blocks as Blocks() and keep the same order among the
    // authored ones.
    EXPECT_EQ(queued, kept);
}

TEST_F(BuildReplayChallengeTest, AStartLineWithANonFiniteSpawnGivesNoLogicalStart)
{
    Define({{"RoadStart", {0, scenetest::Ground, 0}}, {"RoadStart", {1, scenetest::Ground, 0}}});
    ASSERT_TRUE(Build());
    // Both start lines are retained, in map order; the second has ordinal 1, its index in the map.
    ASSERT_EQ(construction_.RetainedLogicalStartPlacements().size(), 2u);
    EXPECT_EQ(construction_.RetainedLogicalStartPlacements()[1].authoredOrdinal, 1u);

    GmIso4 broken;
    broken.SetIdentity();
    broken.translation.y = std::numeric_limits<float>::quiet_NaN();
    // The spawn belongs to the block info that both start lines use, so a single NaN in y
    // disqualifies both of them. The build itself still succeeds, only with an empty list.
    assets_.Info("RoadStart").SetSpawnLocationForMobilFamily(true, broken);
    // A fresh construction keeps the two starts of the first build out of this check.
    DEzadIzuVirazozorAreviderezuz other;
    ASSERT_TRUE(BuildReplayChallenge(map_, scene_, other, report_));
    EXPECT_TRUE(other.RetainedLogicalStartPlacements().empty());
}

TEST_F(BuildReplayChallengeTest, WithoutWaterTheBlocksAreQueuedWithoutZones)
{
    Define({{"Road", {0, scenetest::Ground, 0}}});
    // Water is removed from the scene's collection only after Define, because
    // BuildReplaySceneDefinition refuses a collection without water with the reason "zone-clips".
    CatalogCollectionDefinition dry = *scene_.Collection();
    dry.water.reset();
    scene_.SetCollection(dry);
    ASSERT_TRUE(Build());
    // The challenge gets no collection in this case, yet its blocks are queued and receive their
    // mobils as usual.
    EXPECT_EQ(Challenge().Collection(), nullptr);
    EXPECT_EQ(Challenge().AddList().size(), Challenge().Blocks().size());
    EXPECT_NE(Challenge().AddList().back()->MainMobil(), nullptr);
}

TEST_F(BuildReplayChallengeTest, FailuresLeaveTheConstructionAlone)
{
    Define({{"Road", {0, scenetest::Ground, 0}}});
    CatalogCollectionDefinition noDefault = *scene_.Collection();
    noDefault.defaultBaseIdentifier = "Nothing";
    ReplaySceneDefinition withoutDefault = scene_;
    withoutDefault.SetCollection(noDefault);
    // The default base names a block that does not exist. The build stops after counting the map's
    // one block and before constructing any, so the report reads 1 and 0.
    EXPECT_FALSE(BuildReplayChallenge(map_, withoutDefault, construction_, report_));
    EXPECT_FALSE(construction_.Ready());
    EXPECT_EQ(report_.mapBlockCount, 1u);
    EXPECT_EQ(report_.constructedBlockCount, 0u);

    // A default-constructed scene was never resolved against a map and has no size to build with.
    ReplaySceneDefinition noSize;
    EXPECT_FALSE(BuildReplayChallenge(map_, noSize, construction_, report_));

    // A build that ends incomplete reports what it did but hands nothing over.
    ASSERT_TRUE(scene_.SkipAuthoredBlock(CGameCtnReplayBlockPlacementId(99)));
    // The map's only block has placement id 0, so the skip recorded for id 99 matches nothing in
    // it. Blocks do get constructed, but the build ends incomplete and the construction must stay
    // empty.
    EXPECT_FALSE(Build());
    EXPECT_FALSE(report_.complete);
    EXPECT_GT(report_.constructedBlockCount, 0u);
    EXPECT_FALSE(construction_.Ready());
}

}  // namespace build_replay_challenge_test
