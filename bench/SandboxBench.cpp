#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/sandbox/SandboxWithInputs.h"
#include "validation/api/ValidationState.h"
#include "validation/api/sandbox/PhysicsSandboxImpl.h"
#include "validation/planning/ReplayAssetRoute.h"

#include <benchmark/benchmark.h>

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

// The search loop's input step: one second of new steering in a long run.
void BM_SandboxReplaceInputWindow(benchmark::State& state)
{
    PhysicsSandbox sandbox = sandboxtest::SandboxWithInputs(LongRun(LongHorizonMs), LongHorizonMs);
    const PhysicsSandboxInputEvents window = {Steer(300000, 5000), Steer(300500, -5000)};
    PhysicsSandbox::Impl& impl = *PhysicsSandboxAccess::Get(sandbox);
    const auto inputs = impl.inputs;
    const auto plan = impl.controlPlan;
    for (auto _ : state) {
        // As after restoring a state captured before the window.
        impl.inputs = inputs;
        impl.controlPlan = plan;
        benchmark::DoNotOptimize(sandbox.ReplaceInputWindow(300000, 301000, window));
    }
}
BENCHMARK(BM_SandboxReplaceInputWindow)->Unit(benchmark::kMicrosecond);

// The same change as a replacement of every input, for comparison.
void BM_SandboxReplaceAllInputs(benchmark::State& state)
{
    PhysicsSandbox sandbox = sandboxtest::SandboxWithInputs(LongRun(LongHorizonMs), LongHorizonMs);
    PhysicsSandboxInputEvents events = LongRun(LongHorizonMs);
    for (auto _ : state) {
        benchmark::DoNotOptimize(sandbox.ReplaceInputs(events));
    }
}
BENCHMARK(BM_SandboxReplaceAllInputs)->Unit(benchmark::kMillisecond);

}  // namespace
