/*
 * Turns a list of placed blocks into the host-side scene that GPU kernel tests read. Data moves
 * one way: the game opens an environment, the map is built in it, the placements come from the
 * map, the models are collected from the placements, and the models are flattened into one scene.
 */
#pragma once

#include "engine/game/challenge/CGameCtnChallenge.h"
#include "engine/game/replay_map/CGameCtnReplayMapInput.h"
#include "engine/static_scene/ReplaySceneBlockPlacements.h"
#include "engine/static_scene/StaticSceneModelCollection.h"
#include "format/asset_repository/InstalledPackAssetRepository.h"
#include "simulation/gpu_layouts/BuildCudaHostScene.h"
#include "support/installed_game/SyntheticInstalledGame.h"

#include <optional>
#include <vector>

namespace gpu_kernels_test {

// A synthetic map's static scene, flattened as the GPU scene holds it;
// nothing when the flattening fails.
inline std::optional<vantorel::simulation::CudaHostScene> SyntheticCudaScene(const gametest::SyntheticInstalledGame& game,
                                                              const std::vector<gametest::PlacedBlock>& blocks)
{
    using namespace vantorel::simulation;
    const auto environment = game.OpenEnvironment();
    const CMwNodRef<CGameCtnChallenge> map = gametest::BuildSyntheticMap(*environment, blocks);
    ReplaySceneBlockPlacements placements;
    placements.PopulateFromChallenge(*map);
    StaticSceneModelCollection models;
    environment->CollectStaticSceneModels(environment.get(), CGameCtnReplayMapInput(), placements, models);
    // The scene leaves this function only after a Success result, so a caller that checks the
    // optional never reads a half-built one.
    CudaHostScene scene;
    if (BuildCudaHostScene(models, &scene) != CudaSceneBuildResult::Success) {
        return std::nullopt;
    }
    return scene;
}

}  // namespace gpu_kernels_test
