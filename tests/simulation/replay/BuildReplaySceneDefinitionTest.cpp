/*
 * Checks how BuildReplaySceneDefinition resolves a map against the asset repository, and which
 * reason it gives when it refuses one. The fixture's Build makes the map, runs the resolver with
 * stderr captured and returns the reason word, keeping the printed line and the detail text for
 * closer checks. It also enforces the contract shared by all failures: return value, reason and
 * printed line agree, and the scene is left empty. Tests alter the repository first and then call
 * Build, since the resolver reads it during the call.
 */
#include "simulation/replay/BuildReplaySceneDefinition.h"
#include "simulation/replay/ReplaySceneDefinition.h"

#include "support/replay_scene/MemoryAssetRepository.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace build_replay_scene_definition_test {

using scenetest::BlockSpec;
using scenetest::MapBlock;

class BuildReplaySceneDefinitionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scenetest::MakeGrassWorld(assets_);
        assets_.AddBlock({"Road"});
    }

    // Builds and returns the reason word; empty on success. The diagnostic
    // line is kept in line_.
    std::string Build(const std::vector<MapBlock>& blocks, const std::string& defaultCollection = scenetest::Collection)
    {
        // Blocks get their placement ids from their position in the list, starting at 0; the
        // expected failure lines below rely on that.
        map_ = scenetest::MapInput(assets_.decoration->mapSize, blocks, defaultCollection);
        ReplaySceneDefinitionFailure failure;
        // The capture has to wrap just this call, and it must be ended before any expectation can
        // print, or test output would mix with the diagnostic line.
        testing::internal::CaptureStderr();
        const bool built = BuildReplaySceneDefinition(map_, assets_, scene_, &failure);
        line_ = testing::internal::GetCapturedStderr();
        // Success means silence: nothing on stderr and an empty reason. A failure must supply
        // both.
        EXPECT_EQ(built, line_.empty());
        EXPECT_EQ(built, failure.reason.empty());
        if (!built) {
            // The sum is zero only if both counts are, so neither resolved nor skipped blocks may
            // survive a failed build. This matters because scene_ is reused when a test calls
            // Build more than once.
            EXPECT_EQ(scene_.BlockCount() + scene_.SkippedAuthoredBlockCount(), 0u);
            EXPECT_FALSE(scene_.Collection());
            EXPECT_FALSE(failure.detail.empty());
        }
        detail_ = failure.detail;
        return failure.reason;
    }

    scenetest::MemoryAssetRepository assets_;
    CGameCtnReplayMapInput map_;
    ReplaySceneDefinition scene_;
    std::string line_;
    std::string detail_;
};

TEST_F(BuildReplaySceneDefinitionTest, ResolvesBlocksZonesAndSkipsWhatTheCatalogDoesNotKnow)
{
    // Three map blocks give two definitions and one skip. The skip is recorded under placement id
    // 1, the position of "Unknown" in the list.
    ASSERT_EQ(Build({{"Road", {0, scenetest::Ground, 0}}, {"Unknown", {1, scenetest::Ground, 0}},
                     {"Road", {2, scenetest::Ground, 0}}}),
              "");
    EXPECT_EQ(scene_.BlockCount(), 2u);
    EXPECT_EQ(scene_.SkippedAuthoredBlockCount(), 1u);
    EXPECT_TRUE(scene_.IsAuthoredBlockSkipped(CGameCtnReplayBlockPlacementId(1)));
    ASSERT_EQ(scene_.ConstructionZones().size(), 1u);
    EXPECT_EQ(scene_.ConstructionZoneBlockInfo("Grass"), &assets_.Info("Grass"));
    // The world has a single zone, and its clip is the same block info object as the default clip,
    // not merely an equal one.
    EXPECT_EQ(scene_.ZoneClipBlockInfo("Grass"), scene_.DefaultClipBlockInfo());
    EXPECT_EQ(scene_.DefaultPylonBlockInfo(), nullptr);
    // Preparing the block info named it after the map block.
    EXPECT_EQ(assets_.Info("Road").identifier.id.Name(), "Road");
    EXPECT_TRUE(scene_.AppendAutomaticBase(map_, assets_));
    // The automatic base adds one definition, 2 + 1 = 3, however many columns it will later fill.
    EXPECT_EQ(scene_.BlockCount(), 3u);
}

