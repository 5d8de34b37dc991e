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

// A replay's map of road blocks on the ground, rows of 40 along x.
gametest::SyntheticMap RoadField(u32 blockCount)
{
    gametest::SyntheticMap map;
    map.size = GmNat3{40, 16, 40};
    for (u32 i = 0; i < blockCount; ++i) {
        const char* name = i == 0 ? gametest::StartBlock : gametest::RoadBlock;
        map.blocks.push_back({name, GmNat3{i % 40, gametest::GroundLayer, (i / 40) % 40}});
    }
    return map;
}

// From the decoded map to the prepared challenge: the scene definition on
// private block-info copies, the automatic base, the challenge and its
// block placements.
void BuildReplayMapScene(benchmark::State& state)
{
    const std::unique_ptr<gametest::SyntheticInstalledGame> game = gametest::SyntheticInstalledGame::Create();
    const std::unique_ptr<DodoFormat::InstalledPackAssetRepository> environment = game->OpenEnvironment();
    const std::vector<u8> bytes = gametest::SyntheticReplayBytes(RoadField(static_cast<u32>(state.range(0))));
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
BENCHMARK(BuildReplayMapScene)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
