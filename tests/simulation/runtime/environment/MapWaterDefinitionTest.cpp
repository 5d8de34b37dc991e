/*
 * Checks how water is derived for a replay, either from a plain map input or from a challenge with
 * its collection and decoration. MapInput builds the first kind of source. WaterCollection,
 * Decoration and the ZoneWater fixture build the second. Each test hands an optional to a builder,
 * checks the result code, then reads the grid, where a cell at x and z sits at index z * width +
 * x. Success with an empty optional means a dry map, so the code and the optional have to be
 * checked together.
 */
#include "simulation/runtime/environment/MapWaterDefinition.h"

#include "engine/game/challenge/CGameCtnChallenge.h"
#include "engine/game/collection/CGameCtnCollection.h"
#include "engine/game/collection/CGameCtnDecoration.h"
#include "engine/game/collection/CGameCtnZoneFlat.h"
#include "engine/game/replay_map/CGameCtnReplayMapInput.h"
#include "engine/resources/catalog/CatalogCollectionDefinition.h"
#include "engine/resources/catalog/CatalogDecorationSizeDefinition.h"
#include "engine/static_scene/ReplaySceneBlockPlacements.h"
#include "engine/static_scene/StaticSceneModelCollection.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace map_water_definition_test {

using Result = ReplayWaterBuildResult;

// Holds just what differs between the blocks of a test. MapInput supplies the id, collection,
// direction and placement state.
struct PlacedBlock {
    const char* name;
    GmNat3 coordinate;
};

// Blocks get ids 0, 1, 2 and so on in list order, all face North and share the map's collection. A
// refused Create is recorded as a test failure but does not stop the test, which then goes on with
// whatever map holds.
CGameCtnReplayMapInput MapInput(const GmNat3& size, const char* collection, const std::vector<PlacedBlock>& blocks)
{
    std::vector<CGameCtnReplayMapInputBlock> placed;
    u32 ordinal = 0;
    for (const PlacedBlock& block : blocks) {
        placed.emplace_back(CGameCtnReplayBlockPlacementId(ordinal++), CGameCtnReplayMapIdentifier(block.name),
                            CGameCtnReplayMapIdentifier(collection), ECardinalDir::North, block.coordinate,
                            BlockPlacementState::AutomaticBase());
    }
    CGameCtnReplayMapInput map;
    EXPECT_TRUE(CGameCtnReplayMapInput::Create(size, CGameCtnReplayMapIdentifier(collection),
                                               CGameCtnReplayMapIdentifier(""), CGameCtnReplayMapIdentifier(""),
                                               CGameCtnReplayMapIdentifier(""), std::move(placed), &map));
    return map;
}

// Returns a copy, so the cells can be compared with a plain vector or indexed directly. A
// reference into a temporary definition would dangle.
std::vector<WaterOccupancy> WetCells(const ReplayWaterDefinition& water)
{
    return water.OccupancyGrid().cells;
}

// The 8 x 20 x 7 map gives an 8 x 7 grid, since the height of 20 plays no part in it. The road at
// {1, 1, 1} must leave its cell dry, so the block's name decides and not its mere presence.
TEST(MapWaterFromMapInput, OnePoolWetsExactlyItsGroundCell)
{
    const CGameCtnReplayMapInput map =
        MapInput({8, 20, 7}, "Vudiriz", {{"VudirizRoadStraight", {1, 1, 1}}, {"VudirizPool", {3, 1, 5}}});
    std::optional<ReplayWaterDefinition> water;
    ASSERT_EQ(BuildReplayWaterDefinition(map, &water), Result::Success);
    ASSERT_TRUE(water.has_value());
    const WaterOccupancyGrid& grid = water->OccupancyGrid();
    EXPECT_EQ(grid.cellSize.x, 32.0f);
    EXPECT_EQ(grid.cellSize.y, 32.0f);
    EXPECT_EQ(grid.dimensions.x, 8u);
    EXPECT_EQ(grid.dimensions.y, 7u);
    EXPECT_EQ(grid.outside, WaterOccupancy::Dry);
    EXPECT_EQ(water->SurfaceHeight(), 8.0f);
    EXPECT_EQ(water->SecondaryCullHeight(), -992.0f);
    // The pool at x 3, z 5 belongs at index 5 * 8 + 3 = 43. Comparing the whole vector also proves
    // that the other 55 cells stayed dry.
    std::vector<WaterOccupancy> expected(8 * 7, WaterOccupancy::Dry);
    expected[5 * 8 + 3] = WaterOccupancy::Water;
    EXPECT_EQ(WetCells(*water), expected);
    // Plane indices count from 1, because 0 marks a dry cell. The single plane of this grid is
    // therefore index 1.
    EXPECT_EQ(grid.planeIndices[5 * 8 + 3], 1);
}

