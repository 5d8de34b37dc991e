#include "format/asset_repository/InstalledPackAssetRepository.h"
#include "format/replay/ReplayFile.h"
#include "format/replay/ReplayFileReader.h"
#include "simulation/replay/ReplaySceneAssetCopies.h"
#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/replay_scene/ReplayMapPreparation.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// From the decoded map to the prepared challenge: the scene definition on
// private block-info copies, the automatic base, the challenge and its
// block placements. Up to the most blocks a replay's map may hold
// (0x20000), the time grows with the block count, not with its square.
void BuildReplayMapScene(benchmark::State& state)
{
    const std::unique_ptr<gametest::SyntheticInstalledGame> game = gametest::SyntheticInstalledGame::Create();
    const std::unique_ptr<DodoFormat::InstalledPackAssetRepository> environment = game->OpenEnvironment();
    const std::vector<u8> bytes = gametest::SyntheticReplayBytes(
        gametest::RoadField(static_cast<u32>(state.range(0)), static_cast<u32>(state.range(1))));
    DodoFormat::ReplayFile replay;
    if (DodoFormat::ReadReplayBytes(bytes.data(), bytes.size(), &replay) != DodoFormat::ReplayFileReadError::Success) {
        state.SkipWithError("the replay does not read");
        return;
    }
    u32 blocks = 0;
    for (auto _ : state) {
        ReplaySceneAssetCopies assets(*environment);
        scenetest::PreparedReplayMap prepared;
        if (!scenetest::PrepareReplayMap(replay.MapInput(), assets, prepared)) {
            state.SkipWithError("the map scene did not build");
            break;
        }
        blocks = prepared.report.constructedBlockCount;
        benchmark::DoNotOptimize(prepared.construction.Challenge());
    }
    state.counters["blocks"] = static_cast<double>(blocks);
}
BENCHMARK(BuildReplayMapScene)
    ->Args({1000, 40})
    ->Args({1000, 256})
    ->Args({10000, 256})
    ->Args({0x20000, 256})
    ->Args({0x20000, 0})
    ->ArgNames({"blocks", "side"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
