#include "format/asset_repository/InstalledPackAssetRepository.h"
#include "format/replay/ReplayFile.h"
#include "format/replay/ReplayFileReader.h"
#include "simulation/replay/BuildReplayChallenge.h"
#include "simulation/replay/ReplaySceneAssetCopies.h"
#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/replay_scene/ReplayMapPreparation.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// From the decoded map to the prepared challenge: the scene definition on
// private block-info copies, the automatic base, the challenge and its
// block placements; the last build's report.
ReplayChallengeBuildReport BuildMapScene(benchmark::State& state, const gametest::SyntheticMap& map)
{
    const std::unique_ptr<gametest::SyntheticInstalledGame> game = gametest::SyntheticInstalledGame::Create();
    const std::unique_ptr<DodoFormat::InstalledPackAssetRepository> environment = game->OpenEnvironment();
    const std::vector<u8> bytes = gametest::SyntheticReplayBytes(map);
    DodoFormat::ReplayFile replay;
    if (DodoFormat::ReadReplayBytes(bytes.data(), bytes.size(), &replay) != DodoFormat::ReplayFileReadError::Success) {
        state.SkipWithError("the replay does not read");
        return {};
    }
    ReplayChallengeBuildReport report;
    for (auto _ : state) {
        ReplaySceneAssetCopies assets(*environment);
        scenetest::PreparedReplayMap prepared;
        if (!scenetest::PrepareReplayMap(replay.MapInput(), assets, prepared)) {
            state.SkipWithError("the map scene did not build");
            break;
        }
        report = prepared.report;
        benchmark::DoNotOptimize(prepared.construction.Challenge());
    }
    return report;
}

// Up to the most blocks a replay's map may hold (0x20000), the time grows
// with the block count, not with its square.
void BuildReplayMapScene(benchmark::State& state)
{
    const ReplayChallengeBuildReport report = BuildMapScene(
        state, gametest::RoadField(static_cast<u32>(state.range(0)), static_cast<u32>(state.range(1))));
    state.counters["blocks"] = static_cast<double>(report.constructedBlockCount);
}
BENCHMARK(BuildReplayMapScene)
    ->Args({1000, 40})
    ->Args({1000, 256})
    ->Args({10000, 256})
    ->Args({0x20000, 256})
    ->Args({0x20000, 0})
    ->ArgNames({"blocks", "side"})
    ->Unit(benchmark::kMillisecond);

// Most blocks of these maps stand outside the map and are dropped from its
// grid: the time grows with the dropped count, not with its square.
void BuildReplayMapSceneDroppingBlocks(benchmark::State& state)
{
    const ReplayChallengeBuildReport report =
        BuildMapScene(state, gametest::RoadFieldPastTheMap(static_cast<u32>(state.range(0)), 256));
    state.counters["dropped"] = static_cast<double>(report.removedInitialBlockCount);
}
BENCHMARK(BuildReplayMapSceneDroppingBlocks)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(0x20000)
    ->ArgName("blocks")
    ->Unit(benchmark::kMillisecond);

// Every block a start line: each is kept once as a logical start.
void BuildReplayMapSceneOfStartLines(benchmark::State& state)
{
    const ReplayChallengeBuildReport report =
        BuildMapScene(state, gametest::StartLineField(static_cast<u32>(state.range(0)), 256));
    state.counters["blocks"] = static_cast<double>(report.constructedBlockCount);
}
BENCHMARK(BuildReplayMapSceneOfStartLines)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(40000)
    ->ArgName("blocks")
    ->Unit(benchmark::kMillisecond);

}  // namespace
