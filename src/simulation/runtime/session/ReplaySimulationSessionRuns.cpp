/*
 * Runs replays either as one whole timeline or as an incremental run that is started once and then
 * advanced in ranges. Both go through StartRun, which saves the reusable caches of the old
 * runtime, clears it, readies the backend and the map, and starts a new runtime. Host backends
 * then step tick by tick with the run's random state installed, while the CUDA backend passes its
 * ticks to RunTimelineOnCudaDevice. AdvanceIncremental relies on the runtime and seed left by
 * StartIncremental.
 */
#include "simulation/runtime/session/ReplaySimulationSession.h"

#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/core/func/GameRandomState.h"
#include "simulation/runtime/session/ReplaySimulationSessionImpl.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace replay_simulation_session_runs_detail {

// The deviation is measured from the write position, not the simulated one, although both are
// recorded. Without a comparison target the comparison stays empty.
ReplayTrajectoryObservation ObserveReplayTrajectory(const ReplaySimulationStepExecution& execution,
                                                    const ReplayControlTick& tick)
{
    ReplayTrajectoryObservation observation;
    observation.simulatedPosition = execution.simulatedFrame.position;
    observation.writePosition = execution.writeFrame.position;
    observation.finishTickMs = execution.finishTickMs;
    observation.finishTime = execution.finishTime;
    if (tick.comparisonTarget) {
        const GmVec3& target = *tick.comparisonTarget;
        ReplayTrajectoryDeviation deviation;
        deviation.targetPosition = target;
        deviation.delta.x = observation.writePosition.x - target.x;
        deviation.delta.y = observation.writePosition.y - target.y;
        deviation.delta.z = observation.writePosition.z - target.z;
        // The grouping is part of the result: binary floating-point addition is not associative,
        // so adding z earlier could change the last bit. A delta of (1, 2, 2) sums to 5, then 9,
        // and gives a distance of 3.
        deviation.distance = CIsqrt((deviation.delta.x * deviation.delta.x + deviation.delta.y * deviation.delta.y)
                                    + deviation.delta.z * deviation.delta.z);
        observation.comparison = deviation;
    }
    return observation;
}

void ReportFinish(ReplaySimulationTimelineResult& result, const ReplaySimulationRuntime& runtime)
{
    result.finishTimeMs = runtime.FinishTimeMs();
    result.finishTime = runtime.FinishTime();
    result.stuntsScore = runtime.StuntsScore();
    // Completion follows from having a finish time. Success below only means that the ticks ran,
    // so a car that did not reach the finish still gets it, with raceCompleted false.
    result.raceCompleted = result.finishTimeMs.has_value();
    result.result = ReplaySimulationRunResult::Success;
}

}  // namespace replay_simulation_session_runs_detail


// A fresh runtime on the session's race, started at the map's first start
// line. A runtime whose own start failed stays and refuses to step.
ReplaySimulationRunResult ReplaySimulationSession::Impl::StartRun(const ReplaySimulationDefinition& definition,
                                                                  const ReplayControlTick& firstTick,
                                                                  u32 validationSeed)
{
    // The cache and the compiled curves belong to the ending runtime, so both must be taken out
    // before ResetRuntime.
    KeepStaticTransformsOfRuntime();
    if (instance.runtime) {
        keptVehicleCompilation = instance.runtime->ReleaseOptimizedCpuVehicleCompilation();
    }
    instance.ResetRuntime();
    // Readied before the map and the new runtime, so a device refusal ends the start early.
    if (backend == vantorel::SimulationBackend::Cuda) {
        const ReplaySimulationRunResult prepared = PrepareCudaConfiguration(definition);
        if (prepared != ReplaySimulationRunResult::Success) {
            return prepared;
        }
    }
    if (const ReplaySimulationRunResult refusal = replayBackend->HostRunRefusal();
        refusal != ReplaySimulationRunResult::Success) {
        return refusal;
    }
    // The map has to be installed in the race before its start line is asked for and before a
    // runtime is built on that race.
    const ReplayMapSceneResult ready = mapScene.EnsureReady(instance.race);
    if (ready != ReplayMapSceneResult::Ready) {
        return MapReplaySceneResult(ready);
    }
    GmIso4 start;
    if (!mapScene.FirstStartLineSpawnLocation(start)) {
        return ReplaySimulationRunResult::MapStartUnavailable;
    }
    instance.runtime = std::make_unique<ReplaySimulationRuntime>(instance.race, *replayBackend);
    // Installed before Start, so that random numbers drawn while starting come from this run's own
    // sequence.
    const dodo::simulation::InstalledGameRandomState random(instance.randomState);
    const ReplaySimulationRunResult started =
        instance.runtime->Start(definition, mapScene, start, firstTick, validationSeed);
    // The kept data is handed over only to a runtime that started.
    if (started == ReplaySimulationRunResult::Success) {
        HandKeptStaticTransformsToRuntime();
        instance.runtime->AdoptOptimizedCpuVehicleCompilation(std::move(keptVehicleCompilation));
    }
    return started;
}

