/*
 * Checks how the landscape under a map column decides what the scene shows there: how far up it
 * counts as fully underground, which mobils fill the four sides of a clip, and when a surface
 * replacement applies. The first tests call the column surface and the clip decision directly. The
 * others place blocks in a map, let Build derive the scene, markers, column surfaces and unit
 * sources, and then query them or write clip sides back into the scene.
 */
#include "simulation/replay/CollectionColumnSurfaces.h"
#include "simulation/replay/ReplaySceneAssetResolver.h"
#include "simulation/replay/ReplaySceneDefinition.h"
#include "simulation/replay/ReplaySceneSurfaceResolver.h"
#include "simulation/replay/ReplaySceneUnits.h"
#include "simulation/replay/TerrainTopMarkers.h"

#include "support/replay_scene/MemoryAssetRepository.h"

#include <gtest/gtest.h>

#include <cstring>

namespace scene_surface_resolution_test {

using Kind = CatalogConstructionZoneKind;
using scenetest::BlockSpec;
using scenetest::MapBlock;

TEST(CollectionColumnSurfaceTest, AFrontierIsFullUndergroundOnlyBelowItsLandZone)
{
    CollectionColumnSurface frontier;
    // A frontier at y = 10 with a land zone height of 3 is fully underground up to 10 - 3 = 7,
    // while a flat zone reaches its own y of 10. A frontier without a height has no underground
    // cell in the tested range.
    ASSERT_TRUE(frontier.Configure(0, 0, "Dirt", nullptr, Kind::Frontier, 10, 3));
    CollectionColumnSurface flat;
    ASSERT_TRUE(flat.Configure(0, 0, "Grass", nullptr, Kind::Flat, 10, std::nullopt));
    CollectionColumnSurface noHeight;
    ASSERT_TRUE(noHeight.Configure(0, 0, nullptr, nullptr, Kind::Frontier, 10, std::nullopt));
    for (s32 y = 0; y <= 12; ++y) {
        EXPECT_EQ(frontier.IsFullUnderground(y), y <= 7) << y;
        EXPECT_EQ(flat.IsFullUnderground(y), y <= 10) << y;
        EXPECT_FALSE(noHeight.IsFullUnderground(y)) << y;
    }
    // A huge height does not wrap into a small one.
    CollectionColumnSurface deep;
    // In 32 bits, 10 - 0xFFFFFFFF comes out as 11, which would put y = 5 underground.
    ASSERT_TRUE(deep.Configure(0, 0, "Dirt", nullptr, Kind::Frontier, 10, 0xFFFFFFFFu));
    EXPECT_FALSE(deep.IsFullUnderground(5));
    EXPECT_EQ(noHeight.SurfaceIdName(), nullptr);
}

TEST(CollectionColumnSurfaceTest, AClipOnTheGroundOfAFrontierAboveItsUndergroundShowsNoMobil)
{
    using D = ReplayClipConstructionDecision;
    // The other three calls each change one argument of this one: the mobil is dropped when
    // frontier, on the ground and not underground hold together.
    EXPECT_EQ(ResolveClipConstructionDecision(Kind::Frontier, true, false), D::NoMobil);
    EXPECT_EQ(ResolveClipConstructionDecision(Kind::Frontier, false, false), D::ConstructMobil);
    EXPECT_EQ(ResolveClipConstructionDecision(Kind::Frontier, true, true), D::ConstructMobil);
    EXPECT_EQ(ResolveClipConstructionDecision(Kind::Flat, true, false), D::ConstructMobil);
}

// Column surfaces and units of a scene, built as the factory does.
class SurfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scenetest::MakeGrassWorld(assets_);
        BlockSpec dirt{"Dirt", EBlockType::Flat};
        dirt.surface = "Dirt";
        assets_.AddBlock(dirt);
        assets_.AddBlock({"Road", EBlockType::Road});
        assets_.AddBlock({"Platform"});
        BlockSpec clip{"SideClip", EBlockType::Clip};
        clip.surface = "Sand";
        assets_.AddBlock(clip);
    }

    void Build(const std::vector<MapBlock>& blocks)
    {
        // The order matters: the scene is defined from the map, the markers are built from both,
        // and the unit sources take the finished markers. A failed ASSERT returns from Build but
        // not from the calling test.
        map_ = scenetest::MapInput(assets_.decoration->mapSize, blocks);
        scenetest::DefineFromCatalog(assets_, map_, scene_);
        ASSERT_TRUE(markers_.BuildFromSceneDefinition(scene_, map_));
        for (const ReplaySceneBlockDefinition& definition : scene_.Blocks()) {
            // Both dereferences need a definition that came from a map block; an automatic base
            // carries no id to look up.
            const CGameCtnReplayMapInputBlock& block = *map_.FindBlock(*definition.PlacementId());
            ASSERT_TRUE(columns_.AddBlockSurfaces(block, definition, definition.BlockInfo()));
            ASSERT_TRUE(units_.AddBlockUnitSources(block, definition, definition.BlockInfo(), &markers_));
        }
    }

    // Gives the unit info of the block a junction on that side.
    void Junction(const std::string& block, ECardinalDir side, const std::string& clip)
    {
        assets_.Info(block).FirstBlockUnitInfo(true)->SetJunction(
            side, dynamic_cast<CGameCtnBlockInfoClip*>(&assets_.Info(clip)));
    }

    scenetest::MemoryAssetRepository assets_;
    CGameCtnReplayMapInput map_;
    ReplaySceneDefinition scene_;
    TerrainTopMarkers markers_;
    CollectionColumnSurfaces columns_;
    ReplaySceneUnits units_;
};

