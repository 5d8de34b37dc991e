#include "engine/core/execution/DeterministicExecutionScope.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"

#include "support/installed_game/HandlingModelCars.h"
#include "support/installed_game/CarCircuits.h"
#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/installed_game/SyntheticReplayRun.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

// A game per model whose Vudiriz car has that model's tuning: the car the
// optimized backend's specialised paths take, so the lateral and geared-drive
// runs show the compiled force model.
const gametest::SyntheticInstalledGame& Game(std::size_t carIndex)
{
    static std::array<std::unique_ptr<gametest::SyntheticInstalledGame>, gametest::HandlingModelCars.size()> games;
    std::unique_ptr<gametest::SyntheticInstalledGame>& game = games.at(carIndex);
    if (game == nullptr) {
        game = gametest::SyntheticInstalledGame::Create(gametest::HandlingModelCars.at(carIndex).model);
    }
    return *game;
}

constexpr std::array<vantorel::SimulationBackend, 2> Backends{vantorel::SimulationBackend::Reference,
                                                              vantorel::SimulationBackend::OptimizedCpu};

// The circuit of each handling model with its drive, driven by the Vudiriz
// car of that model, prepared once per backend by the shared builder.
gametest::PreparedReplayRun& Run(std::size_t carIndex, std::size_t backendIndex)
{
    static std::array<std::array<std::optional<gametest::PreparedReplayRun>, Backends.size()>,
                      gametest::HandlingModelCars.size()>
        runs;
    std::optional<gametest::PreparedReplayRun>& run = runs.at(carIndex).at(backendIndex);
    if (!run) {
        const ReplayVehicleHandlingModel model = gametest::HandlingModelCars.at(carIndex).model;
        std::string failure;
        run = gametest::PrepareReplayRun(
            Game(carIndex),
            gametest::SyntheticReplayBytes(gametest::VudirizCarCircuit(model), gametest::CarDrive(model)),
            &failure, Backends.at(backendIndex));
        if (!run) {
            std::fprintf(stderr, "the circuit does not prepare: %s\n", failure.c_str());
            std::abort();
        }
    }
    return *run;
}

// The whole run of a car's circuit to its horizon, per model (first
// argument) on the reference (0) and the optimized (1) backend, side by side.
void BM_CarCircuitTimeline(benchmark::State& state)
{
    const auto carIndex = static_cast<std::size_t>(state.range(0));
    const auto backendIndex = static_cast<std::size_t>(state.range(1));
    gametest::PreparedReplayRun& run = Run(carIndex, backendIndex);
    state.SetLabel(std::string(gametest::HandlingModelCars.at(carIndex).modelName)
                   + (backendIndex == 0 ? " reference" : " optimized"));
    dodo::simulation::DeterministicExecutionScope scope;
    for (auto _ : state) {
        benchmark::DoNotOptimize(run.session->SimulateTimeline(run.definition, run.plan.ticks, run.validationSeed));
    }
    state.counters["ticks_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations() * run.plan.ticks.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CarCircuitTimeline)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->ArgNames({"car", "backend"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
