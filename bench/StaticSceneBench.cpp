/*
 * Times the collection of static scene models for a synthetic map. The game, its environment
 * repository, the map and the block placements are prepared once before the loop, so only
 * CollectStaticSceneModels is repeated. The number of models is reported beside the time.
 */
#include "engine/game/challenge/CGameCtnChallenge.h"
#include "engine/game/replay_map/CGameCtnReplayMapInput.h"
#include "engine/static_scene/ReplaySceneBlockPlacements.h"
#include "engine/static_scene/StaticSceneModelCollection.h"
#include "format/asset_repository/InstalledPackAssetRepository.h"
#include "support/installed_game/SyntheticInstalledGame.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// The static scene of a map of placed road blocks: reading the solids the
// map needs out of the environment pack, building the loaded assets and
// every block's model.
void BuildStaticSceneOfPlacedBlocks(benchmark::State& state)
{
    const std::unique_ptr<gametest::SyntheticInstalledGame> game = gametest::SyntheticInstalledGame::Create();
    const std::unique_ptr<DodoFormat::InstalledPackAssetRepository> environment = game->OpenEnvironment();
    const u32 blockCount = static_cast<u32>(state.range(0));
    std::vector<gametest::PlacedBlock> blocks;
    for (u32 i = 0; i < blockCount; ++i) {
        const char* name = i == 0 ? gametest::StartBlock : gametest::RoadBlock;
        // Blocks fill rows of 40, then layers of 40 by 40, so no two share a cell: i = 41 lands at
        // {1, 1, 1}, i = 999 at {39, 1, 24}, and i = 1600 would open the next layer at {0, 2, 0}.
        blocks.push_back({name, {i % 40, 1 + i / 1600, (i / 40) % 40}});
    }
    const CMwNodRef<CGameCtnChallenge> map = gametest::BuildSyntheticMap(*environment, blocks);
    ReplaySceneBlockPlacements placements;
    placements.PopulateFromChallenge(*map);
    const CGameCtnReplayMapInput mapInput;
    // Declared outside the loop because the counter reads it after the last iteration.
    StaticSceneModelCollection models;
    for (auto _ : state) {
        if (!environment->CollectStaticSceneModels(environment.get(), mapInput, placements, models)) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError("the static scene did not build");
            break;
        }
        benchmark::DoNotOptimize(models.Models().data());
    }
    state.counters["models"] = static_cast<double>(models.Models().size());
}
BENCHMARK(BuildStaticSceneOfPlacedBlocks)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
