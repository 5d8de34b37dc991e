/*
 * Plays one candidate through the evaluation window tick by tick and keeps the state that beats
 * the best so far. The sandbox must stand at the branch time with the candidate's inputs loaded;
 * it is brought to one tick before the window and then stepped. A tick passes the optional
 * condition, then the evaluator, then the comparison with the best. An accepted tick replaces the
 * best at once, so later ticks of the same run must beat it. Results go out through the publishing
 * functions at the end, which also serve callers outside the class.
 */
#include "search/run/PlanEvaluation.h"

#include "search/condition/EvaluateConditionProgram.h"
#include "search/evaluation/CandidateOrdering.h"
#include "search/run/AdvanceSandbox.h"
#include "search/run/RunControlCalls.h"
#include "search/run/SearchClock.h"
#include "search/run/UnwrapSearchStep.h"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <utility>

namespace quenwick {

// The window begins one tick early so that the first step lands on the plan's start, and the end
// is included. With start 1000, end 1050 and a tick of 10, evaluation begins at 990 and steps 6
// ticks, 1000 to 1050. The tick duration must not be 0, because the count divides by it.
PlanEvaluation::PlanEvaluation(const SearchExecutionContext& context, const EvaluationPlan& plan,
                               std::int64_t branchTimeMs, SearchBestCandidate& best, SearchRunTally& tally)
    : context_(context),
      branchTimeMs_(branchTimeMs),
      evaluationBeginMs_(plan.startMs - std::int64_t{context.tickDurationMs}),
      evaluationTickCount_(static_cast<std::uint64_t>((plan.endMs - plan.startMs) / context.tickDurationMs) + 1),
      best_(best),
      tally_(tally)
{
}

bool PlanEvaluation::EvaluateCandidateAtPlan(bool fromIteration, std::optional<std::uint64_t> iterationIndex,
                                             std::uint64_t mutationCount, std::uint64_t candidateInputCount)
{
    const SearchRunControl* control = context_.runControl;
    // The view just before the window serves as the previous state of the first scored tick. A
    // branch time later than this point makes the call throw.
    std::optional<StateView> previous =
        AdvanceSandboxTo(context_.sandbox, static_cast<std::uint64_t>(branchTimeMs_),
                         static_cast<std::uint64_t>(evaluationBeginMs_), context_.tickDurationMs, control);
    const std::unique_ptr<IterationEvaluationSession> session = context_.evaluator.CreateSession();
    // Condition programs see 0 for the baseline and the index plus one for an iteration, so index
    // 0 gives 1. An iteration without an index also gives 1.
    const std::uint64_t iterationNumber = !fromIteration ? 0 : iterationIndex ? *iterationIndex + 1 : 1;

    bool accepted = false;
    for (std::uint64_t tick = 0; tick < evaluationTickCount_; ++tick) {
        ThrowIfCancelled(control);
        StateView current = UnwrapSearchStep(context_.sandbox.AdvanceTicks(1), "advancing evaluation tick");
        const double wallClockSeconds = WallClockSeconds();

        bool scored = true;
        // Without a program, scoring is attempted on each tick. A tick that fails the condition is
        // not shown to the session and not counted, but it still becomes the previous state of the
        // next tick.
        if (context_.conditionProgram != nullptr) {
            const ConditionEvaluationContext conditionContext{iterationNumber, tally_.lastImprovementTimeSeconds,
                                                              context_.lastRestartTimeSeconds, wallClockSeconds};
            scored = EvaluateConditionProgram(*context_.conditionProgram, *previous, current, conditionContext);
        }
        std::optional<IterationScore> score;
        if (scored) {
            score = session->Evaluate(previous, current);
            // Counts calls, including those that answer no score.
            ++tally_.evaluationCount;
        }
        if (score) {
            if (!std::isfinite(score->score) || !std::isfinite(score->timeMs)) {
                throw std::runtime_error("iteration evaluator returned a non-finite result");
            }
            // Read inside the loop because Accept may have replaced the best inputs on an earlier
            // tick.
            const std::uint64_t bestInputCount = best_.inputs.size();
            if (ImprovesOnBest(context_.evaluator, *score, candidateInputCount, best_.score, bestInputCount)) {
                // Runs before Accept copies the score, so whatever it adds to the score is stored
                // with the best.
                session->Describe(*score);
                Accept(*score, current, fromIteration, iterationIndex, mutationCount, wallClockSeconds);
                accepted = true;
            }
        }
        // Read before the view is moved from. The finishing tick has already been scored by now;
        // the ticks after it are not run.
        const bool raceCompleted = current.raceCompleted;
        previous = std::move(current);
        if (raceCompleted) {
            break;
        }
    }
    // True when at least one tick was accepted, even if several were.
    return accepted;
}

void PlanEvaluation::Accept(const IterationScore& score, const StateView& view, bool fromIteration,
                            std::optional<std::uint64_t> iterationIndex, std::uint64_t mutationCount,
                            double wallClockSeconds)
{
    // Both are taken while the sandbox still stands at the scored tick, and before the best is
    // touched, so an exception from either step leaves the former best whole.
    vantorel::experimental::PhysicsSandboxState state =
        UnwrapSearchStep(context_.sandbox.CaptureState(), "capturing improved state");
    InputEventList inputs = UnwrapSearchStep(context_.sandbox.ReadInputs(), "reading improved inputs");
    best_.score = score;
    best_.fromIteration = fromIteration;
    best_.iterationIndex = iterationIndex;
    best_.mutationCount = mutationCount;
    best_.view = view;
    best_.state = std::move(state);
    best_.inputs = std::move(inputs);

    const std::int64_t nowNs = MonotonicNowNs();
    // The baseline sets the first best without counting as an improvement. The wall-clock time
    // stored here reaches the condition program from the next tick on.
    if (fromIteration) {
        ++tally_.improvementCount;
        tally_.timeToLastImprovementNs = nowNs - tally_.startNs;
        tally_.lastImprovementTimeSeconds = wallClockSeconds;
    }
    // An improvement goes out at once; the baseline waits its turn.
    PublishSearchStatisticsAt(context_.runControl, best_, tally_, nowNs, !fromIteration);
}

void PublishSearchStatistics(const SearchRunControl* control, const SearchBestCandidate& best,
                             const SearchRunTally& tally, std::int64_t elapsedNs)
{
    if (control == nullptr) {
        return;
    }
    if (control->statistics) {
        control->statistics({tally.iterationCount, elapsedNs});
    }
    // Testing the slot first avoids copying the whole input list when nobody listens. The timeline
    // stays empty here.
    if (control->liveUpdate && best.score) {
        SearchLiveUpdate update;
        update.fromIteration = best.fromIteration;
        update.iterationIndex = best.iterationIndex;
        update.mutationCount = best.mutationCount;
        update.score = *best.score;
        update.view = best.view;
        update.inputs = best.inputs;
        update.iterationCount = tally.iterationCount;
        update.evaluationCount = tally.evaluationCount;
        update.improvementCount = tally.improvementCount;
        update.totalMutationCount = tally.totalMutationCount;
        update.elapsedNs = elapsedNs;
        update.timeToLastImprovementNs = tally.timeToLastImprovementNs;
        control->liveUpdate(update);
    }
}

// An unthrottled call also restarts the interval, so the next throttled one waits its full length
// from there.
void PublishSearchStatisticsAt(const SearchRunControl* control, const SearchBestCandidate& best,
                               SearchRunTally& tally, std::int64_t nowNs, bool throttled)
{
    // A call exactly one interval after the last publication goes out.
    if (throttled && nowNs - tally.lastPublicationNs < kPublicationIntervalNs) {
        return;
    }
    PublishSearchStatistics(control, best, tally, nowNs - tally.startNs);
    tally.lastPublicationNs = nowNs;
}

}  // namespace quenwick
