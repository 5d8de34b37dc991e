#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/PortableElementaryFunctions.h"
#include "engine/core/math/GmMath.h"
#include "simulation/gpu_kernels/CandidateScratch.h"
#include "simulation/gpu_kernels/CandidateSetup.h"
#include "simulation/gpu_kernels/CandidateSimulationTick.h"
#include "simulation/gpu_kernels/CandidateTickStages.h"
#include "simulation/gpu_kernels/CandidateTicks.h"
#include "simulation/gpu_kernels/SearchCandidateRun.h"
#include "simulation/gpu_kernels/SessionFacts.h"
#include "simulation/gpu_kernels/TimelineKernelRecords.h"
#include "simulation/gpu_layouts/CudaTimelineBatch.h"

// One thread of the timeline kernel: a candidate of a timeline batch run in
// place from its own state through all its ticks, as the reference session
// runs a whole timeline, with an observation after each tick that asks for
// one. The tick that completes the race leaves its finish estimate to the
// refinement kernel. What it leaves per candidate: the state after the
// last tick it ran, its observations and its result.
namespace vantorel::simulation::gpu_kernels {

namespace timeline_candidate_run_detail {

// What a tick that could not go on means for the candidate: a limit of the
// kernels' records, or physics they do not simulate.
VANTOREL_HOST_DEVICE inline CudaTimelineStatus TimelineStatusOf(const CandidateTickOutcome& outcome,
                                                                const CandidateTickStages& stages)
{
    switch (CandidateTickFailureStatus(outcome, stages)) {
    case CudaSearchStatus::Success:
        return CudaTimelineStatus::Success;
    case CudaSearchStatus::CapacityExceeded:
        return CudaTimelineStatus::CapacityExceeded;
    default:
        return CudaTimelineStatus::UnsupportedPhysicsTransition;
    }
}

// The car after an observed tick, with its distance to the tick's target
// as the reference measures it.
VANTOREL_HOST_DEVICE inline CudaTimelineObservation Observation(const CudaCandidatePhysicsState& state,
                                                                const CudaControlTick& tick)
{
    CudaTimelineObservation observation;
    observation.simulatedPosition = state.body.current.position;
    observation.writePosition = state.body.write.position;
    if (tick.hasComparisonTarget != 0) {
        const GmVec3& target = tick.comparisonTarget;
        const GmVec3 delta = GmMath::Subtract(observation.writePosition, target);
        observation.hasComparison = 1;
        observation.comparisonTarget = target;
        observation.comparisonDelta = delta;
        observation.comparisonDistance =
            binary32_portable::Sqrt((delta.x * delta.x + delta.y * delta.y) + delta.z * delta.z);
    }
    if (state.race.progress.raceCompleted) {
        observation.hasFinishTick = 1;
        observation.finishTickMs = state.race.progress.lastPrepareTimeMs;
    }
    return observation;
}

VANTOREL_HOST_DEVICE inline void Fail(cuda_timeline_detail::DeviceTimelineResult& result, CudaTimelineStatus status,
                                      u32 tick, u32 detail)
{
    result.status = static_cast<u32>(status);
    result.failureTick = tick;
    result.failureDetail = detail;
}

}  // namespace timeline_candidate_run_detail

// True when both session blocks and the candidate's record are of the
// layouts the kernels were built for.
template <typename Facts>
VANTOREL_HOST_DEVICE bool TimelineLayoutsMatch(const Facts& facts, const CudaCandidatePhysicsState& state)
{
    return SessionLayoutsMatch(facts) && state.schemaVersion == CudaCandidatePhysicsState::SchemaVersion;
}

template <typename Facts>
VANTOREL_SHARED_DEVICE_BODY VANTOREL_HOST_DEVICE void ExecuteTimelineCandidate(
    const Facts& facts, const cuda_timeline_detail::ExecuteTimelineParameters& p, u32 candidate)
{
    namespace d = timeline_candidate_run_detail;
    cuda_timeline_detail::DeviceTimelineResult& result = p.results[candidate];
    result = {};
    const cuda_timeline_detail::DeviceTimelineDescriptor& descriptor = p.descriptors[candidate];
    CudaCandidateState& state = p.states[candidate];
    if (!TimelineLayoutsMatch(facts, state)) {
        d::Fail(result, CudaTimelineStatus::SchemaMismatch, cuda_timeline_detail::NoTick, 0);
        return;
    }
    const CandidateSession session = ReadCandidateSession(facts);
    const CandidateTickWork work = TimelineCandidateTickWork(p.collisionScratch, session.scene,
                                                             session.forces.vehicle.tuning, session.shapes.shapes,
                                                             session.shapes.count, candidate);
    CandidateTickStages stages{session.forces, session.shapes.shapes, session.responseScene};
    CudaTimelineObservation* slots =
        p.observations != nullptr ? p.observations + descriptor.firstObservation : nullptr;

    // The word is set before the launch; looked at now and then, as the
    // search's candidates look at theirs.
    const auto cancelled = [&](u32 t) {
        return p.cancellation != nullptr && t % CandidateCancellationInterval == 0 && *p.cancellation != 0;
    };
    if (cancelled(0)) {
        d::Fail(result, CudaTimelineStatus::Cancelled, 0, 0);
        return;
    }
    for (u32 t = 0; t < descriptor.tickCount; ++t) {
        if (t != 0 && cancelled(t)) {
            d::Fail(result, CudaTimelineStatus::Cancelled, t, 0);
            return;
        }
        const CudaControlTick& tick = p.ticks[descriptor.firstTick + t];
        const CandidateTickOutcome outcome = SimulateCandidateTick(state, tick, stages, work);
        result.executedRespawnCount += outcome.respawns;
        if (outcome.status != CandidateTickStatus::Success) {
            d::Fail(result, d::TimelineStatusOf(outcome, stages), t,
                    cuda_timeline_detail::TimelineFailureDetail(static_cast<u32>(outcome.status), outcome.detail));
            return;
        }
        ++result.executedTickCount;
        if (tick.observe != 0 && slots != nullptr && result.observationCount < descriptor.observationCount) {
            slots[result.observationCount++] = d::Observation(state, tick);
        }
    }
    result.status = static_cast<u32>(CudaTimelineStatus::Success);
}

}  // namespace vantorel::simulation::gpu_kernels
