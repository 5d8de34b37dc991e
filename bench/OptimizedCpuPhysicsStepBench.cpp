#include "OptimizedCpuComparison.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "simulation/optimized_cpu/OptimizedCpuEllipsoidMeshPacket.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"
#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/installed_game/SyntheticReplayRun.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace optimized_cpu_physics_step_bench {

// The synthetic replay's whole timeline on the reference and on the
// optimized CPU physics in the same iterations: ticks per second of both and
// their ratio. Map 0 is the replay's small circuit; map 1 a field of 1000
// road blocks, which the static cache and the candidate lists exist for;
// map 2 the turning circuit with its steering drive.
// The second argument switches the 8-lane ellipsoid packets off (0) or on (1).
std::vector<u8> ReplayOfMap(std::int64_t map)
{
    switch (map) {
    case 0: return gametest::SyntheticReplayBytes(gametest::SmallCircuit());
    case 1: return gametest::SyntheticReplayBytes(gametest::RoadField(1000, 32));
    default: return gametest::SyntheticReplayBytes(gametest::TurningCircuit(), gametest::TurningDrive());
    }
}

void BM_OptimizedCpuReplayTicksPerSecond(benchmark::State& state)
{
    static const std::unique_ptr<gametest::SyntheticInstalledGame> game = gametest::SyntheticInstalledGame::Create();
    const std::vector<u8> bytes = ReplayOfMap(state.range(0));
    std::string failure;
    std::optional<gametest::PreparedReplayRun> reference = gametest::PrepareReplayRun(*game, bytes, &failure);
    std::optional<gametest::PreparedReplayRun> optimized =
        gametest::PrepareReplayRun(*game, bytes, &failure, vantorel::SimulationBackend::OptimizedCpu);
    if (!reference || !optimized) {
        state.SkipWithError(failure.c_str());
        return;
    }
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
        referenceNs += optimized_cpu_bench::NanosecondsFor([&] { succeeded &= simulate(*reference); });
        const double ns = optimized_cpu_bench::NanosecondsFor([&] { succeeded &= simulate(*optimized); });
        optimizedNs += ns;
        state.SetIterationTime(ns * 1e-9);
    }
    SetOptimizedCpuEllipsoidMeshPacketDisabledForTesting(false);
    if (!succeeded) {
        state.SkipWithError("a timeline did not run to its horizon");
        return;
    }
    const double ticks = static_cast<double>(state.iterations()) * static_cast<double>(reference->plan.ticks.size());
    state.counters["reference_ticks_per_s"] = referenceNs > 0.0 ? ticks / (referenceNs * 1e-9) : 0.0;
    state.counters["optimized_ticks_per_s"] = optimizedNs > 0.0 ? ticks / (optimizedNs * 1e-9) : 0.0;
    state.counters["speedup"] = optimizedNs > 0.0 ? referenceNs / optimizedNs : 0.0;
}
BENCHMARK(BM_OptimizedCpuReplayTicksPerSecond)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"map", "packets"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace optimized_cpu_physics_step_bench