TEST(MapWaterFromMapInput, AMapWithoutWaterBlocksIsDry)
{
    const CGameCtnReplayMapInput map = MapInput({8, 20, 7}, "Vudiriz", {{"VudirizRoadStraight", {1, 1, 1}}});
    // The output starts out holding a wet one-cell grid, so the test shows that a dry map clears
    // an old value instead of leaving it behind.
    std::optional<ReplayWaterDefinition> water = ReplayWaterDefinition::Create({1, 1}, {}, {1, 1},
                                                                               WaterOccupancy::Water, 0, 0);
    EXPECT_EQ(BuildReplayWaterDefinition(map, &water), Result::Success);
    EXPECT_FALSE(water.has_value());
}

// Here the rule is turned round: cells start wet and a dirt block dries the one it stands on.
// Without blocks all 4 * 3 = 12 cells are water, and so is the outside.
TEST(MapWaterFromMapInput, CoastIsWetEverywhereButUnderItsDirt)
{
    std::optional<ReplayWaterDefinition> water;
    ASSERT_EQ(BuildReplayWaterDefinition(MapInput({4, 10, 3}, "Coast", {}), &water), Result::Success);
    ASSERT_TRUE(water.has_value());
    EXPECT_EQ(water->OccupancyGrid().cellSize.x, 16.0f);
    EXPECT_EQ(water->OccupancyGrid().outside, WaterOccupancy::Water);
    EXPECT_EQ(water->SurfaceHeight(), 17.0f);
    EXPECT_EQ(water->SecondaryCullHeight(), 12.0f);
    EXPECT_EQ(WetCells(*water), std::vector<WaterOccupancy>(12, WaterOccupancy::Water));

    // The optional still holds the fully wet grid of the first build, so this also shows that a
    // later build replaces it. The dirt at x 2, z 1 dries index 1 * 4 + 2 = 6.
    ASSERT_EQ(BuildReplayWaterDefinition(MapInput({4, 10, 3}, "Coast", {{"CoastDirt", {2, 0, 1}}}), &water),
              Result::Success);
    ASSERT_TRUE(water.has_value());
    EXPECT_EQ(WetCells(*water)[1 * 4 + 2], WaterOccupancy::Dry);
    // Occupancy and plane index must change together: a dried cell goes back to index 0 and points
    // at no plane.
    EXPECT_EQ(water->OccupancyGrid().planeIndices[1 * 4 + 2], 0);
}

// Each call has one thing wrong: no output, a zero width, or a block just outside the map. The
// optional is empty from the start, so the checks show that a failing call puts no half-built grid
// into it.
TEST(MapWaterFromMapInput, FailuresLeaveTheOutputEmpty)
{
    std::optional<ReplayWaterDefinition> water;
    EXPECT_EQ(BuildReplayWaterDefinition(MapInput({8, 20, 7}, "Vudiriz", {}), nullptr), Result::NoOutput);
    EXPECT_EQ(BuildReplayWaterDefinition(MapInput({0, 40, 32}, "Vudiriz", {}), &water), Result::InvalidMapSize);
    // Columns run from 0 to 7 on a map 8 wide, so x = 8 is the first one outside.
    EXPECT_EQ(BuildReplayWaterDefinition(MapInput({8, 20, 7}, "Vudiriz", {{"VudirizWater", {8, 1, 0}}}), &water),
              Result::CellUnavailable);
    EXPECT_FALSE(water.has_value());
    // The drying path checks its bounds as well: with a depth of 3, z = 3 is one past the last
    // row.
    EXPECT_EQ(BuildReplayWaterDefinition(MapInput({4, 10, 3}, "Coast", {{"CoastDirtCliff", {0, 0, 3}}}), &water),
              Result::CellUnavailable);
    EXPECT_FALSE(water.has_value());
}