void ReplaySimulationSession::Impl::KeepStaticTransformsOfRuntime()
{
    if (!instance.runtime) {
        return;
    }
    std::unique_ptr<OptimizedCpuStaticSurfaceTransformCache> cache =
        instance.runtime->ReleaseOptimizedCpuStaticTransforms();
    // A runtime whose start failed has no generation recorded, so its cache is not taken and the
    // one kept earlier stays.
    if (cache != nullptr && runtimeCollisionSceneGeneration) {
        keptStaticTransforms = std::move(cache);
        keptStaticTransformsGeneration = runtimeCollisionSceneGeneration;
    }
    // Cleared even when no cache was taken, because the value describes a runtime that is about to
    // end.
    runtimeCollisionSceneGeneration.reset();
}

void ReplaySimulationSession::Impl::HandKeptStaticTransformsToRuntime()
{
    runtimeCollisionSceneGeneration = mapScene.InstalledCollisionSceneGeneration();
    // The kept cache is moved out whether or not it fits. One made on generation 4 is adopted if
    // generation 4 is still installed; if the map now stands at 5, it is destroyed when this
    // method returns.
    std::unique_ptr<OptimizedCpuStaticSurfaceTransformCache> cache = std::move(keptStaticTransforms);
    const std::optional<u64> generation = keptStaticTransformsGeneration;
    keptStaticTransformsGeneration.reset();
    // Only on the very installation it was made on: a reinstalled scene may
    // reuse the zone's address with other records.
    if (cache != nullptr && generation && generation == runtimeCollisionSceneGeneration) {
        instance.runtime->AdoptOptimizedCpuStaticTransforms(std::move(cache));
    }
}

ReplaySimulationTimelineResult ReplaySimulationSession::SimulateTimeline(const ReplaySimulationDefinition& definition,
                                                                         std::span<const ReplayControlTick> ticks,
                                                                         u32 validationSeed)
{
    namespace d = replay_simulation_session_runs_detail;
    ReplaySimulationTimelineResult result;
    // Must come before StartRun, which is given ticks.front(); an empty span has no first tick.
    if (ticks.empty()) {
        return result;
    }
    // This check and the reservation below come before StartRun, so a refusal here leaves an
    // earlier run in place.
    if (!dodo::simulation::DeterministicExecutionScope::IsActive()) {
        result.result = ReplaySimulationRunResult::DeterministicExecutionUnavailable;
        return result;
    }
    // Reserved once, so that the tick loop never allocates.
    const auto observed = static_cast<std::size_t>(
        std::count_if(ticks.begin(), ticks.end(), [](const ReplayControlTick& tick) { return tick.observe; }));
    try {
        result.observations.reserve(observed);
    } catch (const std::bad_alloc&) {
        result.result = ReplaySimulationRunResult::ObservationAllocationFailed;
        return result;
    }

    result.result = impl_->StartRun(definition, ticks.front(), validationSeed);
    if (result.result != ReplaySimulationRunResult::Success) {
        return result;
    }
    // The cursor is 0 because the span begins at the timeline's start. The device run's result is
    // returned in place of the one prepared above.
    if (impl_->backend == vantorel::SimulationBackend::Cuda) {
        return RunTimelineOnCudaDevice(ticks, validationSeed, 0);
    }
    // The state installed inside StartRun was released when that method returned, so it is
    // installed again for the stepping.
    const dodo::simulation::InstalledGameRandomState random(impl_->instance.randomState);
    ReplaySimulationRuntime& runtime = *impl_->instance.runtime;
    impl_->replayBackend->PrepareForTimeline(runtime);
    const ReplayBackend::Step step = impl_->replayBackend->SelectStep();
    // Every tick is stepped, the first included; a finish does not end the run.
    for (const ReplayControlTick& tick : ticks) {
        const ReplaySimulationStepExecution execution = step(runtime, tick);
        // Stops at the first failing tick. Observations and respawns gathered so far stay in the
        // result, but the finish fields are not filled in.
        if (execution.result != ReplaySimulationRunResult::Success) {
            result.result = execution.result;
            return result;
        }
        result.executedRespawnCount += execution.respawnExecutedCount;
        if (tick.observe) {
            result.observations.push_back(d::ObserveReplayTrajectory(execution, tick));
        }
    }
    d::ReportFinish(result, runtime);
    return result;
}

