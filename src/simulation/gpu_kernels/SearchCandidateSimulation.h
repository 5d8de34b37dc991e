/*
 * Runs one search candidate through the baseline's ticks and leaves its best scored tick in the
 * slot's sample. SimulateSearchCandidate resets the slot's outputs, builds the step state from the
 * branch and hands RunCandidateTicks an EvaluationObserver. The observer compares each tick with
 * the one before it, so it must see the ticks in order from the branch, including those before the
 * first evaluation tick. When the run has finished, the function copies the observer's result out
 * and sets the status word.
 */
#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/gpu_kernels/CandidateConditionCar.h"
#include "simulation/gpu_kernels/CandidateInputSource.h"
#include "simulation/gpu_kernels/CandidateScoring.h"
#include "simulation/gpu_kernels/CandidateScratch.h"
#include "simulation/gpu_kernels/CandidateSetup.h"
#include "simulation/gpu_kernels/SearchCandidateRun.h"
#include "simulation/gpu_kernels/SearchCandidateSample.h"
#include "simulation/gpu_kernels/SearchKernelParameters.h"

// One thread of the simulation kernel: the candidate of one slot, run from
// the branch with its own inputs and scored at the evaluation ticks as the
// CPU search scores a run. What it leaves per slot:
//   sample: the candidate's best tick, or unscored;
//   status: the generation's, or what stopped the run, with the number of
//     ticks the target scored;
//   for the finish-time target, the tick that completed the race without a
//     finish estimate and the state before it, which the refinement reads.
namespace vantorel::simulation::gpu_kernels {

// A slot whose run completed no race for the refinement to time.
inline constexpr u32 NoFinishRefinement = 0xFFFFFFFFu;

namespace search_candidate_simulation_detail {

// The evaluation ticks of one run, scored under the condition program; the
// stunt points are those of the run's stunt records, when it has them.
class EvaluationObserver {
public:
    // Keeps a reference to the parameter record, which must outlive the observer. firstTick_ is
    // computed from timeline_, so timeline_ has to stay declared before it.
    VANTOREL_HOST_DEVICE EvaluationObserver(const cuda_search_detail::SimulateSearchCandidatesParameters& p,
                                            const CudaCandidatePhysicsState& start, u64 iterations,
                                            CudaCandidatePhysicsState* refinementState, const CudaStuntState* stunts)
        : p_(p),
          timeline_(CandidateRunTimelineOf(p)),
          firstTick_(FirstEvaluationBaselineTick(timeline_)),
          scoring_(*p.evaluator),
          search_{iterations, p.lastImprovementTimeSeconds, p.lastRestartTimeSeconds, p.currentTimeSeconds},
          refinementState_(refinementState),
          stunts_(stunts)
    {
        // The branch state stands in as the tick before tick 0, so that the first AfterTick
        // already has something to compare with.
        previous_ = ScoredTickOf(start, static_cast<u64>(p.branchTimeMs), p.prestartDurationMs, StuntsScore());
        if (HasCondition()) {
            previousCar_ = ConditionCarOf(start);
        }
    }

    // Each evaluation tick overwrites the kept state. The run stops at the tick that completes the
    // race, so the copy left behind is that tick's start.
    VANTOREL_HOST_DEVICE void BeforeTick(u32 tick, const CudaCandidatePhysicsState& state)
    {
        // The finish refinement reruns the tick that completes the race.
        if (refinementState_ != nullptr && tick >= firstTick_) {
            *refinementState_ = state;
        }
    }

