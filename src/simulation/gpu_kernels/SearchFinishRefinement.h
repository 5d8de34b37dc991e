/*
 * Reruns the single tick in which a candidate completed the race, to find the finish time inside
 * it. The simulation kernel must have run first: it supplies the status, the index of the
 * evaluation tick and the state at that tick's start. The tick's controls are recovered by
 * decoding the candidate's inputs from the branch, without repeating the physics.
 * RefineCandidateFinish then yields bounds and an estimate, which become the sample's score.
 */
#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/gpu_kernels/CandidateFinishRefinement.h"
#include "simulation/gpu_kernels/CandidateInputSource.h"
#include "simulation/gpu_kernels/CandidateScratch.h"
#include "simulation/gpu_kernels/CandidateSetup.h"
#include "simulation/gpu_kernels/SearchCandidateRun.h"
#include "simulation/gpu_kernels/SearchCandidateSample.h"
#include "simulation/gpu_kernels/SearchCandidateSimulation.h"
#include "simulation/gpu_kernels/SearchKernelParameters.h"
#include "simulation/search_arithmetic/TargetScores.h"

// One thread of the finish refinement: a candidate whose run completed the
// race without a finish estimate gets the reference's estimate of that
// tick, and with it the finish-time target's score. What it leaves per
// slot: the refinement (resolved, or failed where the tick gives none), and
// the sample scored when resolved.
namespace vantorel::simulation::gpu_kernels {

template <typename Facts>
VANTOREL_SHARED_DEVICE_BODY VANTOREL_HOST_DEVICE void RefineSearchFinishTime(const Facts& facts,
                                                 const cuda_search_detail::RefineSearchFinishTimesParameters& p,
                                                 u32 slot)
{
    cuda::finish::Refinement& refinement = p.finishRefinements[slot];
    // Cleared before the checks, so a slot with nothing to refine doesn't keep a result from an
    // earlier batch.
    refinement = {};
    const cuda_search_detail::DeviceCandidateStatus status{p.candidateStatuses[slot]};
    const u32 evaluationTick = p.refinementIndices[slot];
    if (status.Status() != static_cast<u32>(CudaSearchStatus::Success) || p.candidateFlags[slot] == 0 ||
        evaluationTick == NoFinishRefinement || (p.cancellation != nullptr && *p.cancellation != 0)) {
        return;
    }
    const CandidateRunTimeline timeline = CandidateRunTimelineOf(p);
    // Turns the evaluation tick back into a baseline tick: with a first evaluation tick of 49,
    // evaluation tick 7 is baseline tick 56.
    const u32 tickIndex = FirstEvaluationBaselineTick(timeline) + evaluationTick;
    if (tickIndex >= p.baselineTickCount) {
        refinement.failed = true;
        return;
    }
    const CandidateSession session = ReadCandidateSession(facts);
    CandidateStepState& state = SearchCandidateStepState(p.collision, slot);
    // The tick's start, kept by the simulation; its record then holds each
    // substep's start.
    auto& kept = static_cast<CudaCandidatePhysicsState*>(const_cast<void*>(p.refinementStates))[slot];
    // Assigns only the physics part of the step state; what CandidateStepState adds to it is not
    // touched by this copy.
    static_cast<CudaCandidatePhysicsState&>(state) = kept;
    // The rerun has to count its own overflow from zero.
    state.collisionReplacementOverflow.count = 0;
    const CandidateTickWork work =
        SearchCandidateTickWork(p.collision, session.scene, session.shapes.shapes, session.shapes.count, slot);
    CandidateTickStages stages{session.forces, session.shapes.shapes, session.responseScene};
    // Controls carry over from tick to tick, so all earlier ticks are decoded before the one
    // wanted.
    const CudaControlTick tick = VisitCandidateInputs(CandidateInputEncodingOf(p), slot, [&](auto inputs) {
        CandidateTickDecoder decoder(*p.branchControls, inputs, {p.prestartDurationMs, p.mutableBoundaryMs});
        SkipCandidateTicks(decoder, timeline, tickIndex);
        return decoder.Decode(p.baselineTicks[tickIndex]);
    });

    const FinishBisection finish = RefineCandidateFinish(state, kept, tick, stages, work);
    // Exactly one of the two flags is set from here on.
    refinement.resolved = finish.found;
    refinement.failed = !finish.found;
    refinement.estimate = finish.estimate;
    if (!finish.found) {
        return;
    }
    // A fresh measure, because this one tick is all it has to judge. Both bounds and the estimate
    // are converted with the pre-start duration first.
    FinishTimeMeasure measure;
    const TickMeasure score = measure.Observe(true, true, RaceClockFinishNs(finish.estimate.lowerBoundNs, p.prestartDurationMs),
                                              RaceClockFinishNs(finish.estimate.upperBoundNs, p.prestartDurationMs),
                                              RaceClockFinishNs(finish.estimate.estimatedNs, p.prestartDurationMs));
    // The refinement stays resolved here even though the sample remains unscored.
    if (!score.present) {
        return;
    }
    // Identity, input count and mutation flag were filled in by the simulation and are kept.
    cuda_search_detail::DeviceSample& sample = p.candidateSamples[CandidateSampleIndex(slot)];
    sample.valid = true;
    sample.preciseFinish = true;
    sample.score = score.value;
    sample.timeMs = FinishTimeMs(score.value);
    // Counted from the first evaluation tick, as in samples scored by the simulation, not from the
    // branch.
    sample.evaluationTick = evaluationTick;
}

}  // namespace vantorel::simulation::gpu_kernels
