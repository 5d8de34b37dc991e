#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/gpu_kernels/CandidateInputSource.h"
#include "simulation/gpu_kernels/CandidateScratch.h"
#include "simulation/gpu_kernels/CandidateSetup.h"
#include "simulation/gpu_kernels/SearchCandidateRun.h"
#include "simulation/gpu_kernels/SearchKernelParameters.h"

// The winner-state capture, one thread: the batch's winning candidate run
// again from the branch to its best tick into the full state record, as the
// CPU search captures the state of an improvement. A winner that is the
// incumbent already has its state.
namespace vantorel::simulation::gpu_kernels {

namespace search_winner_capture_detail {

// Runs to the winner's tick and stops there.
struct UntilTick {
    u32 lastTick;

    VANTOREL_HOST_DEVICE void BeforeTick(u32, const CudaCandidatePhysicsState&) {}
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
    // The tick changes nothing past the physics record: the run goes in the
    // slot's step state, and the full record takes its physics at the end.
    CudaCandidateState& captured = *p.winnerState;
    captured = *static_cast<const CudaCandidateState*>(p.branchState);
    CandidateStepState& state = SearchCandidateStepState(p.collision, slot);
    StartCandidateStepState(state, captured, winner.candidateId, 0);

    CandidateRunTimeline timeline{p.baselineTicks,  0, p.tickDurationMs, p.prestartDurationMs,
                                  p.branchTimeMs,   p.mutableBoundaryMs, p.evaluationStartTimeMs};
    const u32 lastTick = FirstEvaluationBaselineTick(timeline) + winner.evaluationTick;
    timeline.baselineTickCount = lastTick + 1;
    const CandidateSession session = ReadCandidateSession(facts);
    const CandidateTickWork work =
        SearchCandidateTickWork(p.collision, session.scene, session.shapes.shapes, session.shapes.count, slot);
    CandidateTickStages stages{session.forces, session.shapes.shapes, session.responseScene};
    search_winner_capture_detail::UntilTick observer{lastTick};
    VisitCandidateInputs(CandidateInputEncodingOf(p), slot, [&](auto inputs) {
        CandidateTickDecoder decoder(*p.branchControls, inputs, {p.prestartDurationMs, p.mutableBoundaryMs});
        return RunCandidateTicks(state, decoder, timeline, 0, stages, work, nullptr, observer);
    });
    static_cast<CudaCandidatePhysicsState&>(captured) = state;
    // The kernels leave a completing tick's estimate to the refinement.
    if (p.finishRefinements != nullptr && winner.preciseFinish && p.finishRefinements[slot].resolved) {
        captured.finishTime.present = 1;
        captured.finishTime.value = p.finishRefinements[slot].estimate;
    }
}

}  // namespace vantorel::simulation::gpu_kernels
