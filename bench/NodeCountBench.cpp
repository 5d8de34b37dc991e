#include "engine/core/nod/CMwNodRef.h"
#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/solid/CPlugSolid.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"

#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/installed_game/SyntheticReplayRun.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

// The paths that count node references: what sharing one prepared map
// between worker threads makes them pay.
namespace {

// One counted link taken and dropped.
void BM_NodeReferenceCopy(benchmark::State& state)
{
    const CMwNodRef<CPlugSolid> solid = MakeMwNod<CPlugSolid>();
    for (auto _ : state) {
        CMwNodRef<CPlugSolid> copy = solid;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_NodeReferenceCopy);

gametest::PreparedReplayRun& Run()
{
    static const std::unique_ptr<gametest::SyntheticInstalledGame> game = gametest::SyntheticInstalledGame::Create();
    static gametest::PreparedReplayRun run = [] {
        std::string failure;
        std::optional<gametest::PreparedReplayRun> prepared =
            gametest::PrepareReplayRun(*game, gametest::SyntheticReplayBytes(gametest::SmallCircuit()), &failure);
        if (!prepared) {
            std::fprintf(stderr, "the synthetic replay does not prepare: %s\n", failure.c_str());
            std::abort();
        }
        return std::move(*prepared);
    }();
    return run;
}

// A worker's session made from the prepared map and its run started: the
// models' solids shared, the corpora built over them, the car assembled
// with the default materials.
void BM_SessionClonePreparedAndStart(benchmark::State& state)
{
    gametest::PreparedReplayRun& run = Run();
    dodo::simulation::DeterministicExecutionScope scope;
    for (auto _ : state) {
        std::unique_ptr<ReplaySimulationSession> worker = run.session->ClonePrepared();
        worker->ConfigureReplayRace(run.replay.ChallengeMetadata());
        benchmark::DoNotOptimize(worker->StartIncremental(run.definition, run.plan.ticks.front(), run.validationSeed));
    }
}
BENCHMARK(BM_SessionClonePreparedAndStart)->Unit(benchmark::kMicrosecond);

}  // namespace