    // Scores the tick just run and returns false when no further tick can matter.
    VANTOREL_SHARED_DEVICE_BODY VANTOREL_HOST_DEVICE bool AfterTick(u32 tick, const CudaCandidatePhysicsState& state)
    {
        // With a branch at 1000 ms and 10 ms ticks, tick 0 is scored at race time 1010.
        const ScoredTick current =
            ScoredTickOf(state, RaceTimeAfterTick(timeline_, tick), p_.prestartDurationMs, StuntsScore());
        ConditionCar car;
        if (HasCondition()) {
            car = ConditionCarOf(state);
        }
        bool more = true;
        // With evaluation starting at 1500 ms, a branch at 1000 and 10 ms ticks, firstTick_ is 49;
        // tick 49 ends at 1500 and is evaluation tick 0.
        if (tick >= firstTick_) {
            const u32 evaluationTick = tick - firstTick_;
            // Without a condition program every evaluation tick counts. The program gets the
            // previous car too, so a condition can depend on the change between ticks.
            const bool holds =
                !HasCondition() ||
                CandidateConditionHolds(p_.conditionProgram, p_.conditionInstructionCount, previousCar_, car, search_);
            if (holds) {
                ++evaluatorCalls_;
                // Only a tick that meets the condition is marked for refinement; a finish that
                // already has a time needs none.
                if (refinementState_ != nullptr && current.raceCompleted && !current.hasFinishTime) {
                    refinementTick_ = evaluationTick;
                }
            }
            // Ticks that fail the condition are passed on as well, with the flag telling the
            // scoring so.
            scoring_.Observe(evaluationTick, previous_, current, holds);
            // With an evaluationTickCount of 5, evaluation tick 4 is the last, since 4 + 1 < 5 is
            // false.
            more = !current.raceCompleted && evaluationTick + 1 < p_.evaluationTickCount;
        }
        // Done before the evaluation window too; otherwise the first evaluation tick would be
        // compared with the branch and not with its direct predecessor.
        previous_ = current;
        previousCar_ = car;
        return more && !scoring_.SawNonFiniteMeasure();
    }

    VANTOREL_HOST_DEVICE const CandidateScoring& Scoring() const { return scoring_; }
    VANTOREL_HOST_DEVICE u64 EvaluatorCalls() const { return evaluatorCalls_; }
    VANTOREL_HOST_DEVICE u32 RefinementTick() const { return refinementTick_; }

private:
    VANTOREL_HOST_DEVICE bool HasCondition() const { return p_.conditionProgram != nullptr; }
    VANTOREL_HOST_DEVICE u32 StuntsScore() const { return stunts_ != nullptr ? stunts_->stuntsScore : 0; }

