/*
 * Runs the challenge map preload against a synthetic installed game and checks what it leaves
 * behind. A synthetic map becomes replay bytes, is decoded again, and its map input goes into
 * Preload with the environment repository and a session. On success the session holds the static
 * collision triangles, while the preload object itself holds the optional water definition.
 */
#include "validation/planning/CGameCtnReplayChallengeMapPreload.h"

#include "format/asset_repository/InstalledPackAssetRepository.h"
#include "format/replay/ReplayFile.h"
#include "format/replay/ReplayFileReader.h"
#include "simulation/runtime/environment/ReplayWaterDefinition.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"

#include "support/installed_game/SyntheticInstalledGame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace c_game_ctn_replay_challenge_map_preload_test {

using vantorel::detail::CGameCtnReplayChallengeMapPreload;
using vantorel::detail::ReplayChallengePreloadResult;

// Goes through the replay reader, so tests get the map input as decoding gives it. EXPECT_EQ
// records a failed read without stopping the test.
DodoFormat::ReplayFile Decoded(const gametest::SyntheticMap& map)
{
    const std::vector<u8> bytes = gametest::SyntheticReplayBytes(map);
    DodoFormat::ReplayFile replay;
    EXPECT_EQ(DodoFormat::ReadReplayBytes(bytes.data(), bytes.size(), &replay),
              DodoFormat::ReplayFileReadError::Success);
    return replay;
}

class ReplayChallengeMapPreloadTest : public ::testing::Test {
protected:
    // Must stay declared before environment_, which is opened from it: members are initialised in
    // this order and destroyed in reverse.
    std::unique_ptr<gametest::SyntheticInstalledGame> game_ = gametest::SyntheticInstalledGame::Create();
    std::unique_ptr<DodoFormat::InstalledPackAssetRepository> environment_ = game_->OpenEnvironment();
    ReplaySimulationSession session_{vantorel::SimulationBackend::Reference};
};

TEST_F(ReplayChallengeMapPreloadTest, InstallsTheMapsStaticSceneIntoTheSession)
{
    const DodoFormat::ReplayFile replay = Decoded(gametest::SmallCircuit());
    CGameCtnReplayChallengeMapPreload preload;
    ASSERT_EQ(preload.Preload(replay.MapInput(), *environment_, session_), ReplayChallengePreloadResult::Success);
    const ReplaySimulationSession::StaticCollisionTriangleList triangles = session_.StaticCollisionTriangles();
    ASSERT_NE(triangles, nullptr);
    EXPECT_FALSE(triangles->empty());
    // Only the pools' zone is wet, and this map has none.
    EXPECT_FALSE(preload.WaterDefinition().has_value());
    // The session can now be cloned without reading any asset again.
    EXPECT_NE(session_.ClonePrepared(), nullptr);
}

TEST_F(ReplayChallengeMapPreloadTest, ThePoolWetsItsOwnCellAlone)
{
    const gametest::SyntheticMap map = gametest::PoolCircuit();
    const DodoFormat::ReplayFile replay = Decoded(map);
    CGameCtnReplayChallengeMapPreload preload;
    ASSERT_EQ(preload.Preload(replay.MapInput(), *environment_, session_), ReplayChallengePreloadResult::Success);
    ASSERT_TRUE(preload.WaterDefinition().has_value());
    const ReplayWaterDefinition& water = *preload.WaterDefinition();
    EXPECT_EQ(water.SurfaceHeight(), gametest::GroundLayer * gametest::LayerHeight + gametest::PoolWaterDepth);
    const WaterOccupancyGrid& grid = water.OccupancyGrid();
    ASSERT_EQ(grid.dimensions.x, map.size.x);
    ASSERT_EQ(grid.dimensions.y, map.size.z);
    // Cells run along x first, so cell (x, z) sits at z * size.x + x. The wet cell is (3, 3),
    // which would be index 27 in a map 8 cells wide. Comparing the whole vector also shows that
    // its neighbours stay dry.
    std::vector<WaterOccupancy> expected(std::size_t{map.size.x} * map.size.z, WaterOccupancy::Dry);
    expected[3 * map.size.x + 3] = WaterOccupancy::Water;
    EXPECT_EQ(grid.cells, expected);
}

TEST_F(ReplayChallengeMapPreloadTest, LeavesTheSharedRepositoryAsItWasForTheNextMap)
{
    const DodoFormat::ReplayFile replay = Decoded(gametest::SmallCircuit());
    std::vector<ReplaySimulationSession::StaticCollisionTriangleList> scenes;
    for (int pass = 0; pass < 2; ++pass) {
        // With a new session and preload in each pass, the passes share just the repository and
        // the constant replay, so differing scenes would point to state left by the first load.
        ReplaySimulationSession session(vantorel::SimulationBackend::Reference);
        CGameCtnReplayChallengeMapPreload preload;
        ASSERT_EQ(preload.Preload(replay.MapInput(), *environment_, session), ReplayChallengePreloadResult::Success);
        scenes.push_back(session.StaticCollisionTriangles());
    }
    // The sizes must match first, because the memcmp length comes from the first scene alone. A
    // difference in a single bit fails the comparison.
    ASSERT_EQ(scenes[0]->size(), scenes[1]->size());
    EXPECT_EQ(std::memcmp(scenes[0]->data(), scenes[1]->data(), scenes[0]->size() * sizeof(scenes[0]->front())), 0);
}

TEST_F(ReplayChallengeMapPreloadTest, AMapOfAnUnknownCollectionHasNoSceneDefinition)
{
    CGameCtnReplayMapInput mapInput;
    // Creation has to succeed here: an unknown collection name is accepted in the input and
    // refused later, by Preload.
    ASSERT_TRUE(CGameCtnReplayMapInput::Create({8, 16, 8}, CGameCtnReplayMapIdentifier("Nowhere"), {},
                                               CGameCtnReplayMapIdentifier("Nowhere"), {}, {}, &mapInput));
    CGameCtnReplayChallengeMapPreload preload;
    EXPECT_EQ(preload.Preload(mapInput, *environment_, session_), ReplayChallengePreloadResult::SceneDefinitionFailed);
    // A failed preload leaves the session with no triangle list at all, not with an empty one.
    EXPECT_EQ(session_.StaticCollisionTriangles(), nullptr);
}

}  // namespace c_game_ctn_replay_challenge_map_preload_test
