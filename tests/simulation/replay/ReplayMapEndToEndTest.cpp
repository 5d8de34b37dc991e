/*
 * Runs a synthetic installed game's small circuit through the whole chain: replay bytes are parsed
 * into a map input, the map is prepared into a scene definition and a challenge, and the result is
 * loaded into a ReplayMapScene that selects a collision zone and a spawn. The game is created once
 * for the suite, while the environment and the replay are opened anew for each test. Maps are
 * prepared through ReplaySceneAssetCopies, because preparation configures block infos and the
 * repository's own must stay unchanged.
 */
#include "simulation/replay/ReplayMapScene.h"
#include "simulation/replay/ReplaySceneAssetCopies.h"

#include "engine/game/block/CGameCtnBlock.h"
#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/replay_map/CGameCtnReplayMapInput.h"
#include "engine/race/VIdavuDerorOdor.h"
#include "format/asset_repository/InstalledPackAssetRepository.h"
#include "format/replay/ReplayFile.h"
#include "format/replay/ReplayFileReader.h"
#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/replay_scene/ReplayMapPreparation.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace replay_map_end_to_end_test {

using gametest::SyntheticInstalledGame;

// The synthetic game's small circuit, from its replay to its map scene.
class ReplayMapEndToEndTest : public ::testing::Test {
protected:
    // The static pointer owns the game from release() until the delete below. Each fixture, with
    // its environment, is destroyed before the suite is torn down, so the game outlives them all.
    static void SetUpTestSuite() { game_ = SyntheticInstalledGame::Create().release(); }
    static void TearDownTestSuite()
    {
        delete game_;
        game_ = nullptr;
    }

    void SetUp() override
    {
        environment_ = game_->OpenEnvironment();
        const std::vector<u8> bytes = gametest::SyntheticReplayBytes(gametest::SmallCircuit());
        ASSERT_EQ(DodoFormat::ReadReplayBytes(bytes.data(), bytes.size(), &replay_),
                  DodoFormat::ReplayFileReadError::Success);
    }

    // The map with every block's placement changed as given.
    CGameCtnReplayMapInput Replaced(const CGameCtnReplayMapInput& map, const BlockPlacementState& placement) const
    {
        std::vector<CGameCtnReplayMapInputBlock> blocks;
        for (const CGameCtnReplayMapInputBlock& block : map.Blocks()) {
            // Id, identifier, collection, direction and coordinate are kept, so any difference
            // between the two maps' scenes comes from the placement alone.
            blocks.emplace_back(block.Id(), block.Identifier(), block.Collection(), block.Direction(),
                                block.Coordinate(), placement);
        }
        CGameCtnReplayMapInput changed;
        // EXPECT is used because ASSERT cannot appear in a function that returns a value; if
        // Create fails, the test is marked failed and goes on with whatever changed holds.
        EXPECT_TRUE(CGameCtnReplayMapInput::Create(map.Size(), map.DefaultCollection(), map.DecorationMood(),
                                                   map.DecorationCollection(), map.DecorationAuthor(),
                                                   std::move(blocks), &changed));
        return changed;
    }

    static SyntheticInstalledGame* game_;
    std::unique_ptr<DodoFormat::InstalledPackAssetRepository> environment_;
    DodoFormat::ReplayFile replay_;
};

SyntheticInstalledGame* ReplayMapEndToEndTest::game_ = nullptr;