// The inner water definition must be created before its flag is set, because a default collection
// has no water. The flag decides which of the two challenge builders does the work.
CatalogCollectionDefinition WaterCollection(bool geometryPlanes)
{
    CatalogCollectionDefinition collection;
    collection.water = CatalogCollectionWaterDefinition{};
    collection.water->geometryWaterPlanes = geometryPlanes;
    return collection;
}

// Takes the size apart from the challenge, so a test can make the two disagree.
CatalogDecorationSizeDefinition Decoration(const GmNat3& size, u32 defaultZoneHeight)
{
    CatalogDecorationSizeDefinition decoration;
    decoration.mapSize = size;
    decoration.defaultZoneHeight = defaultZoneHeight;
    return decoration;
}

// Both challenge builders refuse bad input before they produce water. Each call below spoils one
// value and keeps the rest usable, so the result code points at that value.
TEST(MapWaterFromChallenge, ChecksTheMapTheDecorationAndTheCollectionFirst)
{
    CGameCtnChallenge challenge;
    challenge.SetMapSize({0, 40, 32});
    const ReplaySceneBlockPlacements placements;
    const StaticSceneModelCollection models;
    std::optional<ReplayWaterDefinition> water;
    // The decoration repeats the zero width, so a mismatch between map and decoration cannot be
    // what fails here.
    EXPECT_EQ(BuildReplayWaterDefinition(challenge, WaterCollection(false), Decoration({0, 40, 32}, 0), &water),
              Result::InvalidMapSize);
    EXPECT_EQ(BuildReplayGeometryWaterDefinition(challenge, WaterCollection(true), Decoration({0, 40, 32}, 0),
                                                 placements, models, &water),
              Result::InvalidMapSize);

    challenge.SetMapSize({4, 10, 4});
    // A collection without a water definition is no error. It simply yields no water.
    EXPECT_EQ(BuildReplayWaterDefinition(challenge, CatalogCollectionDefinition{}, Decoration({4, 10, 4}, 0), &water),
              Result::Success);
    EXPECT_FALSE(water.has_value());
    // The surface height is counted from defaultZoneHeight + 1, and 0xFFFFFFFF + 1 wraps to 0 in
    // 32 bits. The builder must refuse this height rather than place the water at the bottom.
    EXPECT_EQ(BuildReplayWaterDefinition(challenge, WaterCollection(false), Decoration({4, 10, 4}, 0xFFFFFFFFu),
                                         &water),
              Result::InvalidCollectionWater);
    // A depth of 5 against the challenge's 4: the decoration has to describe the same map.
    EXPECT_EQ(BuildReplayWaterDefinition(challenge, WaterCollection(false), Decoration({4, 10, 5}, 0), &water),
              Result::InvalidCollectionWater);
    // Heights are counted in squares, so a square height of zero gives no usable surface.
    CatalogCollectionDefinition flat = WaterCollection(false);
    flat.squareHeight = 0.0f;
    EXPECT_EQ(BuildReplayWaterDefinition(challenge, flat, Decoration({4, 10, 4}, 0), &water),
              Result::InvalidCollectionWater);
    EXPECT_EQ(BuildReplayGeometryWaterDefinition(challenge, WaterCollection(true), Decoration({4, 10, 4}, 0xFFFFFFFFu),
                                                 placements, models, &water),
              Result::InvalidCollectionWater);
}

// The flag makes the builders exclusive: whichever one is not responsible returns Success with no
// water. A caller can run both without getting water twice.
TEST(MapWaterFromChallenge, GeometryPlanesLeaveTheDecisionToTheGeometryBuilder)
{
    CGameCtnChallenge challenge;
    challenge.SetMapSize({4, 10, 4});
    const ReplaySceneBlockPlacements placements;
    const StaticSceneModelCollection models;
    std::optional<ReplayWaterDefinition> water;
    EXPECT_EQ(BuildReplayWaterDefinition(challenge, WaterCollection(true), Decoration({4, 10, 4}, 0), &water),
              Result::Success);
    EXPECT_FALSE(water.has_value());
    // Without geometry planes the geometry builder has nothing to say.
    EXPECT_EQ(BuildReplayGeometryWaterDefinition(challenge, WaterCollection(false), Decoration({4, 10, 4}, 0),
                                                 placements, models, &water),
              Result::Success);
    EXPECT_FALSE(water.has_value());
}

