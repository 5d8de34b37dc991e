/*
 * Times the simulation of whole timelines, one circuit per handling model, on either backend. The
 * two benchmark arguments index a table of prepared runs that Run fills on first request, building
 * each from the one game that Game creates. Preparation thus happens before the timed loop, and a
 * finished run stays for the rest of the process. Each iteration simulates the same definition,
 * ticks and seed again on the same session.
 */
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

const gametest::SyntheticInstalledGame& Game()
{
    static const std::unique_ptr<gametest::SyntheticInstalledGame> game = gametest::SyntheticInstalledGame::Create();
    return *game;
}

// The position here is the benchmark's second argument, and the label treats index 0 as the
// reference, so the order must stay.
constexpr std::array<vantorel::SimulationBackend, 2> Backends{vantorel::SimulationBackend::Reference,
                                                              vantorel::SimulationBackend::OptimizedCpu};

// The circuit of the car of each handling model with its drive, prepared
// once per backend by the shared builder.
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
            Game(),
            gametest::SyntheticReplayBytes(gametest::CarCircuit(model), gametest::CarDrive(model)),
            &failure, Backends.at(backendIndex));
        // The function returns a reference to a prepared run, so a failed preparation ends the
        // process instead of leaving an empty slot to dereference.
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
    // kIsRate divides the total by the measured time: 3 iterations of 1000 ticks in 2 seconds give
    // 1500.
    state.counters["ticks_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations() * run.plan.ticks.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CarCircuitTimeline)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->ArgNames({"car", "backend"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
