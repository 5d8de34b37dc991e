#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/sandbox/SandboxWithInputs.h"
#include "validation/api/ValidationState.h"
#include "validation/api/sandbox/PhysicsSandboxImpl.h"
#include "validation/planning/ReplayAssetRoute.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace vantorel;
using namespace vantorel::experimental;

// What a first load of the synthetic game prepares: the key catalog, the
// Vudiriz pack, its repository and its car.
void BM_SandboxAssetPreparation(benchmark::State& state)
{
    const auto game = gametest::SyntheticInstalledGame::Create();
    const AssetProvider provider = [&](const AssetRequest& request) {
        if (request.identifier == "packlist.dat") {
            return Result<AssetBytes>::Success(game->KeyCatalogBytes());
        }
        return Result<AssetBytes>::Success(request.identifier == "Vudiriz.pak" ? game->EnvironmentPackBytes()
                                                                               : AssetBytes{});
    };
    detail::ReplayAssetRoute route;
    detail::BuildReplayAssetRoute(DodoFormat::ReplayMapEnvironment::Vudiriz, DodoFormat::ReplayVehicleModel::VudirizCar,
                                  EChallengePlayMode::Race, &route);
    for (auto _ : state) {
        detail::ValidationState validationState(provider);
        const auto prepared = detail::PrepareAssets(validationState, route, {"bench"});
        if (!prepared) {
            state.SkipWithError(prepared.Error().diagnostic.c_str());
            return;
        }
        benchmark::DoNotOptimize(prepared.Value().vehicleSources);
    }
}
BENCHMARK(BM_SandboxAssetPreparation)->Unit(benchmark::kMillisecond);

