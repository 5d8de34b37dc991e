/*
 * Tests how a replay scene is assembled from block definitions, skipped placement ids, zone lists
 * and a collection, and which inputs it refuses. The fixture supplies an in-memory asset
 * repository and a map with two roads; a map block and its catalog entry together give a
 * definition, which the scene then takes in. Refusals come back as results, so the tests check
 * both the result and the state left behind.
 */
#include "simulation/replay/ReplaySceneDefinition.h"

#include "support/replay_scene/MemoryAssetRepository.h"

#include <gtest/gtest.h>

namespace replay_scene_definition_test {

using scenetest::BlockSpec;
using scenetest::MemoryAssetRepository;

class ReplaySceneDefinitionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scenetest::MakeGrassWorld(assets_);
        road_ = assets_.AddBlock({"Road"});
        map_ = scenetest::MapInput({4, 8, 4}, {{"Road", {0, scenetest::Ground, 0}}, {"Road", {1, scenetest::Ground, 0}}});
    }

    ReplaySceneBlockDefinition RoadDefinition(u32 index)
    {
        const BlockInfoCatalogEntry& entry = assets_.Entry("Road");
        // Authored gives an empty result for an entry without an asset, so the dereference relies
        // on SetUp having added Road. The index must be 0 or 1, as the map holds two blocks.
        return *ReplaySceneBlockDefinition::Authored(map_.Blocks()[index], entry, scenetest::Collection,
                                                     &assets_.Info(road_));
    }

    MemoryAssetRepository assets_;
    BlockInfoAssetHandle road_;
    CGameCtnReplayMapInput map_;
    ReplaySceneDefinition scene_;
};

TEST_F(ReplaySceneDefinitionTest, SkippingAnIdTwiceOrAnIdAlreadyDefinedIsRefused)
{
    ASSERT_TRUE(scene_.Add(RoadDefinition(0)));
    // An id is either defined or skipped. Id 0 already has a block, so skipping it is refused; id
    // 1 can be skipped once, and the refused repeat leaves the count at 1.
    EXPECT_FALSE(scene_.SkipAuthoredBlock(CGameCtnReplayBlockPlacementId(0)));
    EXPECT_TRUE(scene_.SkipAuthoredBlock(CGameCtnReplayBlockPlacementId(1)));
    EXPECT_FALSE(scene_.SkipAuthoredBlock(CGameCtnReplayBlockPlacementId(1)));
    EXPECT_EQ(scene_.SkippedAuthoredBlockCount(), 1u);
    EXPECT_TRUE(scene_.IsAuthoredBlockSkipped(CGameCtnReplayBlockPlacementId(1)));
    EXPECT_EQ(scene_.BlockAt(scene_.BlockCount()), nullptr);
    EXPECT_NE(scene_.FindAuthoredBlock(CGameCtnReplayBlockPlacementId(0)), nullptr);
}

TEST_F(ReplaySceneDefinitionTest, ZoneListsRefuseSharedSourcesWhereTheyMustBeUnique)
{
    CGameCtnBlockInfo& grass = assets_.Info("Grass");
    CGameCtnBlockInfo& road = assets_.Info(road_);
    const BlockInfoAssetHandle grassAsset = assets_.Asset("Grass");
    using Zone = ReplaySceneConstructionZoneDefinition;
    struct Case {
        const char* what;
        std::vector<Zone> zones;
        bool accepted;
    };
    // The refused pairs break one rule at a time. To share just the asset, the grass asset is
    // paired with the road info; to share just the info, the road asset is paired with the grass
    // info.
    const Case cases[] = {
        {"distinct", {Zone("A", grassAsset, grass), Zone("B", road_, road)}, true},
        {"shared asset", {Zone("A", grassAsset, grass), Zone("B", grassAsset, road)}, false},
        {"shared block info", {Zone("A", grassAsset, grass), Zone("B", road_, grass)}, false},
        {"shared identifier", {Zone("A", grassAsset, grass), Zone("A", road_, road)}, false},
        {"empty identifier", {Zone("", grassAsset, grass)}, false},
    };
    for (const Case& c : cases) {
        ReplaySceneDefinition scene;
        EXPECT_EQ(scene.SetConstructionZones(c.zones), c.accepted) << c.what;
        EXPECT_EQ(scene.ConstructionZones().size(), c.accepted ? c.zones.size() : 0u) << c.what;
    }

    auto& clip = dynamic_cast<CGameCtnBlockInfoClip&>(assets_.Info("GrassClip"));
    const BlockInfoAssetHandle clipAsset = assets_.Asset("GrassClip");
    // Clip lists are looser than construction zones: two zones may share one clip asset and block
    // info, but their identifiers still have to differ.
    EXPECT_TRUE(scene_.SetZoneClips({{"A", clipAsset, clip}, {"B", clipAsset, clip}}));
    EXPECT_FALSE(scene_.SetZoneClips({{"A", clipAsset, clip}, {"A", clipAsset, clip}}));
    EXPECT_EQ(scene_.ZoneClips().size(), 2u);
    EXPECT_TRUE(scene_.SetZonePylons({}));
    EXPECT_TRUE(scene_.ZonePylons().empty());
}

