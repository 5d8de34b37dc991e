// The race viewer's slow work off the GUI thread: one map load of a large
// map, and the preview of an edited script on a warm cache.
#include "support/installed_game/SyntheticInstalledGame.h"
#include "viewer/loading/LoadRaceViewerScene.h"
#include "viewer/preview/InputPreviewBuild.h"

#include <benchmark/benchmark.h>

#include <QtCore/QString>

#include <memory>

namespace {

using quenwick::viewer::BuildInputPreview;
using quenwick::viewer::LoadRaceViewerScene;
using quenwick::viewer::PhysicsBackend;

QString Text(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

void BM_ViewerMapLoad(benchmark::State& state)
{
    const auto game = gametest::SyntheticInstalledGame::Create();
    const std::filesystem::path replay = game->WriteReplay(
        "Field.Replay.Gbx",
        gametest::RoadField(static_cast<std::uint32_t>(state.range(0)), static_cast<std::uint32_t>(state.range(1))));
    const QString packs = QString::fromStdString(game->PacksDirectoryText());
    for (auto _ : state) {
        auto result = LoadRaceViewerScene(packs, Text(replay), PhysicsBackend::OptimizedCpu, 6000);
        if (!result.error.isEmpty()) {
            state.SkipWithError(result.error.toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(result.triangleCount);
    }
}
// Up to the most blocks a map may hold (0x20000), on distinct squares.
BENCHMARK(BM_ViewerMapLoad)
    ->Args({1000, 32})
    ->Args({8000, 256})
    ->Args({0x20000, 256})
    ->ArgNames({"blocks", "side"})
    ->Unit(benchmark::kMillisecond);

// Each build edits the steering at 4.5 s of a 6 s preview: a restore of the
// state saved at 4 s and the ticks after it.
void BM_ViewerInputPreviewEdit(benchmark::State& state)
{
    const auto game = gametest::SyntheticInstalledGame::Create();
    const std::filesystem::path replay =
        game->WriteReplay("Turns.Replay.Gbx", gametest::TurningCircuit(), gametest::TurningDrive());
    const QString packs = QString::fromStdString(game->PacksDirectoryText());
    const QString base = QString::fromStdString(gametest::DriveScript(gametest::TurningDriveCommands()));
    const QString scripts[] = {base + "\n4.50 steer 30000", base + "\n4.50 steer 20000"};
    auto warm = BuildInputPreview(packs, Text(replay), PhysicsBackend::Reference, 6000, scripts[0], 0.05f, nullptr);
    std::shared_ptr<quenwick::viewer::ManualDriveRuntime> runtime = warm.runtime;
    if (!runtime) {
        state.SkipWithError(warm.error.toStdString().c_str());
        return;
    }
    std::size_t next = 1;
    for (auto _ : state) {
        auto result = BuildInputPreview(packs, Text(replay), PhysicsBackend::Reference, 6000, scripts[next], 0.05f,
                                        runtime);
        if (result.frames.empty()) {
            state.SkipWithError(result.error.toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(result.frames.data());
        next = 1 - next;
    }
}
BENCHMARK(BM_ViewerInputPreviewEdit)->Unit(benchmark::kMillisecond);

}  // namespace
