#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/gpu_kernels/CandidateFinishRefinement.h"
#include "simulation/gpu_kernels/CandidateInputSource.h"
#include "simulation/gpu_kernels/CandidateScratch.h"
#include "simulation/gpu_kernels/CandidateSetup.h"
#include "simulation/gpu_kernels/SearchCandidateRun.h"
#include "simulation/gpu_kernels/SearchKernelParameters.h"

// The winner-state capture, one thread: the batch's winning candidate run
// again from the branch to its best tick into the full state record, as the
// CPU search captures the state of an improvement, with the finish estimate
// of a race it completed. A winner that is the incumbent already has its
// state.
namespace vantorel::simulation::gpu_kernels {

namespace search_winner_capture_detail {

// Runs to the winner's tick and stops there, keeping the state before each
// tick until the race is completed: at the end, the start of the tick that
// completed it.
struct UntilTick {
    u32 lastTick;
    CudaCandidatePhysicsState& beforeCompletion;
    u32 completingTick = 0;

    VANTOREL_HOST_DEVICE void BeforeTick(u32 tick, const CudaCandidatePhysicsState& state)
    {
        if (!state.race.progress.raceCompleted) {
            beforeCompletion = state;
            completingTick = tick;
        }
    }
    VANTOREL_HOST_DEVICE bool AfterTick(u32 tick, const CudaCandidatePhysicsState&) { return tick < lastTick; }
};

}  // namespace search_winner_capture_detail

template <typename Facts>
VANTOREL_SHARED_DEVICE_BODY VANTOREL_HOST_DEVICE void CaptureSearchWinnerState(const Facts& facts,
                                                   const cuda_search_detail::CaptureSearchWinnerStateParameters& p)
{
    const cuda_search_detail::DeviceSample& winner = *p.reductionOutput;
    if (!winner.valid || winner.slotIndex >= p.candidateCount) {
        return;
    }
    const u32 slot = winner.slotIndex;
    // The tick changes nothing past the physics record, the replacement
    // queue and the stunt records: the run goes in the slot's step state
    // with the full record's own stunt records, and the full record takes
    // the rest from it at the end.
    CudaCandidateState& captured = *p.winnerState;
    captured = *static_cast<const CudaCandidateState*>(p.branchState);
    CandidateStepState& state = SearchCandidateStepState(p.collision, slot);
    StartCandidateStepState(state, captured, winner.candidateId, 0);

    CandidateRunTimeline timeline{p.baselineTicks,  0, p.tickDurationMs, p.prestartDurationMs,
                                  p.branchTimeMs,   p.mutableBoundaryMs, p.evaluationStartTimeMs};
    const u32 lastTick = FirstEvaluationBaselineTick(timeline) + winner.evaluationTick;
    timeline.baselineTickCount = lastTick + 1;
    const CandidateSession session = ReadCandidateSession(facts);
    CandidateTickWork work =
        SearchCandidateTickWork(p.collision, session.scene, session.shapes.shapes, session.shapes.count, slot);
    work.stunts = {&captured.stunts, &captured.stuntEvents.count, captured.stuntEvents.values};
    CandidateTickStages stages{session.forces, session.shapes.shapes, session.responseScene};
    CudaCandidatePhysicsState& kept = SearchCandidateKeptState(p.collision, slot);
    search_winner_capture_detail::UntilTick observer{lastTick, kept};
    const CandidateRunResult run = VisitCandidateInputs(CandidateInputEncodingOf(p), slot, [&](auto inputs) {
        CandidateTickDecoder decoder(*p.branchControls, inputs, {p.prestartDurationMs, p.mutableBoundaryMs});
        return RunCandidateTicks(state, decoder, timeline, 0, stages, work, nullptr, observer);
    });
    static_cast<CudaCandidatePhysicsState&>(captured) = state;
    captured.collisionReplacementOverflow = state.collisionReplacementOverflow;
    // The kernels' ticks leave a completing tick's estimate to the
    // refinement, which times only the finish-time target's candidates.
    if (p.finishRefinements != nullptr && winner.preciseFinish && p.finishRefinements[slot].resolved) {
        captured.finishTime.present = 1;
        captured.finishTime.value = p.finishRefinements[slot].estimate;
        return;
    }
    if (run.end != CandidateRunEnd::Finished || !captured.race.progress.raceCompleted ||
        captured.finishTime.present != 0 || kept.race.progress.raceCompleted) {
        return;
    }
    const CudaControlTick tick = VisitCandidateInputs(CandidateInputEncodingOf(p), slot, [&](auto inputs) {
        CandidateTickDecoder decoder(*p.branchControls, inputs, {p.prestartDurationMs, p.mutableBoundaryMs});
        SkipCandidateTicks(decoder, timeline, observer.completingTick);
        return decoder.Decode(p.baselineTicks[observer.completingTick]);
    });
    // The step state is free again: the probes rerun the tick in it.
    static_cast<CudaCandidatePhysicsState&>(state) = kept;
    state.collisionReplacementOverflow.count = 0;
    // The probes rerun the tick, which the stunt records have seen already.
    work.stunts = {};
    const FinishBisection finish = RefineCandidateFinish(state, kept, tick, stages, work);
    if (finish.found) {
        captured.finishTime.present = 1;
        captured.finishTime.value = finish.estimate;
    }
}

}  // namespace vantorel::simulation::gpu_kernels