TEST_F(ReplayMapEndToEndTest, TheSmallCircuitBecomesAChallengeAndAMapScene)
{
    const CGameCtnReplayMapInput& map = replay_.MapInput();
    // Private copies take the configuration that preparing the map writes into its block infos.
    ReplaySceneAssetCopies assets(*environment_);
    scenetest::PreparedReplayMap prepared;
    ASSERT_TRUE(scenetest::PrepareReplayMap(map, assets, prepared));

    // Six authored blocks, each one field unit; the base fills the other columns.
    const GmNat3 size = gametest::SmallCircuit().size;
    // Six authored definitions and one for the automatic base, which counts once here however many
    // columns it fills.
    EXPECT_EQ(prepared.scene.BlockCount(), 7u);
    EXPECT_EQ(prepared.report.fieldUnitCount, 6u);
    // None of the six authored blocks is landscape, so the base covers the full grid, x times z
    // columns, including those under the roads.
    EXPECT_EQ(prepared.report.automaticBaseBlockCount, size.x * size.z);
    EXPECT_EQ(prepared.report.constructedBlockCount, 6u + size.x * size.z);
    EXPECT_EQ(prepared.report.removedInitialBlockCount, 0u);
    EXPECT_TRUE(prepared.report.complete);
    for (const ReplaySceneBlockDefinition& block : prepared.scene.Blocks()) {
        EXPECT_FALSE(block.UsesReplacementMaterialRemap());
    }
    // Each road stands on the landscape of its column and suppresses it.
    EXPECT_EQ(prepared.construction.Challenge()->BlockSuppressions().size(), 6u);
    // The start line is the circuit's first block and stays at the front of the list. The
    // reference is used again at the end, so the challenge has to stay alive until then.
    const CGameCtnBlock& start = *prepared.construction.Challenge()->Blocks().front();
    EXPECT_EQ(start.BlockInfoRef()->RaceRole(), BlockRaceRole::StartLine);
    // The road and the base share this column, and the play field must answer with the road, not
    // the suppressed landscape.
    EXPECT_EQ(prepared.construction.Challenge()->GetBlockFromPlayField(start.BaseCoord()), &start);

    CHmsCollisionManager::SZone local;
    VIdavuDerorOdor race;
    ReplayMapScene scene;
    StaticSceneModelCollection models;
    // The models are collected from the prepared placements before the scene is preloaded, since a
    // record shows no placements once its scene has moved out.
    ASSERT_TRUE(environment_->CollectStaticSceneModels(environment_.get(), map,
                                                       *prepared.construction.PreparedBlockPlacements(), models));
    ASSERT_EQ(scene.PreloadChallenge(prepared.construction), ReplayMapSceneResult::Ready);
    // The landscape has no solids: the base decoration and one model per block.
    EXPECT_EQ(scene.BlockPlacements().CollisionPlacements().size(), 6u);
    // Read the count now: the collection is moved into the scene below and cannot be relied on
    // after that.
    const std::size_t modelCount = models.Models().size();
    EXPECT_GE(modelCount, 6u);
    scene.InstallModels(std::move(models));
    // Until it is activated, a scene picks the caller's zone, so this has to come before
    // SelectCollisionZone.
    scene.Activate();
    CHmsCollisionManager::SZone* selected = nullptr;
    ASSERT_EQ(scene.SelectCollisionZone(local, nullptr, race, selected), ReplayMapSceneResult::Ready);
    // An active scene answers with its own persistent zone instead of the local one passed in.
    EXPECT_EQ(selected, &scene.PersistentCollisionZoneForTesting());
    // Each model becomes a corpus in one of the two lists, so together they must add up to the
    // number collected.
    EXPECT_EQ(scene.StaticCorpuses().Count() + scene.DedicatedCollisionCorpuses().Count(), modelCount);
    EXPECT_EQ(race.Progress().requiredCheckpointCount, scene.StaticCorpuses().CheckpointCount());

    GmIso4 spawn;
    ASSERT_TRUE(scene.FirstStartLineSpawnLocation(spawn));
    const GmIso4 expected = start.SpawnLocation(0, 0);
    // Comparing bit patterns is stricter than comparing floats: 0 and -0 differ here, so the spawn
    // must be exactly the value the block computes.
    EXPECT_EQ(std::bit_cast<u32>(spawn.translation.z), std::bit_cast<u32>(expected.translation.z));
    EXPECT_EQ(std::bit_cast<u32>(spawn.translation.y), std::bit_cast<u32>(expected.translation.y));
}

