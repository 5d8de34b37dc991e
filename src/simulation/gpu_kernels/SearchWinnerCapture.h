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
// again from the branch to its best tick, in the full state record, as the
// CPU search captures the state of an improvement, with the finish estimate
// of a race it completed. A winner that is the incumbent already has its
// state.
namespace vantorel::simulation::gpu_kernels {

VANTOREL_HOST_DEVICE inline CandidateInputEncoding CandidateInputEncodingOf(
    const cuda_search_detail::CaptureSearchWinnerStateParameters& p)
{
    return {p.windowInputs,   p.windowInputCount, p.candidateInputs,     p.compactValues,
            p.compactOffsets, p.compactInputCount, p.flags,              p.editStorage,
            p.sparseStorage,  p.windowEventCapacity, p.candidateWordsA};
}

namespace search_winner_capture_detail {

// Runs to the winner's tick and stops there, keeping the state before each
// tick until the race is completed: at the end, the start of the tick that
// completed it.
struct UntilTick {
    u32 lastTick;
    CudaCandidatePhysicsState& beforeCompletion;
    u32 completingTick = 0;

    VANTOREL_HOST_DEVICE void BeforeTick(u32 tick, const CudaCandidateState& state)
    {
        if (!state.race.progress.raceCompleted) {
            beforeCompletion = state;
            completingTick = tick;
        }
    }
    VANTOREL_HOST_DEVICE bool AfterTick(u32 tick, const CudaCandidateState&) { return tick < lastTick; }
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
    CudaCandidateState& state = *p.winnerState;
    state = *static_cast<const CudaCandidateState*>(p.branchState);
    state.candidateId = static_cast<u32>(winner.candidateId);

    CandidateRunTimeline timeline{p.baselineTicks,  0, p.tickDurationMs, p.prestartDurationMs,
                                  p.branchTimeMs,   p.mutableBoundaryMs, p.evaluationStartTimeMs};
    const u32 lastTick = FirstEvaluationBaselineTick(timeline) + winner.evaluationTick;
    timeline.baselineTickCount = lastTick + 1;
    const CandidateSession session = ReadCandidateSession(facts);
    const CandidateTickWork work =
        SearchCandidateTickWork(p.collision, session.scene, session.shapes.shapes, session.shapes.count, slot);
    CandidateTickStages stages{session.forces, session.shapes.shapes, session.responseScene};
    CudaCandidatePhysicsState& kept = SearchCandidateKeptState(p.collision, slot);
    search_winner_capture_detail::UntilTick observer{lastTick, kept};
    const CandidateRunResult run = VisitCandidateInputs(CandidateInputEncodingOf(p), slot, [&](auto inputs) {
        CandidateTickDecoder decoder(*p.branchControls, inputs, {p.prestartDurationMs, p.mutableBoundaryMs});
        return RunCandidateTicks(state, decoder, timeline, 0, stages, work, nullptr, observer);
    });
    // The kernels' ticks leave a completing tick's estimate to the
    // refinement, which times only the finish-time target's candidates.
    if (p.finishRefinements != nullptr && winner.preciseFinish && p.finishRefinements[slot].resolved) {
        state.finishTime.present = 1;
        state.finishTime.value = p.finishRefinements[slot].estimate;
        return;
    }
    if (run.end != CandidateRunEnd::Finished || !state.race.progress.raceCompleted || state.finishTime.present != 0 ||
        kept.race.progress.raceCompleted) {
        return;
    }
    const CudaControlTick tick = VisitCandidateInputs(CandidateInputEncodingOf(p), slot, [&](auto inputs) {
        CandidateTickDecoder decoder(*p.branchControls, inputs, {p.prestartDurationMs, p.mutableBoundaryMs});
        SkipCandidateTicks(decoder, timeline, observer.completingTick);
        return decoder.Decode(p.baselineTicks[observer.completingTick]);
    });
    CandidateStepState& probe = SearchCandidateStepState(p.collision, slot);
    static_cast<CudaCandidatePhysicsState&>(probe) = kept;
    probe.collisionReplacementOverflow.count = 0;
    const FinishBisection finish = RefineCandidateFinish(probe, kept, tick, stages, work);
    if (finish.found) {
        state.finishTime.present = 1;
        state.finishTime.value = finish.estimate;
    }
}

}  // namespace vantorel::simulation::gpu_kernels
