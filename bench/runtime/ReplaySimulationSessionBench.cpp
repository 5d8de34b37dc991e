#include "engine/core/execution/DeterministicExecutionScope.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"

#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/installed_game/SyntheticReplayRun.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

const gametest::SyntheticInstalledGame& Game()
{
    static const std::unique_ptr<gametest::SyntheticInstalledGame> game = gametest::SyntheticInstalledGame::Create();
    return *game;
}

// The synthetic replay of the small circuit, prepared once by the shared
// builder: its map, the pack's car and the plan of the replay's own inputs.
gametest::PreparedReplayRun& Run()
{
    static gametest::PreparedReplayRun run = [] {
        std::string failure;
        std::optional<gametest::PreparedReplayRun> prepared =
            gametest::PrepareReplayRun(Game(), gametest::SyntheticReplayBytes(gametest::SmallCircuit()), &failure);
        if (!prepared) {
            std::fprintf(stderr, "the synthetic replay does not prepare: %s\n", failure.c_str());
            std::abort();
        }
        return std::move(*prepared);
    }();
    return run;
}

// A session whose run stands at the tick where a search would restart.
void StartedAt(ReplaySimulationSession& session, std::size_t tickCount)
{
    const gametest::PreparedReplayRun& run = Run();
    session.StartIncremental(run.definition, run.plan.ticks.front(), run.validationSeed);
    session.AdvanceIncremental(run.plan.ticks, 0, tickCount);
}

// What a restart from a captured state would cost without clones.
void BM_SessionMapPreparation(benchmark::State& state)
{
    const gametest::PreparedReplayRun& run = Run();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            gametest::PrepareReplaySession(Game(), run.replay, vantorel::SimulationBackend::Reference));
    }
}
BENCHMARK(BM_SessionMapPreparation)->Unit(benchmark::kMillisecond);

// The reference run of the replay to its horizon.
void BM_SessionReferenceTimeline(benchmark::State& state)
{
    gametest::PreparedReplayRun& run = Run();
    dodo::simulation::DeterministicExecutionScope scope;
    for (auto _ : state) {
        benchmark::DoNotOptimize(run.session->SimulateTimeline(run.definition, run.plan.ticks, run.validationSeed));
    }
    state.counters["ticks_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations() * run.plan.ticks.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SessionReferenceTimeline)->Unit(benchmark::kMillisecond);

// One clone capture, half-way through the replay.
void BM_SessionCloneCapture(benchmark::State& state)
{
    gametest::PreparedReplayRun& run = Run();
    dodo::simulation::DeterministicExecutionScope scope;
    StartedAt(*run.session, run.plan.ticks.size() / 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(run.session->CaptureRuntimeClone());
    }
}
BENCHMARK(BM_SessionCloneCapture);

// One restore of that clone.
void BM_SessionCloneRestore(benchmark::State& state)
{
    gametest::PreparedReplayRun& run = Run();
    dodo::simulation::DeterministicExecutionScope scope;
    StartedAt(*run.session, run.plan.ticks.size() / 2);
    const std::shared_ptr<const ReplaySimulationInstanceClone> clone = run.session->CaptureRuntimeClone();
    for (auto _ : state) {
        benchmark::DoNotOptimize(run.session->PrepareRuntimeCloneRestore(*clone));
        run.session->RestoreRuntimeClone(*clone);
    }
}
BENCHMARK(BM_SessionCloneRestore);

// Heap bytes of one more worker's session on the same map, started.
void BM_SessionMemoryPerWorker(benchmark::State& state)
{
    gametest::PreparedReplayRun& run = Run();
    const DodoFormat::ReplayChallengeMetadata& map = run.replay.ChallengeMetadata();
    dodo::simulation::DeterministicExecutionScope scope;
    double bytes = 0.0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        std::unique_ptr<ReplaySimulationSession> worker = run.session->ClonePrepared();
        worker->ConfigureReplayRace(map);
        StartedAt(*worker, 2);
        bytes = static_cast<double>(mallinfo2().uordblks - before);
        benchmark::DoNotOptimize(worker);
    }
    state.counters["bytes_per_session"] = bytes;
}
BENCHMARK(BM_SessionMemoryPerWorker)->Unit(benchmark::kMillisecond);

}  // namespace