ReplaySimulationRunResult ReplaySimulationSession::StartIncremental(const ReplaySimulationDefinition& definition,
                                                                    const ReplayControlTick& firstTick,
                                                                    u32 validationSeed)
{
    namespace d = replay_simulation_session_runs_detail;
    if (!dodo::simulation::DeterministicExecutionScope::IsActive()) {
        return ReplaySimulationRunResult::DeterministicExecutionUnavailable;
    }
    const ReplaySimulationRunResult started = impl_->StartRun(definition, firstTick, validationSeed);
    if (started != ReplaySimulationRunResult::Success) {
        return started;
    }
    // Saved only after success, so a failed start does not replace the seed of the earlier one.
    impl_->incrementalValidationSeed = validationSeed;
    impl_->replayBackend->PrepareForIncremental(*impl_->instance.runtime);
    return started;
}

// Callers advance inside the deterministic scope they work in.
ReplaySimulationTimelineResult ReplaySimulationSession::AdvanceIncremental(std::span<const ReplayControlTick> ticks,
                                                                           std::size_t begin, std::size_t count)
{
    namespace d = replay_simulation_session_runs_detail;
    ReplaySimulationTimelineResult result;
    ReplaySimulationInstance& instance = impl_->instance;
    // Subtracting avoids the overflow that begin + count could have, and the test on begin before
    // it keeps the subtraction from wrapping. With 10 ticks, begin 8 and count 3, 3 > 2 is
    // refused; count 2 is accepted.
    if (!instance.runtime || begin > ticks.size() || count > ticks.size() - begin) {
        return result;
    }
    if (impl_->backend == vantorel::SimulationBackend::Cuda) {
        std::vector<ReplayControlTick> range;
        try {
            range.assign(ticks.begin() + static_cast<std::ptrdiff_t>(begin),
                         ticks.begin() + static_cast<std::ptrdiff_t>(begin + count));
        } catch (const std::bad_alloc&) {
            // Running out of memory for the copied range is reported with the same code as a
            // failed observation reserve.
            result.result = ReplaySimulationRunResult::ObservationAllocationFailed;
            return result;
        }
        // Passing begin as the cursor tells the device run where the range lies in the whole list:
        // begin 100 with count 50 sends ticks 100 to 149 and cursor 100.
        result = RunTimelineOnCudaDevice(range, impl_->incrementalValidationSeed, begin);
        // Counted since the incremental start, as the other backends count.
        if (result.result == ReplaySimulationRunResult::Success) {
            result.executedRespawnCount = instance.incrementalRespawnCount;
        }
        return result;
    }
    // Asked again for each advance on a host backend, in addition to the check made at the start.
    if (const ReplaySimulationRunResult refusal = impl_->replayBackend->HostRunRefusal();
        refusal != ReplaySimulationRunResult::Success) {
        result.result = refusal;
        return result;
    }
    ReplaySimulationRuntime& runtime = *instance.runtime;
    const dodo::simulation::InstalledGameRandomState random(instance.randomState);
    impl_->replayBackend->CertifyForAdvance(runtime);
    const ReplayBackend::Step step = impl_->replayBackend->SelectStep();
    // Host advances record no observations, even for ticks marked observe. A count of 0 steps
    // nothing and still reports the current finish state as a success.
    for (const ReplayControlTick& tick : ticks.subspan(begin, count)) {
        const ReplaySimulationStepExecution execution = step(runtime, tick);
        if (execution.result != ReplaySimulationRunResult::Success) {
            // Respawns of the steps before the failure are already in the instance's total, though
            // this result does not carry them.
            result.result = execution.result;
            return result;
        }
        instance.incrementalRespawnCount += execution.respawnExecutedCount;
    }
    d::ReportFinish(result, runtime);
    // A running total since the start: if one advance has 2 respawns and the next has 1, the
    // second reports 3. SimulateTimeline instead sums its own steps.
    result.executedRespawnCount = instance.incrementalRespawnCount;
    return result;
}
