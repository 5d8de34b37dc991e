/*
 * Tests which cells count as the top of the terrain and which units a placed block adds to the
 * field. A marker sits one cell above a column's landscape, or above the default zone where the
 * column has none. A placed block takes its ground units when its ground cells lie on such
 * markers, and its air units otherwise. Builds need both the scene and its map, matched by
 * placement id.
 */
#include "simulation/replay/ChallengeFieldUnits.h"
#include "simulation/replay/ReplaySceneDefinition.h"
#include "simulation/replay/TerrainTopMarkers.h"

#include "support/replay_scene/MemoryAssetRepository.h"

#include <gtest/gtest.h>

namespace terrain_top_markers_test {

using scenetest::BlockSpec;
using scenetest::MapBlock;
using scenetest::MemoryAssetRepository;

// A scene of the map's blocks, defined straight from the catalog.
class FieldUnitTest : public ::testing::Test {
protected:
    void SetUp() override { scenetest::MakeGrassWorld(assets_); }

    void Define(const std::vector<MapBlock>& blocks)
    {
        map_ = scenetest::MapInput(assets_.decoration->mapSize, blocks);
        scenetest::DefineFromCatalog(assets_, map_, scene_);
    }

    MemoryAssetRepository assets_;
    CGameCtnReplayMapInput map_;
    ReplaySceneDefinition scene_;
};

TEST(TerrainTopMarkersTest, TheNewestLandscapeOfAColumnAtOrAboveTheCellDecides)
{
    TerrainTopMarkers markers;
    ASSERT_TRUE(markers.BeginMap({4, 8, 4}));
    // The newest marker at or above the cell decides, and it must equal the cell's y. At y = 2 the
    // second marker decides; at y = 5 it is too low, so the first does; at y = 3 the first decides
    // as well, but 5 is not 3.
    ASSERT_TRUE(markers.AddTopMarker(1, 5, 1));
    ASSERT_TRUE(markers.AddTopMarker(1, 2, 1));
    EXPECT_TRUE(markers.Contains(1, 2, 1));
    EXPECT_TRUE(markers.Contains(1, 5, 1));
    EXPECT_FALSE(markers.Contains(1, 3, 1));
    EXPECT_FALSE(markers.Contains(1, 4, 1));
    EXPECT_FALSE(markers.Contains(1, 6, 1));
    EXPECT_FALSE(markers.Contains(2, 2, 1));
}

TEST(TerrainTopMarkersTest, AColumnCountBeyondThirtyTwoBitsIsRefusedWithoutTouchingTheMarkers)
{
    TerrainTopMarkers markers;
    ASSERT_TRUE(markers.BeginMap({2, 1, 2}));
    ASSERT_TRUE(markers.AddTopMarker(0, 3, 0));
    // 65536 * 65536 is 2^32, which would wrap to 0 columns in 32 bits. The base height below is
    // the largest signed 32-bit value, so a marker one cell above it would not fit either.
    EXPECT_FALSE(markers.BeginMap({65536, 1, 65536}));
    EXPECT_TRUE(markers.Contains(0, 3, 0));
    EXPECT_FALSE(markers.AddBaseMarkersForUnoccupiedColumns(2147483647u));
}

TEST_F(FieldUnitTest, UncoveredColumnsGetABaseMarkerAboveTheDefaultZone)
{
    Define({{"Grass", {1, 5, 2}}});
    TerrainTopMarkers markers;
    ASSERT_TRUE(markers.BuildFromSceneDefinition(scene_, map_));
    EXPECT_TRUE(markers.Contains(1, 6, 2));
    EXPECT_FALSE(markers.Contains(1, scenetest::Ground, 2));
    EXPECT_TRUE(markers.Contains(0, scenetest::Ground, 0));
    EXPECT_TRUE(markers.Contains(3, scenetest::Ground, 3));

    // Without a decoration size the build fails and keeps what it had.
    ReplaySceneDefinition bare;
    EXPECT_FALSE(markers.BuildFromSceneDefinition(bare, map_));
    EXPECT_TRUE(markers.Contains(1, 6, 2));
}

TEST_F(FieldUnitTest, PlacedBlocksTakeGroundUnitsOnlyWhenTheirGroundLayerLiesOnLandscape)
{
    BlockSpec wide{"Wide"};
    wide.size = {2, 1, 1};
    // The families differ in size so that the counts reveal the choice: 2 for ground, 3 for air.
    // The Wide at x = 2 also covers x = 3, where Grass at y = 4 lifts the marker off the ground
    // cell, so it takes air units.
    wide.groundUnits = {{0, 0, 0}, {1, 0, 0}};
    wide.airUnits = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    assets_.AddBlock(wide);
    BlockSpec airOnly{"Air"};
    airOnly.groundUnits = {};
    assets_.AddBlock(airOnly);
    // The second copy straddles a raised landscape column at x = 3.
    Define({{"Grass", {3, 4, 0}}, {"Wide", {0, scenetest::Ground, 0}}, {"Wide", {2, scenetest::Ground, 0}},
            {"Air", {0, scenetest::Ground, 2}}});
    ChallengeFieldUnits units;
    ASSERT_TRUE(units.Build(scene_, map_));
    std::vector<u32> perPlacement(4, 0);
    for (const ChallengeFieldUnit& unit : units.Units()) {
        ++perPlacement[unit.placementId.Ordinal()];
    }
    EXPECT_EQ(perPlacement, (std::vector<u32>{1, 2, 3, 1}));
    EXPECT_TRUE(units.Units().front().IsTerrainTopMarker());
    EXPECT_FALSE(units.HasTerrainModifierFor(CGameCtnReplayBlockPlacementId(1)));
}

TEST_F(FieldUnitTest, LandscapeWithoutGroundUnitsOrBelowZeroMarksNoColumn)
{
    BlockSpec bare{"BareFlat", EBlockType::Flat};
    bare.groundUnits = {};
    bare.airUnits = {};
    assets_.AddBlock(bare);
    // Read as a signed 32-bit height, 0x80000000 is -2147483648, so Grass yields a unit below zero
    // that marks nothing. BareFlat yields no unit, hence the count of 1.
    Define({{"BareFlat", {0, 3, 0}}, {"Grass", {1, 0x80000000u, 1}}});
    ChallengeFieldUnits units;
    ASSERT_TRUE(units.Build(scene_, map_));
    ASSERT_EQ(units.Count(), 1u);
    EXPECT_LT(units.Units()[0].position.y, 0);
    EXPECT_FALSE(units.Units()[0].IsTerrainTopMarker());
}

TEST_F(FieldUnitTest, ARectAsymBlockWithoutUnitsGainsOneUnitPerFamily)
{
    BlockSpec rect{"Rect", EBlockType::RectAsym};
    rect.groundUnits = {};
    rect.airUnits = {};
    assets_.AddBlock(rect);
    Define({{"Rect", {2, scenetest::Ground, 2}}});
    ChallengeFieldUnits units;
    ASSERT_TRUE(units.Build(scene_, map_));
    // Unlike BareFlat, this block does not stay empty: its block info ends up with one unit in
    // both families, and the placement uses one of them.
    EXPECT_EQ(units.Count(), 1u);
    EXPECT_EQ(assets_.Info("Rect").BlockUnitInfos(BlockMobilFamily::Ground).size(), 1u);
    EXPECT_EQ(assets_.Info("Rect").BlockUnitInfos(BlockMobilFamily::Air).size(), 1u);
}

TEST_F(FieldUnitTest, ADefinitionWithoutItsMapBlockFailsTheBuild)
{
    Define({{"Grass", {0, 1, 0}}});
    // The size matches but there are no blocks, so the Grass placement id finds nothing and the
    // build ends without units.
    const CGameCtnReplayMapInput other = scenetest::MapInput(assets_.decoration->mapSize, {});
    ChallengeFieldUnits units;
    EXPECT_FALSE(units.Build(scene_, other));
    EXPECT_EQ(units.Count(), 0u);
}

}  // namespace terrain_top_markers_test
