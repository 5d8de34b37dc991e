/*
 * Times two conversions between a prepared replay run and its GPU records: building the static
 * configuration, and encoding a candidate's state and decoding it again. SyntheticRun prepares the
 * same small circuit for both. The second benchmark first advances the session by up to 100 ticks
 * and captures a clone, so that the loop converts a state from a run under way.
 */
#include "engine/core/execution/DeterministicExecutionScope.h"
#include "simulation/gpu_layouts/CudaPackedStaticConfiguration.h"
#include "simulation/runtime/gpu/BuildCudaHostStaticConfiguration.h"
#include "simulation/runtime/gpu/CudaCandidateStateConversion.h"
#include "support/installed_game/SyntheticReplayRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vantorel::simulation;

std::optional<gametest::PreparedReplayRun> SyntheticRun()
{
    // Created on the first call and shared by later ones; the run itself is prepared anew each
    // time.
    static const auto game = gametest::SyntheticInstalledGame::Create();
    return gametest::PrepareReplayRun(*game, gametest::SyntheticReplayBytes(gametest::SmallCircuit()));
}

// Built whenever a session prepares GPU work: flattening, packing and hashing.
void BuildGpuStaticConfiguration(benchmark::State& state)
{
    const auto run = SyntheticRun();
    if (!run) {
        state.SkipWithError("the synthetic run did not prepare");
        return;
    }
    CudaHostStaticConfiguration configuration;
    for (auto _ : state) {
        if (BuildCudaHostStaticConfiguration(run->definition, &configuration) !=
            CudaStaticConfigurationBuildResult::Success) {
            state.SkipWithError("the configuration did not build");
            break;
        }
        benchmark::DoNotOptimize(configuration.deterministicHash);
    }
    std::vector<u8> image;
    // Packed once after the loop, outside the timing, to report the image's size.
    PackCudaStaticConfiguration(configuration, &image);
    state.counters["image_bytes"] = static_cast<double>(image.size());
}
BENCHMARK(BuildGpuStaticConfiguration)->Unit(benchmark::kMicrosecond);

// One candidate's state in and out of its flat record, as a batch does per
// candidate and a winner once.
void RoundTripGpuCandidateState(benchmark::State& state)
{
    auto run = SyntheticRun();
    dodo::simulation::DeterministicExecutionScope scope;
    // The plan must hold a tick, as front() on an empty vector is undefined.
    if (run && run->session && !run->plan.ticks.empty()) {
        run->session->StartIncremental(run->definition, run->plan.ticks.front(), run->validationSeed);
        // A plan shorter than 100 ticks is run to its end: with 60 ticks, 60 are advanced.
        run->session->AdvanceIncremental(run->plan.ticks, 0, std::min<std::size_t>(100, run->plan.ticks.size()));
    }
    // A run that did not prepare gives a null clone as well, so the one check below covers both
    // cases.
    const auto clone = run && run->session ? run->session->CaptureRuntimeClone() : nullptr;
    if (!clone) {
        state.SkipWithError("no clone of the synthetic run");
        return;
    }
    const auto record = std::make_unique<CudaCandidateState>();
    ReplaySimulationInstanceClone decoded;
    for (auto _ : state) {
        // Record and decoded clone are reused between iterations, and the decoder reads what was
        // encoded just before it.
        EncodeCudaCandidateState(*clone, run->validationSeed, 0, 0, clone->randomState, record.get());
        DecodeCudaCandidateState(*record, &decoded);
        benchmark::DoNotOptimize(decoded.randomState);
    }
    state.counters["record_bytes"] = static_cast<double>(sizeof(CudaCandidateState));
}
BENCHMARK(RoundTripGpuCandidateState)->Unit(benchmark::kMicrosecond);

}  // namespace
