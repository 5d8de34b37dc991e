/*
 * Runs a list of control ticks on the CPU from a given start state and records the outcome in the
 * layout of a device candidate, so that the two can be compared. The session is first put back to
 * the start, then stepped tick by tick while counts and observations build up, and its final clone
 * is encoded last. The session stays where the last step left it, so a caller that needs the start
 * state has to restore it.
 */
#include "simulation/runtime/session/ReplayCudaCpuCandidateRun.h"

#include "engine/core/binary32/ElementaryFunctions.h"
#include "simulation/runtime/gpu/CudaCandidateStateConversion.h"
#include "simulation/runtime/session/ReplayCudaByteComparison.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"

#include <memory>
#include <utility>

namespace replay_cuda_cpu_candidate_run_detail {

namespace sim = vantorel::simulation;

// As the device's timeline kernel records an observed tick.
sim::CudaTimelineObservation ObservationOf(const ReplaySimulationStepExecution& execution,
                                           const ReplayControlTick& tick)
{
    sim::CudaTimelineObservation observation;
    observation.simulatedPosition = execution.simulatedFrame.position;
    observation.writePosition = execution.writeFrame.position;
    // Without a target the comparison fields keep their defaults and hasComparison is not set.
    if (tick.comparisonTarget) {
        const GmVec3& target = *tick.comparisonTarget;
        const GmVec3& write = observation.writePosition;
        const GmVec3 delta{write.x - target.x, write.y - target.y, write.z - target.z};
        observation.hasComparison = 1;
        observation.comparisonTarget = target;
        observation.comparisonDelta = delta;
        // The distance comes from the write position, not the simulated one: a write position of
        // (3, 4, 0) and a target at the origin give a delta of (3, 4, 0) and a distance of 5.
        // Float addition is not associative, so regrouping the sum could change the last bits.
        observation.comparisonDistance = CIsqrt((delta.x * delta.x + delta.y * delta.y) + delta.z * delta.z);
    }
    if (execution.finishTickMs) {
        observation.hasFinishTick = 1;
        observation.finishTickMs = *execution.finishTickMs;
    }
    return observation;
}

}  // namespace replay_cuda_cpu_candidate_run_detail

bool RestoreReplayCudaStartState(ReplaySimulationSession& session, const ReplaySimulationInstanceClone& start)
{
    // The restore runs only once the prepare step has accepted the same clone.
    if (!session.PrepareRuntimeCloneRestore(start)) {
        return false;
    }
    session.RestoreRuntimeClone(start);
    return true;
}

bool RunReplayCudaCpuCandidate(ReplaySimulationSession& session, const ReplaySimulationInstanceClone& start,
                               std::span<const ReplayControlTick> ticks, u32 validationSeed, u64 initialControlCursor,
                               u32 candidateId, vantorel::simulation::CudaCandidateTimelineOutput& output,
                               std::string& failure)
{
    namespace d = replay_cuda_cpu_candidate_run_detail;
    if (!RestoreReplayCudaStartState(session, start)) {
        failure = "the session refused the start state";
        return false;
    }
    // The output may hold an earlier run, so its list and counts start afresh. On a later failure
    // they keep what was reached before it, and status is not written.
    output.observations.clear();
    output.executedTickCount = 0;
    output.executedRespawnCount = 0;
    for (const ReplayControlTick& tick : ticks) {
        const ReplaySimulationStepExecution execution = session.StepOptimizedCpuNativeBinary32ForTesting(tick);
        if (execution.result != ReplaySimulationRunResult::Success) {
            failure = "the CPU step failed at tick " + std::to_string(output.executedTickCount);
            return false;
        }
        // Counted after the step has succeeded, so a failure message gives the zero-based index of
        // the failed tick: if the third tick fails, it says tick 2.
        ++output.executedTickCount;
        output.executedRespawnCount += execution.respawnExecutedCount;
        if (tick.observe) {
            output.observations.push_back(d::ObservationOf(execution, tick));
        }
    }
    const std::shared_ptr<const ReplaySimulationInstanceClone> final = session.CaptureRuntimeClone();
    // The cursor moves on by the number of ticks given: from 10, a run of 4 ticks is encoded with
    // 14. The random state is the final clone's, not the start's.
    if (!final || d::sim::EncodeCudaCandidateState(*final, validationSeed, initialControlCursor + ticks.size(),
                                                   candidateId, final->randomState, &output.finalState) !=
                      d::sim::CudaStateConversionResult::Success) {
        failure = "the CPU's final state could not be encoded";
        return false;
    }
    ClearUnusedCudaStateSlots(output.finalState);
    output.status = d::sim::CudaTimelineStatus::Success;
    return true;
}