TEST_F(BuildReplaySceneDefinitionTest, AMissingCatalogPrintsTheWholeLineWithDefaults)
{
    // The catalog is needed before any block can be looked at, so the line carries no block data.
    // 4294967295 is the largest 32-bit value and is printed when no placement is involved.
    assets_.withCatalog = false;
    EXPECT_EQ(Build({{"Road", {0, scenetest::Ground, 0}}}), "catalog");
    EXPECT_EQ(line_, "replay scene definition failed reason=catalog placement=4294967295 block= collection= "
                     "type=unknown variant=0 family=air\n");
}

TEST_F(BuildReplaySceneDefinitionTest, ABlockFailureNamesTheBlockAndItsEntry)
{
    // The catalog still lists "Road", but its entry points to no asset. That refuses the map,
    // whereas an identifier with no entry at all is merely skipped.
    assets_.Entry("Road").asset = {};
    EXPECT_EQ(Build({{"Grass", {0, 1, 0}}, {"Road", {1, scenetest::Ground, 3}}}), "unknown-block");
    // Grass at index 0 resolves first, so the failure is reported for placement 1, with the type
    // and collection taken from the Road's catalog entry.
    EXPECT_EQ(line_, "replay scene definition failed reason=unknown-block placement=1 block=Road "
                     "collection=Vudiriz type=classic variant=0 family=ground\n");
}

TEST_F(BuildReplaySceneDefinitionTest, EachRuleThatRefusesAMapHasItsReason)
{
    // One row per refusal: change breaks a fresh grass world, blocks and defaultCollection make
    // the map, and reason is the word expected back. Since reason comes after defaultCollection,
    // each row has to spell out the collection despite its default value.
    struct Case {
        const char* what;
        std::function<void(scenetest::MemoryAssetRepository&)> change;
        std::vector<MapBlock> blocks;
        std::string defaultCollection = scenetest::Collection;
        const char* reason;
    };
    // Removes the water but keeps the collection, which is a different refusal from having no
    // collection at all.
    const auto dry = [](scenetest::MemoryAssetRepository& assets) { assets.collection->water.reset(); };
    const std::vector<MapBlock> road = {{"Road", {0, scenetest::Ground, 0}}};
    // In the first row the only block is unknown, names no collection, and the map's default is
    // empty too, so no source is left that could supply one.
    const Case cases[] = {
        {"no collection anywhere", [](auto&) {}, {{"Unknown", {0, 2, 0}, ECardinalDir::North, true, ""}}, "",
         "terrain-markers"},
        {"collection without water", dry, road, scenetest::Collection, "zone-clips"},
        {"collection not installed", [](auto& assets) { assets.collection->name = "Other"; }, road,
         scenetest::Collection, "collection"},
        {"decoration missing", [](auto& assets) { assets.decoration.reset(); }, road, scenetest::Collection,
         "decoration-size"},
        {"default base is an old zone", [](auto& assets) { assets.collection->water->zones[0].oldZone = true; },
         road, scenetest::Collection, "construction-zones"},
        {"default pylon named by the collection only",
         [](auto& assets) { assets.collection->defaultPylonIdentifier = "GrassPylon"; }, road, scenetest::Collection,
         "default-pylon"},
        {"clip named without its descriptor path",
         [](auto& assets) { assets.collection->water->zones[0].selectedClipDescriptorPath.reset(); }, road,
         scenetest::Collection, "zone-clips"},
        {"one id unknown twice", [](auto&) {},
         {{"Unknown", {0, 2, 0}}, {"Unknown", {1, 2, 0}}}, scenetest::Collection, "block-storage"},
    };
    for (const Case& c : cases) {
        // A new repository for each row, because change alters it in place and would otherwise
        // spoil the rows after it.
        scenetest::MemoryAssetRepository assets;
        scenetest::MakeGrassWorld(assets);
        assets.AddBlock({"Road"});
        c.change(assets);
        // The row without a decoration has no map size to borrow, so a fixed 4 by 8 by 4 stands
        // in.
        map_ = scenetest::MapInput(assets.decoration ? assets.decoration->mapSize : GmNat3{4, 8, 4}, c.blocks,
                                   c.defaultCollection);
        // MapInput hands out distinct ids, so this row cannot be expressed as a plain block list
        // and the map is rebuilt here.
        if (std::string(c.what) == "one id unknown twice") {
            // Two map blocks that claim one placement id.
            std::vector<CGameCtnReplayMapInputBlock> blocks = map_.Blocks();
            // Only the id changes, from 1 to 0. Both blocks are unknown, so the resolver has to
            // record a skip for id 0 twice, and the second one is refused.
            blocks[1] = CGameCtnReplayMapInputBlock(CGameCtnReplayBlockPlacementId(0), blocks[1].Identifier(),
                                                    blocks[1].Collection(), blocks[1].Direction(),
                                                    blocks[1].Coordinate(), blocks[1].Placement());
            ASSERT_TRUE(CGameCtnReplayMapInput::Create(map_.Size(), map_.DefaultCollection(), map_.DecorationMood(),
                                                       map_.DecorationCollection(), map_.DecorationAuthor(),
                                                       std::move(blocks), &map_));
        }
        ReplaySceneDefinitionFailure failure;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(BuildReplaySceneDefinition(map_, assets, scene_, &failure)) << c.what;
        const std::string line = testing::internal::GetCapturedStderr();
        EXPECT_EQ(failure.reason, c.reason) << c.what;
        // The space after the reason makes this a whole-word match, so a longer reason that starts
        // the same way does not pass.
        EXPECT_NE(line.find(std::string("reason=") + c.reason + " "), std::string::npos) << c.what << ": " << line;
        // scene_ is shared by all rows, so this also shows that nothing is carried from one
        // refusal into the next.
        EXPECT_EQ(scene_.BlockCount(), 0u) << c.what;
    }
}