TEST_F(ReplaySceneDefinitionTest, QueriesWithoutACollectionOrWaterAnswerNothing)
{
    EXPECT_EQ(scene_.DefaultZoneKind(), CatalogConstructionZoneKind::None);
    EXPECT_FALSE(scene_.DefaultBaseIdentifier());
    EXPECT_EQ(scene_.ConstructionZoneIdentifier(nullptr), nullptr);

    auto& clip = dynamic_cast<CGameCtnBlockInfoClip&>(assets_.Info("GrassClip"));
    ASSERT_TRUE(scene_.SetZoneClips({{"Grass", assets_.Asset("GrassClip"), clip}}));
    // This is a copy, so dropping its water leaves the repository's collection intact for the
    // second half of the test. The zone clips set above are still found at the end, so
    // SetCollection does not clear them.
    CatalogCollectionDefinition dry = *assets_.collection;
    dry.water.reset();
    scene_.SetCollection(dry);
    EXPECT_EQ(scene_.DefaultClipBlockInfo(), nullptr);
    scene_.SetCollection(*assets_.collection);
    EXPECT_EQ(scene_.DefaultClipBlockInfo(), &clip);
}

TEST_F(ReplaySceneDefinitionTest, ALandZoneHeightIsKeptOnlyFromTheScenesCollection)
{
    // The slope belongs to the collection Other. Both definitions below use the same placement and
    // entry; the collection name passed to Authored is what decides whether the height of 3
    // counts.
    BlockSpec slope{"Slope", EBlockType::Frontier, "Other"};
    slope.landZoneHeight = 3;
    const BlockInfoAssetHandle asset = assets_.AddBlock(slope);
    const auto other = ReplaySceneBlockDefinition::Authored(map_.Blocks()[0], assets_.Entry("Slope"),
                                                            scenetest::Collection, &assets_.Info(asset));
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->UsesCollectionLandZoneHeight());
    const auto own =
        ReplaySceneBlockDefinition::Authored(map_.Blocks()[0], assets_.Entry("Slope"), "Other", &assets_.Info(asset));
    EXPECT_TRUE(own->UsesCollectionLandZoneHeight());

    BlockInfoCatalogEntry invalid = assets_.Entry("Slope");
    invalid.asset = {};
    EXPECT_FALSE(ReplaySceneBlockDefinition::Authored(map_.Blocks()[0], invalid, "Other", nullptr));
    EXPECT_FALSE(ReplaySceneBlockDefinition::AutomaticBase(invalid, nullptr));
    EXPECT_FALSE(ReplaySceneBlockDefinition{}.IsAuthored());
}

TEST_F(ReplaySceneDefinitionTest, DefaultClipSidesNeedAMobilWithASolid)
{
    ReplaySceneBlockDefinition definition = RoadDefinition(0);
    const CMwNodRef<CSceneMobil> bare = MakeMwNod<CSceneMobil>();
    // Installing reports success even for a mobil without a solid, yet side 0 stays null, so the
    // result does not tell whether a source exists.
    EXPECT_TRUE(definition.InstallDefaultClipSourceSides(bare.Get()));
    EXPECT_EQ(definition.ClipSourceMobils()[0].Get(), nullptr);
    const CMwNodRef<CSceneMobil> solid = scenetest::SolidMobil(7);
    EXPECT_TRUE(definition.InstallDefaultClipSourceSides(solid.Get()));
    for (const auto& side : definition.ClipSourceMobils()) {
        EXPECT_EQ(side.Get(), solid.Get());
    }
}

TEST_F(ReplaySceneDefinitionTest, TheAutomaticBaseIsAppendedOnceAndOnlyOnAFlatDefault)
{
    scene_.SetCollection(*assets_.collection);
    scene_.SetDecorationSize(*assets_.decoration);
    EXPECT_TRUE(scene_.AppendAutomaticBase(map_, assets_));
    // The repeated call succeeds without adding a block, so the count stays at 1.
    EXPECT_TRUE(scene_.AppendAutomaticBase(map_, assets_));
    ASSERT_EQ(scene_.BlockCount(), 1u);
    const ReplaySceneBlockDefinition* base = scene_.AutomaticBaseBlock();
    ASSERT_NE(base, nullptr);
    // The base stands for no map block and so has no placement id; code that looks blocks up by id
    // must rule it out first.
    EXPECT_FALSE(base->PlacementId());
    EXPECT_EQ(base->Placement(), BlockPlacementState::AutomaticBase());
    EXPECT_EQ(base->BlockInfo(), &assets_.Info("Grass"));

    ReplaySceneDefinition frontier;
    CatalogCollectionDefinition collection = *assets_.collection;
    collection.defaultZoneKind = CatalogConstructionZoneKind::Frontier;
    frontier.SetCollection(collection);
    frontier.SetDecorationSize(*assets_.decoration);
    // A frontier default zone gets no base although collection and decoration size are both set.
    // The last check has neither and is refused too.
    EXPECT_FALSE(frontier.AppendAutomaticBase(map_, assets_));
    EXPECT_EQ(frontier.BlockCount(), 0u);
    EXPECT_FALSE(ReplaySceneDefinition{}.AppendAutomaticBase(map_, assets_));
}

}  // namespace replay_scene_definition_test