// Building one map configures the block infos it takes; on private copies
// that never reaches another map of the same repository.
TEST_F(ReplayMapEndToEndTest, MapsBuiltInEitherOrderGiveTheSameScenes)
{
    const CGameCtnReplayMapInput& circuit = replay_.MapInput();
    // The same blocks, each placed with a custom size: no race roles then.
    const CGameCtnReplayMapInput customized = Replaced(
        circuit, BlockPlacementState::Create(0, std::nullopt, BlockMobilFamily::Ground, true, true,
                                             BlockPlacementSource::Secondary));
    // The start line is the first block of both maps, so one accessor serves for both.
    const auto startRole = [](const scenetest::PreparedReplayMap& prepared) {
        return prepared.construction.Challenge()->Blocks().front()->BlockInfoRef()->RaceRole();
    };
    // Each map gets copies of its own, and they are destroyed when the lambda returns. The roles
    // are read later through the challenge, so the block infos it refers to must outlive the
    // copies object. A failed ASSERT leaves only the lambda.
    const auto build = [&](const CGameCtnReplayMapInput& map, scenetest::PreparedReplayMap& prepared) {
        ReplaySceneAssetCopies assets(*environment_);
        ASSERT_TRUE(scenetest::PrepareReplayMap(map, assets, prepared));
    };

    // Finds the repository's own start block info, the object both maps would end up configuring
    // if they did not work on copies.
    const BlockInfoCatalogEntry* entry =
        environment_->Catalog()->FindForIdentifierAndCollection(gametest::StartBlock, gametest::EnvironmentName);
    const CGameCtnBlockInfo* shared = environment_->BlockInfo(entry->asset);
    ASSERT_NE(shared, nullptr);
    // The snapshot holds values, with the name copied into a string. A pointer into the live
    // object would compare equal to itself even after a change.
    const auto sharedState = [shared] {
        return std::make_tuple(std::string(shared->identifier.id.Name()), shared->Type(), shared->UsesCustomSize(),
                               shared->DefaultPlacementSource(), shared->RaceRole());
    };
    const auto before = sharedState();

    // Two pairs in opposite order: circuit then customized, and customized then circuit. A setting
    // that leaked from one map into the next would show in the second member of a pair.
    scenetest::PreparedReplayMap circuitFirst;
    scenetest::PreparedReplayMap customizedSecond;
    build(circuit, circuitFirst);
    build(customized, customizedSecond);
    scenetest::PreparedReplayMap customizedFirst;
    scenetest::PreparedReplayMap circuitSecond;
    build(customized, customizedFirst);
    build(circuit, circuitSecond);

    // The circuit's start line keeps its role whether it is built before or after the customized
    // map, and the customized one has none either way.
    EXPECT_EQ(startRole(circuitFirst), BlockRaceRole::StartLine);
    EXPECT_EQ(startRole(circuitSecond), BlockRaceRole::StartLine);
    EXPECT_EQ(startRole(customizedFirst), BlockRaceRole::None);
    EXPECT_EQ(startRole(customizedSecond), BlockRaceRole::None);
    EXPECT_EQ(circuitFirst.construction.PreparedBlockPlacements()->CollisionPlacements().size(),
              circuitSecond.construction.PreparedBlockPlacements()->CollisionPlacements().size());
    // With no role there is no start line, so the customized map also yields no spawn.
    EXPECT_TRUE(circuitFirst.construction.PreparedBlockPlacements()->FirstSurvivingStartLineSpawn());
    EXPECT_FALSE(customizedFirst.construction.PreparedBlockPlacements()->FirstSurvivingStartLineSpawn());

    // The shared block info is as the pack loaded it.
    EXPECT_EQ(sharedState(), before);
}

}  // namespace replay_map_end_to_end_test
