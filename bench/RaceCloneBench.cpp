#include "engine/race/VIdavuDerorOdor.h"

#include <benchmark/benchmark.h>

namespace {

// A stunt run in its second minute: a full history, a flight running and a
// few hundred stunts in the log.
void RunStunts(VIdavuDerorOdor& race, u32 stunts)
{
    race.PrepareCheckpoints();
    race.ConfigureReplayStuntsSimulation(true, 0);
    ReplayStuntSimulationState record;
    record.vehicleLocation.SetIdentity();
    record.inputQueryTimeOffsetMs = 10;
    record.raceStart = true;
    for (u32 tick = 1; tick <= stunts * 40 + 20; ++tick) {
        record.tickTimeMs = tick * 10;
        record.hasWheelContact = tick % 40 == 0;
        record.vehicleLocation.translation.z = static_cast<float>(tick) * 0.2f;
        race.SetReplayStuntSimulationState(record);
        race.UpdateStunts();
        record.raceStart = false;
    }
}

// A search worker rewinds its race with its car for every candidate.
void BM_RaceCloneCaptureIntoKeptClone(benchmark::State& state)
{
    VIdavuDerorOdor race;
    RunStunts(race, static_cast<u32>(state.range(0)));
    VIdavuDerorOdor::RuntimeClone clone = race.CaptureRuntimeClone();
    for (auto _ : state) {
        race.CaptureRuntimeClone(clone);
        benchmark::DoNotOptimize(clone);
    }
}
BENCHMARK(BM_RaceCloneCaptureIntoKeptClone)->Arg(0)->Arg(256);

void BM_RaceClonePrepareAndRestore(benchmark::State& state)
{
    VIdavuDerorOdor race;
    RunStunts(race, static_cast<u32>(state.range(0)));
    const VIdavuDerorOdor::RuntimeClone clone = race.CaptureRuntimeClone();
    for (auto _ : state) {
        benchmark::DoNotOptimize(race.PrepareRuntimeCloneRestore(clone));
        race.RestoreRuntimeClone(clone);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RaceClonePrepareAndRestore)->Arg(0)->Arg(256);

// The stunt work of one airborne tick: histories, the tick's turn, the master check.
void BM_RaceStuntUpdateInFlight(benchmark::State& state)
{
    VIdavuDerorOdor race;
    RunStunts(race, 4);
    ReplayStuntSimulationState record;
    record.vehicleLocation.SetIdentity();
    record.inputQueryTimeOffsetMs = 10;
    u32 tickMs = 1000000;
    for (auto _ : state) {
        tickMs += 10;
        record.tickTimeMs = tickMs;
        race.SetReplayStuntSimulationState(record);
        race.UpdateStunts();
    }
    benchmark::DoNotOptimize(race.StuntsScore());
}
BENCHMARK(BM_RaceStuntUpdateInFlight);

}  // namespace