    const cuda_search_detail::SimulateSearchCandidatesParameters& p_;
    CandidateRunTimeline timeline_;
    u32 firstTick_;
    CandidateScoring scoring_;
    ConditionSearchValues search_;
    CudaCandidatePhysicsState* refinementState_;
    const CudaStuntState* stunts_;
    ScoredTick previous_;
    ConditionCar previousCar_;
    u64 evaluatorCalls_ = 0;
    u32 refinementTick_ = NoFinishRefinement;
};

// Replaces the whole word, so the status and the count of scored ticks have to be given together.
VANTOREL_HOST_DEVICE inline void SetStatus(const cuda_search_detail::SimulateSearchCandidatesParameters& p, u32 slot,
                                           CudaSearchStatus status, u64 evaluatorCalls)
{
    p.candidateStatuses[slot] =
        cuda_search_detail::DeviceCandidateStatus::Of(static_cast<u32>(status), evaluatorCalls).word;
}

}  // namespace search_candidate_simulation_detail

// Every early return leaves the sample unscored, because the score fields are copied only at the
// end.
template <typename Facts>
VANTOREL_SHARED_DEVICE_BODY VANTOREL_HOST_DEVICE void SimulateSearchCandidate(const Facts& facts,
                                                  const cuda_search_detail::SimulateSearchCandidatesParameters& p,
                                                  u32 slot)
{
    namespace d = search_candidate_simulation_detail;
    cuda_search_detail::DeviceSample& sample = p.candidateSamples[CandidateSampleIndex(slot)];
    sample = UnscoredSearchSample(p.firstCandidateId, slot);
    const bool finishTime = p.evaluator->kind == CudaSearchEvaluatorKind::FinishTime && p.refinementIndices != nullptr;
    // Reset before the first return, since the refinement kernel reads this index for the slot and
    // must not find one from an earlier batch.
    if (finishTime) {
        p.refinementIndices[slot] = NoFinishRefinement;
    }
    const cuda_search_detail::DeviceCandidateStatus generated{p.candidateStatuses[slot]};
    // The generation's status word stays as it is for a slot that is skipped here.
    if (generated.Status() != static_cast<u32>(CudaSearchStatus::Success) || p.candidateFlags[slot] == 0) {
        return;
    }
    // Who the candidate is, for a score this kernel or the refinement gives it.
    sample.inputCount = p.candidateWordsA[slot];
    sample.mutation = !p.baseline;
    const auto& branch = *static_cast<const CudaCandidatePhysicsState*>(p.branchState);
    if (SearchCandidatePreflight(facts, branch) != CudaSearchStatus::Success) {
        d::SetStatus(p, slot, CudaSearchStatus::UnsupportedConfiguration, 0);
        return;
    }

    const CandidateSession session = ReadCandidateSession(facts);
    CandidateStepState& state = SearchCandidateStepState(p.collision, slot);
    StartCandidateStepState(state, branch, p.firstCandidateId, slot);
    cuda_search_detail::SearchCandidateStunts* stunts = SearchCandidateStuntRecords(p.collision, slot);
    // The stunt records must be started before the observer is built, as its constructor already
    // reads their score.
    if (stunts != nullptr) {
        StartSearchCandidateStunts(*stunts, *static_cast<const CudaCandidateState*>(p.branchState));
    }
    const CandidateTickWork work =
        SearchCandidateTickWork(p.collision, session.scene, session.shapes.shapes, session.shapes.count, slot);
    CandidateTickStages stages{session.forces, session.shapes.shapes, session.responseScene};
    const u64 candidateId = p.firstCandidateId + slot;
    // Null for other targets, which spares them a state copy on each evaluation tick.
    auto* refinementState =
        finishTime ? static_cast<CudaCandidatePhysicsState*>(p.refinementStates) + slot : nullptr;
    // The baseline counts as 0 iterations; otherwise slot 3 of a batch starting at id 100 gives
    // 104.
    d::EvaluationObserver observer(p, state, p.baseline ? 0 : candidateId + 1, refinementState,
                                   stunts != nullptr ? &stunts->run : nullptr);
    const CandidateRunTimeline timeline = CandidateRunTimelineOf(p);

    // The visitor passes the inputs in the type of their encoding, so the tick loop is
    // instantiated per encoding. Starting at tick 0 means the decoder has nothing to skip.
    const CandidateRunResult run = VisitCandidateInputs(CandidateInputEncodingOf(p), slot, [&](auto inputs) {
        CandidateTickDecoder decoder(*p.branchControls, inputs, {p.prestartDurationMs, p.mutableBoundaryMs});
        return RunCandidateTicks(state, decoder, timeline, 0, stages, work, p.cancellation, observer);
    });
    // A cancelled or failed run drops any score it had reached, but still reports how many ticks
    // were scored.
    if (run.end != CandidateRunEnd::Finished) {
        d::SetStatus(p, slot, run.status, observer.EvaluatorCalls());
        return;
    }
    // A non-finite measure ends the tick loop as Finished, so it has to be told apart here.
    if (observer.Scoring().SawNonFiniteMeasure()) {
        d::SetStatus(p, slot, CudaSearchStatus::UnsupportedConfiguration, observer.EvaluatorCalls());
        return;
    }
    if (finishTime) {
        p.refinementIndices[slot] = observer.RefinementTick();
    }
    const cuda_search_detail::DeviceSample& best = observer.Scoring().Best();
    // Copied field by field so that the id, order key, slot, input count and mutation flag set
    // above survive.
    if (best.valid) {
        sample.valid = true;
        sample.preciseFinish = best.preciseFinish;
        sample.score = best.score;
        sample.timeMs = best.timeMs;
        sample.detail0 = best.detail0;
        sample.detail1 = best.detail1;
        sample.evaluationTick = best.evaluationTick;
    }
    d::SetStatus(p, slot, CudaSearchStatus::Success, observer.EvaluatorCalls());
}

}  // namespace vantorel::simulation::gpu_kernels