TEST_F(BuildReplaySceneDefinitionTest, TheFailureTextSaysWhetherTheCollectionOrItsWaterIsMissing)
{
    assets_.collection->water.reset();
    // The collection is found but has no water, and the detail has to say so.
    EXPECT_EQ(Build({{"Road", {0, scenetest::Ground, 0}}}), "zone-clips");
    EXPECT_NE(detail_.find("no water"), std::string::npos) << detail_;
    // Here neither the block nor the map names a collection. The water is still missing from the
    // repository, yet the absent collection is what gets reported.
    EXPECT_EQ(Build({{"Unknown", {0, scenetest::Ground, 0}, ECardinalDir::North, true, ""}}, ""), "terrain-markers");
    EXPECT_NE(detail_.find("no collection"), std::string::npos) << detail_;
}

TEST_F(BuildReplaySceneDefinitionTest, ALongDefaultCollectionNameGivesWayToTheCatalogs)
{
    const std::string long64(64, 'c');
    // A default name of 64 characters is passed over. The block names no collection either, so the
    // one from Road's catalog entry is used and the build succeeds.
    ASSERT_EQ(Build({{"Road", {0, scenetest::Ground, 0}, ECardinalDir::North, true, ""}}, long64), "");
    EXPECT_EQ(scene_.Collection()->name, scenetest::Collection);
    // 63 characters are used as they stand: no such collection is installed.
    EXPECT_EQ(Build({{"Road", {0, scenetest::Ground, 0}, ECardinalDir::North, true, ""}}, std::string(63, 'c')),
              "collection");
}

TEST_F(BuildReplaySceneDefinitionTest, AFrontierOfAnotherCollectionHasNoLandHeightAndFails)
{
    // The slope carries a land height of 2, but it belongs to "Other" while the map uses the
    // installed collection, so the build ends with "spatial-sources".
    BlockSpec slope{"Slope", EBlockType::Frontier, "Other"};
    slope.landZoneHeight = 2;
    assets_.AddBlock(slope);
    EXPECT_EQ(Build({{"Slope", {0, 1, 0}, ECardinalDir::North, true, "Other"}}), "spatial-sources");
}

TEST_F(BuildReplaySceneDefinitionTest, ABlockOfTwoCollectionsWithoutACollectionNameIsAmbiguous)
{
    // Two entries now share the identifier "Road". The block gives no collection, and the map's
    // default does not break the tie, so the build refuses instead of picking one.
    assets_.AddBlock({"Road", EBlockType::Classic, "Other"});
    EXPECT_EQ(Build({{"Road", {0, scenetest::Ground, 0}, ECardinalDir::North, true, ""}}), "ambiguous-block");
}

}  // namespace build_replay_scene_definition_test