// A 4 x 8 x 4 map without blocks, dry grass everywhere but where a cell is
// given to the lake zone.
class ZoneWater : public ::testing::Test {
protected:
    // FastInitChallengeData receives the collection and the decoration, so the zones, the default
    // zone and the size are set up before that call. Only the lake has water, and the default zone
    // is grass, which leaves the whole map dry until a test changes a cell.
    void SetUp() override
    {
        grass_->zoneId.SetLocalName("Grass");
        lake_->zoneId.SetLocalName("Lake");
        lake_->hasWater = true;
        collection_->AddZone(grass_.Get());
        collection_->AddZone(lake_.Get());
        collection_->SetDefaultZone(grass_.Get());
        decoration_->Size() = {4, 8, 4, 1};
        challenge_->FastInitChallengeData(collection_.Get(), decoration_.Get());
        water_.water = CatalogCollectionWaterDefinition{};
        water_.water->surfaceOffset = 2.0f;
    }

    // The test framework builds a new fixture for each test, so a zone changed in one test does
    // not carry over to the next.
    CMwNodRef<CGameCtnZoneFlat> grass_ = MakeMwNod<CGameCtnZoneFlat>();
    CMwNodRef<CGameCtnZoneFlat> lake_ = MakeMwNod<CGameCtnZoneFlat>();
    CMwNodRef<CGameCtnCollection> collection_ = MakeMwNod<CGameCtnCollection>();
    CMwNodRef<CGameCtnDecoration> decoration_ = MakeMwNod<CGameCtnDecoration>();
    CMwNodRef<CGameCtnChallenge> challenge_ = MakeMwNod<CGameCtnChallenge>();
    // The catalog side of the collection, passed to the builder beside the challenge. It carries
    // the offsets, while collection_ carries the zones.
    CatalogCollectionDefinition water_;
};

TEST_F(ZoneWater, EachGroundCellTakesItsZonesWater)
{
    // One ground cell becomes lake: x 2, z 1, which is index 1 * 4 + 2 = 6.
    challenge_->SetZoneId({2, 0, 1}, lake_->zoneId);
    std::optional<ReplayWaterDefinition> water;
    ASSERT_EQ(BuildReplayWaterDefinition(*challenge_, water_, Decoration({4, 8, 4}, 1), &water), Result::Success);
    ASSERT_TRUE(water.has_value());
    std::vector<WaterOccupancy> expected(16, WaterOccupancy::Dry);
    expected[1 * 4 + 2] = WaterOccupancy::Water;
    EXPECT_EQ(WetCells(*water), expected);
    // The outside is wet although the default zone is dry, so it is not taken from the grass zone.
    EXPECT_EQ(water->OccupancyGrid().outside, WaterOccupancy::Water);
    EXPECT_EQ(water->OccupancyGrid().cellSize.x, 32.0f);
    // (1 + 1) squares of 8 m, then the collection's offsets.
    EXPECT_EQ(water->SurfaceHeight(), 18.0f);
    // The cull height starts from the same 16 m as the surface, with its own default offset: 16 -
    // 1000 = -984.
    EXPECT_EQ(water->SecondaryCullHeight(), -984.0f);
}

// Same setup without the lake cell. A wet outside alone does not produce a definition; at least
// one cell of the map must be wet.
TEST_F(ZoneWater, AMapWithoutAWetZoneHasNoWaterEvenWhenTheOutsideIsWet)
{
    std::optional<ReplayWaterDefinition> water;
    ASSERT_EQ(BuildReplayWaterDefinition(*challenge_, water_, Decoration({4, 8, 4}, 1), &water), Result::Success);
    EXPECT_FALSE(water.has_value());
}

}  // namespace map_water_definition_test