// A whole load, as the worker makes it, of a map of many road blocks (up to
// the most a replay's map may hold, 0x20000): decoding, the scene, the
// challenge, the static scene and the start. Its time grows with the block
// count, not with its square.
void BM_SandboxLoadOfManyBlocks(benchmark::State& state)
{
    const auto game = gametest::SyntheticInstalledGame::Create();
    const std::vector<u8> replay = gametest::SyntheticReplayBytes(
        gametest::RoadField(static_cast<u32>(state.range(0)), static_cast<u32>(state.range(1))));
    for (auto _ : state) {
        Result<AssetSource> source = OpenInstalledPackDirectory(game->PacksDirectoryText());
        PhysicsSandboxOptions options;
        options.timelineMode = PhysicsSandboxTimelineMode::Canonical;
        options.simulationHorizonMs = 10;
        PhysicsSandboxResult<PhysicsSandbox> sandbox = CreatePhysicsSandbox(std::move(source).Value(), options);
        const auto loaded = sandbox.Value().LoadScenario({replay.data(), replay.size()}, {"bench"});
        if (!loaded) {
            state.SkipWithError(loaded.Error().diagnostic.c_str());
            return;
        }
    }
    state.counters["blocks"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_SandboxLoadOfManyBlocks)
    ->Args({1000, 256})
    ->Args({10000, 256})
    ->Args({0x20000, 256})
    ->ArgNames({"blocks", "side"})
    ->Unit(benchmark::kMillisecond);

PhysicsSandboxInputEvent Steer(std::int32_t timeMs, std::int32_t value)
{
    PhysicsSandboxInputEvent event;
    event.timeMs = timeMs;
    event.action = PhysicsSandboxInputAction::Steer;
    event.value.kind = PhysicsSandboxInputValueKind::Analog;
    event.value.analog = value;
    return event;
}

// Ten minutes of steering every 50 ms.
PhysicsSandboxInputEvents LongRun(std::uint32_t horizonMs)
{
    PhysicsSandboxInputEvent start;
    start.action = PhysicsSandboxInputAction::RaceRunning;
    start.value.kind = PhysicsSandboxInputValueKind::Switch;
    start.value.switchState = PhysicsSandboxSwitchState::Pressed;
    PhysicsSandboxInputEvents events = {start};
    for (std::int32_t time = 50; time < static_cast<std::int32_t>(horizonMs); time += 50) {
        events.push_back(Steer(time, (time / 50) % 2 == 0 ? 20000 : -20000));
    }
    return events;
}

constexpr std::uint32_t LongHorizonMs = 600000;

// Heap bytes that the sandbox's new input and plan storages hold after the
// step, with the old ones kept alive as a captured state keeps them.
template <typename Step>
double HeldBytesOf(PhysicsSandbox& sandbox, Step&& step)
{
    const PhysicsSandbox::Impl& impl = *PhysicsSandboxAccess::Get(sandbox);
    const auto inputs = impl.inputs;
    const auto plan = impl.controlPlan;
    const std::size_t before = mallinfo2().uordblks;
    step();
    return static_cast<double>(mallinfo2().uordblks) - static_cast<double>(before);
}

// The search loop's input step: one second of new steering in a long run,
// at its start or nine minutes in.
void BM_SandboxReplaceInputWindow(benchmark::State& state)
{
    PhysicsSandbox sandbox = sandboxtest::SandboxWithInputs(LongRun(LongHorizonMs), LongHorizonMs);
    const auto atMs = static_cast<std::int32_t>(state.range(0));
    const PhysicsSandboxInputEvents window = {Steer(atMs, 5000), Steer(atMs + 500, -5000)};
    PhysicsSandbox::Impl& impl = *PhysicsSandboxAccess::Get(sandbox);
    const auto inputs = impl.inputs;
    const auto plan = impl.controlPlan;
    for (auto _ : state) {
        // As after restoring a state captured before the window.
        impl.inputs = inputs;
        impl.controlPlan = plan;
        const PhysicsSandboxResult<std::size_t> replaced = sandbox.ReplaceInputWindow(atMs, atMs + 1000, window);
        if (!replaced) {
            state.SkipWithError(replaced.Error().diagnostic.c_str());
            return;
        }
    }
    impl.inputs = inputs;
    impl.controlPlan = plan;
    state.counters["held_bytes"] = HeldBytesOf(sandbox, [&] { sandbox.ReplaceInputWindow(atMs, atMs + 1000, window); });
}
BENCHMARK(BM_SandboxReplaceInputWindow)->ArgName("at_ms")->Arg(1000)->Arg(540000)->Unit(benchmark::kMicrosecond);

// The same change as a replacement of every input, for comparison: a whole
// ten-minute plan built.
void BM_SandboxReplaceAllInputs(benchmark::State& state)
{
    PhysicsSandbox sandbox = sandboxtest::SandboxWithInputs(LongRun(LongHorizonMs), LongHorizonMs);
    PhysicsSandboxInputEvents events = LongRun(LongHorizonMs);
    for (auto _ : state) {
        benchmark::DoNotOptimize(sandbox.ReplaceInputs(events));
    }
    state.counters["held_bytes"] = HeldBytesOf(sandbox, [&] { sandbox.ReplaceInputs(events); });
}
BENCHMARK(BM_SandboxReplaceAllInputs)->Unit(benchmark::kMillisecond);

// The synthetic game's small circuit as a canonical scenario.
struct LoadedCircuit {
    std::unique_ptr<gametest::SyntheticInstalledGame> game = gametest::SyntheticInstalledGame::Create();
    std::vector<std::uint8_t> bytes = gametest::SyntheticReplayBytes(gametest::SmallCircuit());

    PhysicsSandbox Created(std::uint32_t horizonMs, SimulationBackend backend) const
    {
        PhysicsSandboxOptions options;
        options.backend = backend;
        options.timelineMode = PhysicsSandboxTimelineMode::Canonical;
        options.simulationHorizonMs = horizonMs;
        return std::move(CreatePhysicsSandbox(std::move(OpenInstalledPackDirectory(game->PacksDirectoryText())).Value(),
                                              options))
            .Value();
    }
    bool Load(PhysicsSandbox& sandbox) const
    {
        return static_cast<bool>(sandbox.LoadScenario({bytes.data(), bytes.size()}, {"bench.Replay.Gbx"}));
    }
};

// A load on a sandbox whose asset caches are warm: session, map preload,
// vehicle definition, scenes, plan and the 260 countdown ticks.
void BM_SandboxLoad(benchmark::State& state)
{
    const LoadedCircuit circuit;
    PhysicsSandbox sandbox = circuit.Created(1000, SimulationBackend::Reference);
    for (auto _ : state) {
        if (!circuit.Load(sandbox)) {
            state.SkipWithError("load failed");
            return;
        }
    }
}
BENCHMARK(BM_SandboxLoad)->Unit(benchmark::kMillisecond);

// One tick at a time, as the debug worker steps; restored when the plan ends.
void BM_SandboxAdvanceTick(benchmark::State& state)
{
    const LoadedCircuit circuit;
    constexpr std::uint32_t horizonMs = 60000;
    PhysicsSandbox sandbox = circuit.Created(horizonMs, static_cast<SimulationBackend>(state.range(0)));
    if (!circuit.Load(sandbox) || !sandbox.ReplaceInputs(LongRun(horizonMs))) {
        state.SkipWithError("load failed");
        return;
    }
    const PhysicsSandboxState start = sandbox.CaptureState().Value();
    std::uint32_t advanced = 0;
    for (auto _ : state) {
        if (advanced == horizonMs / 10) {
            state.PauseTiming();
            sandbox.RestoreState(start);
            advanced = 0;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(sandbox.AdvanceTicks(1));
        ++advanced;
    }
}
BENCHMARK(BM_SandboxAdvanceTick)
    ->Arg(static_cast<int>(SimulationBackend::Reference))
    ->Arg(static_cast<int>(SimulationBackend::OptimizedCpu))
    ->Unit(benchmark::kMicrosecond);

void BM_SandboxCaptureState(benchmark::State& state)
{
    const LoadedCircuit circuit;
    PhysicsSandbox sandbox = circuit.Created(5000, SimulationBackend::Reference);
    if (!circuit.Load(sandbox) || !sandbox.AdvanceTicks(200)) {
        state.SkipWithError("load failed");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(sandbox.CaptureState());
    }
}
BENCHMARK(BM_SandboxCaptureState)->Unit(benchmark::kMicrosecond);

// The search loop's first step: back to a captured state.
void BM_SandboxRestoreState(benchmark::State& state)
{
    const LoadedCircuit circuit;
    PhysicsSandbox sandbox = circuit.Created(5000, SimulationBackend::Reference);
    if (!circuit.Load(sandbox) || !sandbox.AdvanceTicks(200)) {
        state.SkipWithError("load failed");
        return;
    }
    const PhysicsSandboxState captured = sandbox.CaptureState().Value();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sandbox.RestoreState(captured));
    }
}
BENCHMARK(BM_SandboxRestoreState)->Unit(benchmark::kMicrosecond);

}  // namespace
