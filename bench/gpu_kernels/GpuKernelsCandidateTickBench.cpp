/*
 * Compares the tick throughput of the GPU kernels' code, run on the CPU, with that of the
 * optimized CPU session on one synthetic replay. A reference session drives up to the first plain
 * tick, and its state there is encoded as the starting record. Each iteration copies that record
 * and steps it through the remaining ticks, then lets the optimized session simulate the whole
 * timeline. The kernels' time is the benchmark's reported time; the optimized time appears in a
 * counter, next to the kernels' own rate.
 */
#include "../OptimizedCpuComparison.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "simulation/gpu_kernels/CandidateSimulationTick.h"
#include "simulation/gpu_kernels/CandidateTickStages.h"
#include "simulation/gpu_kernels/CandidateTickHarness.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"
#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/installed_game/SyntheticReplayRun.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gpu_kernels_candidate_tick_bench {

using namespace vantorel::simulation;
using namespace vantorel::simulation::gpu_kernels;

// The synthetic replay's drive after the race start, as the kernels' tick
// runs it on the CPU from the candidate record and as the optimized CPU
// backend's session runs the whole timeline: ticks per second of both. The
// kernels' tick runs every piece its own: the force pass, the contact
// response and the handlers after the contacts.
void BM_CandidateTickAgainstOptimizedCpu(benchmark::State& state)
{
    // Static because the benchmark library may call this function several times while it settles
    // the iteration count; the game is then created once.
    static const std::unique_ptr<gametest::SyntheticInstalledGame> game = gametest::SyntheticInstalledGame::Create();
    const std::vector<u8> bytes = gametest::SyntheticReplayBytes(gametest::SmallCircuit());
    std::string failure;
    std::optional<gametest::PreparedReplayRun> reference = gametest::PrepareReplayRun(*game, bytes, &failure);
    std::optional<gametest::PreparedReplayRun> optimized =
        gametest::PrepareReplayRun(*game, bytes, &failure, vantorel::SimulationBackend::OptimizedCpu);
    if (!reference || !optimized) {
        state.SkipWithError(failure.c_str());
        return;
    }
    // Held until the function returns, so that the reference drive, the encoding and both timed
    // runs execute under the same scope.
    dodo::simulation::DeterministicExecutionScope scope;
    CudaHostStaticConfiguration configuration;
    std::optional<CudaHostScene> scene = gpu_kernels_test::SyntheticCudaScene(*game, gametest::SmallCircuit().blocks);
    if (BuildCudaHostStaticConfiguration(reference->definition, &configuration) !=
            CudaStaticConfigurationBuildResult::Success ||
        !scene) {
        state.SkipWithError("no GPU records for the synthetic game");
        return;
    }
    gpu_kernels_test::CandidateTickSlot slot(*scene, gpu_kernels_test::ShapesInTraversalOrder(configuration.collisionShapes),
                                             configuration.tuning);
    const std::vector<ReplayControlTick>& ticks = reference->plan.ticks;
    const std::size_t first = gpu_kernels_test::FirstPlainTick(ticks);
    reference->session->StartIncremental(reference->definition, ticks.front(), reference->validationSeed);
    // Advances from index 1 by first - 1 ticks. With first at 5 that is ticks 1 to 4, so the
    // encoded state is the one that tick 5 expects, and tick 5 is where the flat list begins.
    // first must be at least 1, as the unsigned subtraction would wrap at 0.
    reference->session->AdvanceIncremental(ticks, 1, first - 1);
    const std::unique_ptr<CudaCandidateState> start =
        gpu_kernels_test::EncodedCandidate(*reference->session, reference->validationSeed, first);
    if (start == nullptr) {
        state.SkipWithError("the branch state did not encode");
        return;
    }
    std::vector<CudaControlTick> flat;
    for (std::size_t t = first; t < ticks.size(); ++t) {
        flat.push_back(FlattenCudaControlTick(ticks[t]));
    }

    const CarForceFacts facts = gpu_kernels_test::ForceFactsOf(configuration);
    auto candidate = std::make_unique<CudaCandidateState>();
    double kernelNs = 0.0;
    double optimizedNs = 0.0;
    bool succeeded = true;
    for (auto _ : state) {
        *candidate = *start;
        // The record was reset from start just before, outside the timed span, so each iteration
        // drives the same ticks from the same state.
        const double ns = optimized_cpu_bench::NanosecondsFor([&] {
            CandidateTickStages stages{
                facts, slot.shapes.data(),
                {slot.scene.surfaces.data(), slot.scene.actors.data(), slot.scene.materials.data()}};
            const CandidateTickWork work = slot.Work();
            for (const CudaControlTick& tick : flat) {
                // &= does not short-circuit: a failed tick clears the flag and the ticks after it
                // still run. The flag is checked once, after the loop.
                succeeded &= SimulateCandidateTick(*candidate, tick, stages, work).status == CandidateTickStatus::Success;
            }
            benchmark::DoNotOptimize(candidate->body.current.position);
        });
        kernelNs += ns;
        // Manual time is given in seconds. The optimized run below is left out of it and adds up
        // in optimizedNs.
        state.SetIterationTime(ns * 1e-9);
        optimizedNs += optimized_cpu_bench::NanosecondsFor([&] {
            const ReplaySimulationTimelineResult result =
                optimized->session->SimulateTimeline(optimized->definition, ticks, optimized->validationSeed);
            succeeded &= result.result == ReplaySimulationRunResult::Success;
        });
    }
    if (!succeeded) {
        state.SkipWithError("a tick did not run");
        return;
    }
    const double iterations = static_cast<double>(state.iterations());
    const double kernelTicks = iterations * static_cast<double>(flat.size());
    // The two runs cover different numbers of ticks, so each rate uses its own count: the
    // optimized session runs the full timeline, the kernels just the part from first on.
    const double optimizedTicks = iterations * static_cast<double>(ticks.size());
    // For example, 740 ticks in 2,000,000 ns are 740 / 0.002 = 370,000 ticks per second. A total
    // of zero time gives 0 instead of a division by zero.
    state.counters["kernel_ticks_per_s"] = kernelNs > 0.0 ? kernelTicks / (kernelNs * 1e-9) : 0.0;
    state.counters["optimized_ticks_per_s"] = optimizedNs > 0.0 ? optimizedTicks / (optimizedNs * 1e-9) : 0.0;
}
BENCHMARK(BM_CandidateTickAgainstOptimizedCpu)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace gpu_kernels_candidate_tick_bench
