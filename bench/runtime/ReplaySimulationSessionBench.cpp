#include "format/pack/installed/InstalledPackAssetRepository.h"
#include "format/replay/ReplayFile.h"
#include "format/replay/ReplayFileReader.h"
#include "simulation/replay/ReplaySceneAssetCopies.h"
#include "simulation/runtime/DeterministicExecutionScope.h"
#include "simulation/runtime/definition/BuildReplaySimulationDefinition.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"

#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/replay_scene/ReplayMapPreparation.h"
#include "support/vehicle/SyntheticVehicleBundle.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <vector>

namespace {

const gametest::SyntheticInstalledGame& Game()
{
    static const std::unique_ptr<gametest::SyntheticInstalledGame> game = gametest::SyntheticInstalledGame::Create();
    return *game;
}

// The small circuit from its replay to an activated session.
std::unique_ptr<ReplaySimulationSession> PreparedCircuit()
{
    std::unique_ptr<DodoFormat::InstalledPackAssetRepository> environment = Game().OpenEnvironment();
    const std::vector<u8> bytes = gametest::SyntheticReplayBytes(gametest::SmallCircuit());
    DodoFormat::ReplayFile replay;
    DodoFormat::ReadReplayBytes(bytes.data(), bytes.size(), &replay);
    ReplaySceneAssetCopies assets(*environment);
    scenetest::PreparedReplayMap prepared;
    scenetest::PrepareReplayMap(replay.MapInput(), assets, prepared);
    StaticSceneModelCollection models;
    environment->CollectStaticSceneModels(environment.get(), replay.MapInput(),
                                          *prepared.construction.PreparedBlockPlacements(), models);
    auto session = std::make_unique<ReplaySimulationSession>(vantorel::SimulationBackend::Reference);
    session->PreloadChallenge(prepared.construction);
    session->InstallStaticScene(std::move(models));
    session->ActivateStaticScene();
    session->ConfigureReplayRace(EChallengePlayMode::Race, false, 1);
    return session;
}

std::vector<ReplayControlTick> FullThrottle(u32 count)
{
    std::vector<ReplayControlTick> ticks(count);
    for (u32 index = 0; index < count; ++index) {
        ticks[index].periodMs = 10;
        ticks[index].timeMs = 10 * (index + 1);
        ticks[index].actions.enableRaceSimulation = true;
        ticks[index].controls.lowSpeedGateA = 1.0f;
    }
    ticks[0].actions.establishRaceSpawn = true;
    return ticks;
}

const ReplaySimulationDefinition& Definition()
{
    static const ReplaySimulationDefinition definition =
        BuildReplaySimulationDefinition(vehicletest::MakeSyntheticVehicleBundle(), std::nullopt).Value();
    return definition;
}

// What a restart from a captured state would cost without clones.
void BM_SessionMapPreparation(benchmark::State& state)
{
    Game();
    for (auto _ : state) {
        benchmark::DoNotOptimize(PreparedCircuit());
    }
}
BENCHMARK(BM_SessionMapPreparation)->Unit(benchmark::kMillisecond);

// The reference run of the circuit, a thousand ticks a call.
void BM_SessionReferenceTimeline(benchmark::State& state)
{
    std::unique_ptr<ReplaySimulationSession> session = PreparedCircuit();
    const std::vector<ReplayControlTick> ticks = FullThrottle(1000);
    dodo::simulation::DeterministicExecutionScope scope;
    for (auto _ : state) {
        benchmark::DoNotOptimize(session->SimulateTimeline(Definition(), ticks, 0));
    }
    state.counters["ticks_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations() * ticks.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SessionReferenceTimeline)->Unit(benchmark::kMillisecond);

void BM_SessionCloneCaptureAndRestore(benchmark::State& state)
{
    std::unique_ptr<ReplaySimulationSession> session = PreparedCircuit();
    const std::vector<ReplayControlTick> ticks = FullThrottle(200);
    dodo::simulation::DeterministicExecutionScope scope;
    session->StartIncremental(Definition(), ticks.front(), 0);
    session->AdvanceIncremental(ticks, 0, ticks.size());
    for (auto _ : state) {
        const std::shared_ptr<const ReplaySimulationInstanceClone> clone = session->CaptureRuntimeClone();
        benchmark::DoNotOptimize(session->PrepareRuntimeCloneRestore(*clone));
        session->RestoreRuntimeClone(*clone);
    }
}
BENCHMARK(BM_SessionCloneCaptureAndRestore);

// Heap bytes of one more worker's session on the same map, started.
void BM_SessionMemoryPerWorker(benchmark::State& state)
{
    std::unique_ptr<ReplaySimulationSession> prepared = PreparedCircuit();
    const std::vector<ReplayControlTick> ticks = FullThrottle(2);
    dodo::simulation::DeterministicExecutionScope scope;
    double bytes = 0.0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        std::unique_ptr<ReplaySimulationSession> worker = prepared->ClonePrepared();
        worker->ConfigureReplayRace(EChallengePlayMode::Race, false, 1);
        worker->StartIncremental(Definition(), ticks.front(), 0);
        worker->AdvanceIncremental(ticks, 0, ticks.size());
        bytes = static_cast<double>(mallinfo2().uordblks - before);
        benchmark::DoNotOptimize(worker);
    }
    state.counters["bytes_per_session"] = bytes;
}
BENCHMARK(BM_SessionMemoryPerWorker)->Unit(benchmark::kMillisecond);

}  // namespace
