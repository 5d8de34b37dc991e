#include "../OptimizedCpuComparison.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "simulation/optimized_cpu/OptimizedCpuEllipsoidMeshPacket.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"

#include "support/installed_game/CarCircuits.h"
#include "support/installed_game/HandlingModelCars.h"
#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/installed_game/SyntheticReplayRun.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The synthetic maps the optimized backend is timed on: the small circuit,
// a field of 1000 road blocks (what the static cache and the candidate
// lists exist for) and the turning circuit with its steering drive, all
// driven by the demo car; then each handling model's circuit with its drive,
// driven by a Vudiriz car of that model's tuning, the car the optimized
// backend's specialised paths take.
constexpr std::size_t MapCount = 3;
constexpr std::size_t CircuitCount = MapCount + gametest::HandlingModelCars.size();

std::string CircuitName(std::size_t circuit)
{
    static constexpr std::array<const char*, MapCount> maps{"small circuit", "1000 blocks", "turning circuit"};
    return circuit < MapCount ? maps.at(circuit)
                              : std::string(gametest::HandlingModelCars.at(circuit - MapCount).modelName) + " circuit";
}

// The demo game for the maps, a game per model for the models' circuits.
const gametest::SyntheticInstalledGame& GameOf(std::size_t circuit)
{
    static std::array<std::unique_ptr<gametest::SyntheticInstalledGame>, 1 + gametest::HandlingModelCars.size()> games;
    const std::size_t index = circuit < MapCount ? 0 : 1 + circuit - MapCount;
    std::unique_ptr<gametest::SyntheticInstalledGame>& game = games.at(index);
    if (game == nullptr) {
        game = index == 0 ? gametest::SyntheticInstalledGame::Create()
                          : gametest::SyntheticInstalledGame::Create(gametest::HandlingModelCars.at(index - 1).model);
    }
    return *game;
}

std::vector<u8> ReplayOf(std::size_t circuit)
{
    switch (circuit) {
    case 0: return gametest::SyntheticReplayBytes(gametest::SmallCircuit());
    case 1: return gametest::SyntheticReplayBytes(gametest::RoadField(1000, 32));
    case 2: return gametest::SyntheticReplayBytes(gametest::TurningCircuit(), gametest::TurningDrive());
    default: break;
    }
    const ReplayVehicleHandlingModel model = gametest::HandlingModelCars.at(circuit - MapCount).model;
    return gametest::SyntheticReplayBytes(gametest::VudirizCarCircuit(model), gametest::CarDrive(model));
}

struct PreparedOnBothBackends {
    gametest::PreparedReplayRun reference;
    gametest::PreparedReplayRun optimized;
};

// Each circuit prepared once per backend by the shared builder.
PreparedOnBothBackends& RunsOf(std::size_t circuit)
{
    static std::array<std::unique_ptr<PreparedOnBothBackends>, CircuitCount> runs;
    std::unique_ptr<PreparedOnBothBackends>& prepared = runs.at(circuit);
    if (prepared == nullptr) {
        const std::vector<u8> bytes = ReplayOf(circuit);
        std::string failure;
        std::optional<gametest::PreparedReplayRun> reference =
            gametest::PrepareReplayRun(GameOf(circuit), bytes, &failure);
        std::optional<gametest::PreparedReplayRun> optimized = gametest::PrepareReplayRun(
            GameOf(circuit), bytes, &failure, vantorel::SimulationBackend::OptimizedCpu);
        if (!reference || !optimized) {
            std::fprintf(stderr, "%s does not prepare: %s\n", CircuitName(circuit).c_str(), failure.c_str());
            std::abort();
        }
        prepared = std::make_unique<PreparedOnBothBackends>(
            PreparedOnBothBackends{std::move(*reference), std::move(*optimized)});
    }
    return *prepared;
}

// The circuit's whole timeline on the reference and on the optimized
// backend in the same iterations: ticks per second of both and their
// ratio. The second argument switches the optimized backend's 8-lane
// ellipsoid packets off (0) or on (1).
void BM_ReplayTicksPerSecond(benchmark::State& state)
{
    const auto circuit = static_cast<std::size_t>(state.range(0));
    PreparedOnBothBackends& runs = RunsOf(circuit);
    state.SetLabel(CircuitName(circuit));
    dodo::simulation::DeterministicExecutionScope scope;
    SetOptimizedCpuEllipsoidMeshPacketDisabledForTesting(state.range(1) == 0);
    const auto simulate = [](gametest::PreparedReplayRun& run) {
        const ReplaySimulationTimelineResult result =
            run.session->SimulateTimeline(run.definition, run.plan.ticks, run.validationSeed);
        benchmark::DoNotOptimize(result.finishTimeMs);
        return result.result == ReplaySimulationRunResult::Success;
    };
    double referenceNs = 0.0;
    double optimizedNs = 0.0;
    bool succeeded = true;
    for (auto _ : state) {
        referenceNs += optimized_cpu_bench::NanosecondsFor([&] { succeeded &= simulate(runs.reference); });
        const double ns = optimized_cpu_bench::NanosecondsFor([&] { succeeded &= simulate(runs.optimized); });
        optimizedNs += ns;
        state.SetIterationTime(ns * 1e-9);
    }
    SetOptimizedCpuEllipsoidMeshPacketDisabledForTesting(false);
    if (!succeeded) {
        state.SkipWithError("a timeline did not run to its horizon");
        return;
    }
    const double ticks =
        static_cast<double>(state.iterations()) * static_cast<double>(runs.reference.plan.ticks.size());
    state.counters["reference_ticks_per_s"] = referenceNs > 0.0 ? ticks / (referenceNs * 1e-9) : 0.0;
    state.counters["optimized_ticks_per_s"] = optimizedNs > 0.0 ? ticks / (optimizedNs * 1e-9) : 0.0;
    state.counters["speedup"] = optimizedNs > 0.0 ? referenceNs / optimizedNs : 0.0;
}
// Every circuit with the packets on; the three maps with them off as well.
BENCHMARK(BM_ReplayTicksPerSecond)
    ->Apply([](benchmark::internal::Benchmark* benchmark) {
        for (std::int64_t circuit = 0; circuit < static_cast<std::int64_t>(CircuitCount); ++circuit) {
            benchmark->Args({circuit, 1});
        }
        for (std::int64_t map = 0; map < static_cast<std::int64_t>(MapCount); ++map) {
            benchmark->Args({map, 0});
        }
    })
    ->ArgNames({"circuit", "packets"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