TEST_F(SurfaceTest, TheLaterLandscapeOfAColumnReplacesTheEarlier)
{
    // The first two blocks share column (1, 1), so three blocks give two columns. Dirt at y = 5
    // wins, which makes 5 the last fully underground cell. Column (3, 3) has no landscape and
    // still reports Flat.
    Build({{"Grass", {1, 3, 1}}, {"Dirt", {1, 5, 1}}, {"Grass", {2, 1, 1}}});
    ASSERT_EQ(columns_.Columns().size(), 2u);
    EXPECT_STREQ(columns_.Find(1, 1), "Dirt");
    EXPECT_EQ(columns_.FindBlockInfo(1, 1), &assets_.Info("Dirt"));
    EXPECT_TRUE(columns_.IsFullUnderground(1, 5, 1));
    EXPECT_FALSE(columns_.IsFullUnderground(1, 6, 1));
    EXPECT_EQ(columns_.Find(3, 3), nullptr);
    EXPECT_EQ(columns_.FindZoneKind(3, 3), Kind::Flat);
}

TEST_F(SurfaceTest, ClipSidesComeFromNeighboursExceptRoadsAndTheMapEdge)
{
    // Platform north of the clip carries a junction towards it; the road
    // east of it carries one too but roads give nothing.
    Junction("Platform", ECardinalDir::South, "GrassClip");
    Junction("Road", ECardinalDir::West, "GrassClip");
    Build({{"SideClip", {0, scenetest::Ground, 1}},
           {"Platform", {0, scenetest::Ground, 2}},
           {"Road", {1, scenetest::Ground, 1}}});
    const CSceneMobil* defaultMobil = assets_.Mobil(assets_.Asset("SideClip"), true, 0);
    const CSceneMobil* grassMobil = assets_.Mobil(assets_.Asset("GrassClip"), true, 0);
    units_.ApplyClipNeighbourSourceSides(map_, ReplaySceneAssetResolver(&assets_), scene_, &columns_);
    const auto& sides = scene_.BlockAt(0)->ClipSourceMobils();
    // The north neighbour at z = 2 lends the clip of its south junction. The other sides fall back
    // to the clip's own mobil: east holds a road, west lies beyond the map edge at x = 0, and the
    // south cell is empty.
    EXPECT_EQ(sides[static_cast<u32>(ECardinalDir::North)].Get(), grassMobil);
    EXPECT_EQ(sides[static_cast<u32>(ECardinalDir::East)].Get(), defaultMobil);
    EXPECT_EQ(sides[static_cast<u32>(ECardinalDir::West)].Get(), defaultMobil);
    EXPECT_EQ(sides[static_cast<u32>(ECardinalDir::South)].Get(), defaultMobil);
}

TEST_F(SurfaceTest, AGroundClipInAFrontierColumnLosesEverySide)
{
    BlockSpec slope{"Slope", EBlockType::Frontier};
    slope.landZoneHeight = 1;
    assets_.AddBlock(slope);
    // With a land zone height of 1 at y = 1, underground ends at 0, so y = 3 lies above it. Both
    // clips share that cell and differ in the ground flag alone: the ground clip loses its mobils,
    // the other keeps them.
    Build({{"Slope", {2, 1, 2}}, {"SideClip", {2, 3, 2}}, {"SideClip", {2, 3, 2}, ECardinalDir::North, false}});
    units_.ApplyClipNeighbourSourceSides(map_, ReplaySceneAssetResolver(&assets_), scene_, &columns_);
    for (u32 side = 0; side < 4; ++side) {
        EXPECT_EQ(scene_.BlockAt(1)->ClipSourceMobils()[side].Get(), nullptr) << side;
        EXPECT_NE(scene_.BlockAt(2)->ClipSourceMobils()[side].Get(), nullptr) << side;
    }
}

TEST_F(SurfaceTest, TheReplacementRemapNeedsAPlacedGroundBlockOnAnotherSurface)
{
    CatalogCollectionDefinition collection = *assets_.collection;
    collection.surfaceReplacements = {{"Asphalt", "Grass"}};
    assets_.collection = collection;
    Build({{"Platform", {1, scenetest::Ground, 1}},
           {"Platform", {2, scenetest::Ground, 2}, ECardinalDir::North, false},
           {"Grass", {3, 1, 3}}});
    // Construction zones name the landscape under each column.
    ASSERT_TRUE(scene_.SetConstructionZones({{"Grass", assets_.Asset("Grass"), assets_.Info("Grass")}}));
    // Pairs the position of map block 0 with the Grass definition, which puts a Grass landscape
    // under the first Platform, in column (1, 1).
    ASSERT_TRUE(columns_.AddBlockSurfaces(map_.Blocks()[0], *scene_.BlockAt(2), &assets_.Info("Grass")));
    const ReplaySceneAssetResolver resolver(&assets_);
    const auto remap = [&](u32 index, bool* ok) {
        ReplaySceneSurfaceResolver surfaces{&assets_, scenetest::Collection, &scene_, &units_, &columns_,
                                            &map_.Blocks()[index], scene_.BlockAt(index), &resolver};
        return surfaces.ReplacementRemapApplies(ok);
    };
    bool ok = false;
    EXPECT_TRUE(remap(0, &ok));
    EXPECT_TRUE(ok);
    // Block 1 is a Platform not placed on the ground, and block 2 is itself landscape, so the
    // replacement applies to neither.
    EXPECT_FALSE(remap(1, &ok));
    EXPECT_FALSE(remap(2, &ok));
}

}  // namespace scene_surface_resolution_test
