/*
 * Measures two steps that bring a static scene into GPU form: flattening the collected models into
 * a CudaHostScene, and packing that scene into one byte image. PlacedBlockModels supplies the
 * input for both by building a synthetic map and collecting the models of its blocks, outside the
 * timed loops. The packing benchmark builds its scene once beforehand, so its time does not
 * include the flattening.
 */
#include "engine/game/challenge/CGameCtnChallenge.h"
#include "engine/game/replay_map/CGameCtnReplayMapInput.h"
#include "engine/static_scene/ReplaySceneBlockPlacements.h"
#include "engine/static_scene/StaticSceneModelCollection.h"
#include "format/asset_repository/InstalledPackAssetRepository.h"
#include "simulation/gpu_layouts/BuildCudaHostScene.h"
#include "simulation/gpu_layouts/CudaPackedScene.h"
#include "support/installed_game/SyntheticInstalledGame.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace vantorel::simulation;

// The static models of a map of placed road blocks.
StaticSceneModelCollection PlacedBlockModels(u32 blockCount)
{
    const auto game = gametest::SyntheticInstalledGame::Create();
    const auto environment = game->OpenEnvironment();
    std::vector<gametest::PlacedBlock> blocks;
    for (u32 i = 0; i < blockCount; ++i) {
        const char* name = i == 0 ? gametest::StartBlock : gametest::RoadBlock;
        // Fills layers of 40 by 40 squares, so no two blocks share a place: block 41 goes to (1,
        // 1, 1) and block 1600 opens the next layer at (0, 2, 0). The 1000 blocks used below fill
        // 25 rows of the first layer.
        blocks.push_back({name, {i % 40, 1 + i / 1600, (i / 40) % 40}});
    }
    const CMwNodRef<CGameCtnChallenge> map = gametest::BuildSyntheticMap(*environment, blocks);
    ReplaySceneBlockPlacements placements;
    placements.PopulateFromChallenge(*map);
    StaticSceneModelCollection models;
    environment->CollectStaticSceneModels(environment.get(), CGameCtnReplayMapInput(), placements, models);
    return models;
}

void FlattenGpuScene(benchmark::State& state)
{
    const StaticSceneModelCollection models = PlacedBlockModels(static_cast<u32>(state.range(0)));
    CudaHostScene scene;
    for (auto _ : state) {
        if (BuildCudaHostScene(models, &scene) != CudaSceneBuildResult::Success) {
            state.SkipWithError("the GPU scene did not build");
            // SkipWithError does not leave the loop by itself, so the break is required.
            break;
        }
        benchmark::DoNotOptimize(scene.deterministicHash);
    }
    state.counters["surfaces"] = static_cast<double>(scene.surfaces.size());
    state.counters["cells"] = static_cast<double>(scene.accelerationCells.size());
}
BENCHMARK(FlattenGpuScene)->Arg(1000)->Unit(benchmark::kMillisecond);

// Packing checks the scene first, hash included, then copies it.
void PackGpuScene(benchmark::State& state)
{
    const StaticSceneModelCollection models = PlacedBlockModels(static_cast<u32>(state.range(0)));
    CudaHostScene scene;
    if (BuildCudaHostScene(models, &scene) != CudaSceneBuildResult::Success) {
        state.SkipWithError("the GPU scene did not build");
        return;
    }
    // Kept outside the loop so that its memory can be reused between iterations and its size read
    // afterwards.
    std::vector<u8> image;
    for (auto _ : state) {
        if (!PackCudaScene(scene, &image)) {
            state.SkipWithError("the GPU scene did not pack");
            break;
        }
        benchmark::DoNotOptimize(image.data());
    }
    state.counters["image_bytes"] = static_cast<double>(image.size());
    // Counts the bytes of the image produced, not those of the scene read.
    state.SetBytesProcessed(static_cast<s64>(state.iterations() * image.size()));
}
BENCHMARK(PackGpuScene)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
