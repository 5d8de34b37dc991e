#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/gpu_kernels/CandidateSimulationTick.h"
#include "simulation/gpu_kernels/CandidateTickStages.h"
#include "simulation/gpu_kernels/CandidateTicks.h"
#include "simulation/gpu_layouts/CudaControlTimeline.h"
#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"

// A search candidate's run from the branch: the baseline's ticks, each with
// the controls its own inputs hold, until an observer has seen enough.
namespace vantorel::simulation::gpu_kernels {

// The clocks of one branch. Race times are ms since the end of the
// pre-start; a baseline tick's time is the simulation time its step ends at.
struct CandidateRunTimeline {
    const CudaControlTick* baselineTicks = nullptr;
    u32 baselineTickCount = 0;
    u32 tickDurationMs = 0;
    u32 prestartDurationMs = 0;
    s64 branchTimeMs = 0;
    s64 mutableBoundaryMs = 0;
    s64 evaluationStartTimeMs = 0;
};

// The timeline a kernel's parameter record passes on.
template <typename Parameters>
VANTOREL_HOST_DEVICE CandidateRunTimeline CandidateRunTimelineOf(const Parameters& p)
{
    return {p.baselineTicks, p.baselineTickCount, p.tickDurationMs,       p.prestartDurationMs,
            p.branchTimeMs,  p.mutableBoundaryMs, p.evaluationStartTimeMs};
}

// The baseline tick after which the car stands at the first evaluation
// tick; the executor makes evaluation start at least one tick after the branch.
VANTOREL_HOST_DEVICE inline u32 FirstEvaluationBaselineTick(const CandidateRunTimeline& timeline)
{
    return static_cast<u32>(static_cast<u64>(timeline.evaluationStartTimeMs - timeline.branchTimeMs) /
                                timeline.tickDurationMs -
                            1);
}

// Race time once baseline tick `tick` has run.
VANTOREL_HOST_DEVICE inline u64 RaceTimeAfterTick(const CandidateRunTimeline& timeline, u32 tick)
{
    return static_cast<u64>(timeline.branchTimeMs) + (u64{tick} + 1) * timeline.tickDurationMs;
}

// Ticks between two looks at the cancellation word, which is host memory.
inline constexpr u32 CandidateCancellationInterval = 16;

enum class CandidateRunEnd : u32 {
    // The observer asked for no more ticks, or the ticks ran out.
    Finished = 0,
    Cancelled = 1,
    // The tick could not go on; the status says why.
    Failed = 2,
};

struct CandidateRunResult {
    CandidateRunEnd end = CandidateRunEnd::Finished;
    CudaSearchStatus status = CudaSearchStatus::Success;
    // The baseline tick that failed.
    u32 failedTick = 0;
};

// What a candidate tick's failure means for the candidate.
VANTOREL_HOST_DEVICE inline CudaSearchStatus CandidateTickFailureStatus(const CandidateTickOutcome& outcome,
                                                                        const CandidateTickStages& stages)
{
    switch (outcome.status) {
    case CandidateTickStatus::Success:
        return CudaSearchStatus::Success;
    case CandidateTickStatus::UnsupportedTransition:
        return CudaSearchStatus::UnsupportedPhysicsTransition;
    case CandidateTickStatus::CollisionFailed:
        return outcome.detail == static_cast<u32>(cuda::collision::Status::Overflow)
                   ? CudaSearchStatus::CapacityExceeded
                   : CudaSearchStatus::UnsupportedConfiguration;
    case CandidateTickStatus::RaceContactOverflow:
        return CudaSearchStatus::CapacityExceeded;
    case CandidateTickStatus::StageFailed:
        return stages.responseStatus == ContactSolveStatus::ReplacementOverflow ? CudaSearchStatus::CapacityExceeded
                                                                                : CudaSearchStatus::UnsupportedConfiguration;
    case CandidateTickStatus::StuntLogFull:
        return CudaSearchStatus::CapacityExceeded;
    }
    return CudaSearchStatus::UnsupportedConfiguration;
}

// Decodes the baseline ticks before `tick` without running them, so that a
// run resumed at `tick` from a kept state holds the right controls.
template <typename Inputs>
VANTOREL_HOST_DEVICE void SkipCandidateTicks(CandidateTickDecoder<Inputs>& decoder,
                                             const CandidateRunTimeline& timeline, u32 tick)
{
    for (u32 t = 0; t < tick && t < timeline.baselineTickCount; ++t) {
        decoder.Decode(timeline.baselineTicks[t]);
    }
}

// Runs baseline ticks from `firstTick` on. The observer is told of each:
//   void BeforeTick(u32 tick, const State&)
//   bool AfterTick(u32 tick, const State&)   false: no more ticks
template <typename State, typename Inputs, typename Observer>
VANTOREL_HOST_DEVICE CandidateRunResult RunCandidateTicks(State& state, CandidateTickDecoder<Inputs>& decoder,
                                                          const CandidateRunTimeline& timeline, u32 firstTick,
                                                          CandidateTickStages& stages, const CandidateTickWork& work,
                                                          const volatile u32* cancellation, Observer& observer)
{
    CandidateRunResult result;
    for (u32 t = firstTick; t < timeline.baselineTickCount; ++t) {
        if (cancellation != nullptr && (t - firstTick) % CandidateCancellationInterval == 0 && *cancellation != 0) {
            result.end = CandidateRunEnd::Cancelled;
            result.status = CudaSearchStatus::Cancelled;
            return result;
        }
        const CudaControlTick tick = decoder.Decode(timeline.baselineTicks[t]);
        observer.BeforeTick(t, state);
        const CandidateTickOutcome outcome = SimulateCandidateTick(state, tick, stages, work);
        if (outcome.status != CandidateTickStatus::Success) {
            result.end = CandidateRunEnd::Failed;
            result.status = CandidateTickFailureStatus(outcome, stages);
            result.failedTick = t;
            return result;
        }
        if (!observer.AfterTick(t, state)) {
            return result;
        }
    }
    return result;
}

}  // namespace vantorel::simulation::gpu_kernels
