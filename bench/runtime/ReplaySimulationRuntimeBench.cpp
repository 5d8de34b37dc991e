/*
 * Measures what it costs to capture a runtime's state, to restore it, and to step one tick on the
 * reference backend. Each benchmark builds its own DrivenRuntime, which has already stepped
 * through the first half of its drive, so all of them measure from the same point. A clone must be
 * captured before it can be prepared and restored, and the tick benchmark uses that same pair to
 * rewind when its ticks run out.
 */
#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/race/VIdavuDerorOdor.h"
#include "simulation/backends/ReplayBackends.h"
#include "simulation/replay/ReplayMapScene.h"
#include "simulation/runtime/ReplaySimulationRuntime.h"
#include "simulation/runtime/definition/BuildReplaySimulationDefinition.h"

#include "support/vehicle/SyntheticVehicleBundle.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

ReplaySimulationDefinition Definition()
{
    return BuildReplaySimulationDefinition(vehicletest::MakeSyntheticVehicleBundle(), std::nullopt).Value();
}

// The tick at index i has time 10 * (i + 1), so the first stands at 10 ms, not 0. The third
// control holds 0.5 for 25 ticks, then -0.5 for 25. The count must be at least 1, because the
// first tick is written after the loop.
std::vector<ReplayControlTick> Drive(u32 count)
{
    std::vector<ReplayControlTick> ticks(count);
    for (u32 index = 0; index < count; ++index) {
        ticks[index].periodMs = 10;
        ticks[index].timeMs = 10 * (index + 1);
        ticks[index].controls = {1.0f, 0.0f, index % 50 < 25 ? 0.5f : -0.5f};
    }
    ticks[0].actions.establishRaceSpawn = true;
    ticks[0].actions.enableRaceSimulation = true;
    return ticks;
}

// A runtime a second into a drive in an empty world.
struct DrivenRuntime {
    DrivenRuntime() : runtime(race, *vantorel::simulation::MakeReplayBackend(vantorel::SimulationBackend::Reference))
    {
        GmIso4 spawn;
        spawn.SetIdentity();
        runtime.Start(definition, mapScene, spawn, ticks.front(), 0);
        // Consumes ticks 0 to 99, up to time 1000 ms, and leaves 100 to 199 for the benchmark.
        for (u32 index = 0; index < 100; ++index) {
            runtime.Step(ticks[index]);
        }
    }

    // Members are built in this order: race must come before runtime, which is constructed from
    // it.
    std::vector<ReplayControlTick> ticks = Drive(200);
    ReplaySimulationDefinition definition = Definition();
    VIdavuDerorOdor race;
    ReplayMapScene mapScene;
    ReplaySimulationRuntime runtime;
};

// A search restarts every candidate from a captured state: capture and
// restore must cost far less than a tick.
void BM_RuntimeCloneCapture(benchmark::State& state)
{
    dodo::simulation::DeterministicExecutionScope scope;
    DrivenRuntime driven;
    // This capture creates the clone; the loop then captures into the same object.
    ReplaySimulationRuntime::RuntimeClone clone = *driven.runtime.CaptureRuntimeClone();
    for (auto _ : state) {
        driven.runtime.CaptureRuntimeClone(clone);
        benchmark::DoNotOptimize(clone);
    }
}
BENCHMARK(BM_RuntimeCloneCapture);

void BM_RuntimeClonePrepareAndRestore(benchmark::State& state)
{
    dodo::simulation::DeterministicExecutionScope scope;
    DrivenRuntime driven;
    const ReplaySimulationRuntime::RuntimeClone clone = *driven.runtime.CaptureRuntimeClone();
    for (auto _ : state) {
        benchmark::DoNotOptimize(driven.runtime.PrepareRuntimeCloneRestore(clone));
        driven.runtime.RestoreRuntimeClone(clone);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RuntimeClonePrepareAndRestore);

// One reference tick of the car in the air.
void BM_RuntimeReferenceTickInTheAir(benchmark::State& state)
{
    dodo::simulation::DeterministicExecutionScope scope;
    DrivenRuntime driven;
    const ReplaySimulationRuntime::RuntimeClone clone = *driven.runtime.CaptureRuntimeClone();
    u32 index = 100;
    for (auto _ : state) {
        benchmark::DoNotOptimize(driven.runtime.Step(driven.ticks[index]));
        // After tick 199 the index reaches 200. The state goes back to the clone and the index to
        // 100 together, so each tick follows the state it belongs to, and the paused timer leaves
        // the rewind out.
        if (++index == driven.ticks.size()) {
            state.PauseTiming();
            driven.runtime.PrepareRuntimeCloneRestore(clone);
            driven.runtime.RestoreRuntimeClone(clone);
            index = 100;
            state.ResumeTiming();
        }
    }
    state.counters["ticks_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RuntimeReferenceTickInTheAir);

}  // namespace
