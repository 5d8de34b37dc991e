
/*
 * Runs the brute-force search on a GPU session: it scores the baseline, then launches batches of
 * candidates until a stop request or the iteration limit. Each turn takes a size from
 * RequestedSize and passes it to RunOneBatch, which folds the results into the best candidate and
 * the tally and feeds the calibration. With auto-promotion, an improvement makes the best inputs
 * the new baseline and the session is rebuilt around them. A stop leads to Finish and its
 * consistency checks, while a cancellation leaves as SearchCancelled without a result.
 */
#include "search/gpu/ApplyCudaBatchBest.h"
#include "search/gpu/CudaBatchLaunchCheck.h"
#include "search/gpu/CudaBatchSlice.h"
#include "search/gpu/CudaCalibrationLog.h"
#include "search/gpu/CudaThroughputCalibration.h"
#include "search/gpu/RunCudaBasicBruteForce.h"
#include "search/run/PlanEvaluation.h"
#include "search/run/RunControlCalls.h"
#include "search/run/SameStateView.h"
#include "search/run/SearchBestCandidateResult.h"
#include "search/run/UnwrapSearchStep.h"

#include "inputs/events/InputEventList.h"

#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>

namespace quenwick {

namespace run_cuda_basic_brute_force_detail {

using vantorel::experimental::PhysicsSandboxCudaFinishTimeEvaluator;
using vantorel::experimental::PhysicsSandboxCudaVelocityEvaluator;

// Moves the value out of the outcome, or throws with the step's name and any diagnostic, as in
// "evaluating CUDA baseline failed: ...".
template<typename T>
T Unwrap(CudaSessionOutcome<T>&& outcome, const char* step)
{
    if (!outcome.value) {
        std::string text = std::string(step) + " failed";
        if (!outcome.diagnostic.empty()) {
            text += ": " + outcome.diagnostic;
        }
        throw std::runtime_error(text);
    }
    return std::move(*outcome.value);
}

// The variant's index is cast straight to the enum, so both must list the targets in the same
// order: index 0 is Velocity, index 4 StuntPoints. Reordering either one would label winners
// wrongly. Only a velocity evaluator can set the projected flag.
CudaWinnerEvaluator WinnerEvaluator(const vantorel::experimental::PhysicsSandboxCudaEvaluator& evaluator)
{
    const auto* velocity = std::get_if<PhysicsSandboxCudaVelocityEvaluator>(&evaluator);
    return {static_cast<CudaWinnerTarget>(evaluator.index()), velocity != nullptr && velocity->projected};
}

// The whole run's state between batches.
class Loop {
public:
    Loop(const SearchExecutionContext& context, const CudaSearchDevice& device, const CudaSearchSettings& settings,
         const EvaluationPlan& plan, std::int64_t earliestMs, const vantorel::experimental::PhysicsSandboxState& branch,
         const InputEventList& baseline, bool autoPromoteBest, std::int64_t startNs);

    SearchResult Run();

private:
    CudaCancellationProbe Probe() const;
    bool Cancelled() const { return control_ != nullptr && control_->cancelRequested && control_->cancelRequested(); }
    void ThrowIfCancelledNow() const;
    void ReportBatchSize() const;
    void ReportSelectedWhenDone();
    void RecordProfile(const CudaSearchBatch& batch);
    // Nothing when the calibration moved to another size, to be asked again.
    std::optional<std::uint32_t> RequestedSize();
    void RunOneBatch(std::uint32_t size);
    void Promote();
    SearchResult Finish();

    // References to the caller's objects, which must outlive the loop; the plan below is copied.
    const SearchExecutionContext& context_;
    const CudaSearchDevice& device_;
    const CudaSearchSettings& settings_;
    const SearchRunControl* control_;
    const EvaluationPlan plan_;
    const vantorel::experimental::PhysicsSandboxState& branch_;
    const InputEventList& baseline_;
    const bool autoPromoteBest_;
    const CudaWinnerEvaluator winnerEvaluator_;

    // Kept after the first session is created, because Promote adjusts the size and incumbent and
    // builds the next session from it.
    CudaSearchSessionConfiguration configuration_;
    std::unique_ptr<CudaSearchSession> session_;
    SearchBestCandidate best_;
    SearchRunTally tally_;
    // The batch size the current session has room for. A larger request must reserve first, and a
    // promotion resets it to the new session's size.
    std::uint32_t capacity_ = 0;
    // Runs on across batches and promotions, so a rebuilt session does not start numbering from 0
    // again.
    std::uint64_t nextCandidateId_ = 0;
    std::uint64_t timelineTicks_ = 0;
    std::optional<CudaThroughputCalibration> calibration_;
    // Collects measurements of finished batches, from which the launch checks judge the next size.
    // It is filled only when calibration is enabled.
    CudaDeviceProfile profile_;
    std::optional<CudaBatchLaunchCheck> lastLaunchCheck_;
};

Loop::Loop(const SearchExecutionContext& context, const CudaSearchDevice& device, const CudaSearchSettings& settings,
           const EvaluationPlan& plan, std::int64_t earliestMs, const vantorel::experimental::PhysicsSandboxState& branch,
           const InputEventList& baseline, bool autoPromoteBest, std::int64_t startNs)
    : context_(context),
      device_(device),
      settings_(settings),
      control_(context.runControl),
      plan_(plan),
      branch_(branch),
      baseline_(baseline),
      autoPromoteBest_(autoPromoteBest),
      winnerEvaluator_(WinnerEvaluator(settings.evaluator))
{
    // A calibrated run starts with room for a single candidate and grows through
    // ReserveBatchCapacity as larger sizes are tried.
    configuration_.maximumBatchSize = settings.calibrationEnabled ? 1 : settings.batchSize;
    configuration_.earliestMutationTimeMs = earliestMs;
    configuration_.evaluationStartTimeMs = plan.startMs;
    configuration_.evaluationEndTimeMs = plan.endMs;
    configuration_.modifiers = settings.modifiers;
    configuration_.evaluator = settings.evaluator;
    if (context.conditionProgram != nullptr) {
        configuration_.conditionProgram = context.conditionProgram;
        // Nothing has improved yet, so the time of the last improvement starts out as the time of
        // the last restart.
        configuration_.condition = CudaSearchConditionTimes{context.lastRestartTimeSeconds, context.lastRestartTimeSeconds};
    }
    configuration_.useSessionSpecialization = settings.sessionSpecializationEnabled;
    // With a resolver set, the winner's state comes from the resolver, so the session need not
    // capture one.
    configuration_.captureBestState = !context.resolveCudaWinner;
    capacity_ = configuration_.maximumBatchSize;
    // Counts both ends: from 500 ms to 1000 ms at 10 ms a tick gives 500 / 10 + 1 = 51 ticks.
    timelineTicks_ = static_cast<std::uint64_t>((plan.endMs - earliestMs) / context.tickDurationMs) + 1;
    tally_.startNs = startNs;
    // Dated one full interval before the start, so that the interval already counts as elapsed
    // when the run begins.
    tally_.lastPublicationNs = startNs - kPublicationIntervalNs;
    tally_.lastImprovementTimeSeconds = context.lastRestartTimeSeconds;
}

// The probe holds a pointer to this loop and may only be called while the loop exists. It lets a
// session notice a cancellation during a long call.
CudaCancellationProbe Loop::Probe() const
{
    return [this] { return Cancelled(); };
}

void Loop::ThrowIfCancelledNow() const
{
    if (Cancelled()) {
        throw SearchCancelled();
    }
}

void Loop::ReportBatchSize() const
{
    if (control_ != nullptr && control_->cudaBatchSizeChanged && calibration_) {
        control_->cudaBatchSizeChanged(calibration_->Current());
    }
}

// Called only after a step that may have ended the calibration. Once it is done, those steps are
// no longer taken, so the selection is logged a single time.
void Loop::ReportSelectedWhenDone()
{
    if (calibration_ && calibration_->IsDone()) {
        LogCudaCalibrationSelected(*calibration_);
        ReportProgress(control_, SearchStage::Searching, tally_.iterationCount);
    }
}

void Loop::RecordProfile(const CudaSearchBatch& batch)
{
    RecordCudaBatchProfile(profile_, CudaBatchProfileSampleOf(batch, capacity_));
}

// During calibration each size is checked against the profile and freshly queried device limits.
// Afterwards the check is repeated only if the chosen size exceeds the session's capacity, so
// ordinary batches cost no query.
std::optional<std::uint32_t> Loop::RequestedSize()
{
    if (!calibration_) {
        return settings_.batchSize;
    }
    const std::uint32_t size = calibration_->Current();
    if (!calibration_->IsDone() || size > capacity_) {
        const CudaBatchLaunchCheck check = CheckCudaBatchLaunch(profile_, size, capacity_, device_.queryLimits());
        if (!check.ok) {
            LogCudaCalibrationRejected(size, check);
            // A finished calibration has no other size to move to, so a refusal ends the run.
            if (calibration_->IsDone()) {
                throw std::runtime_error(
                    "the selected CUDA calibration batch is no longer inside verified safe limits: " + check.message);
            }
            // Size 1 is the smallest there is, which leaves nothing to fall back on.
            if (size == 1) {
                throw std::runtime_error("no CUDA calibration batch is inside verified safe limits: " + check.message);
            }
            // Marks the size as an upper limit and lets the calibration choose another. Returning
            // nothing sends control back to the loop in Run, which looks for a stop or
            // cancellation before asking again.
            calibration_->Reject(true);
            ReportBatchSize();
            ReportSelectedWhenDone();
            return std::nullopt;
        }
    }
    return size;
}

// Reserves room, runs one slice of candidates, then updates best, tally, calibration and session
// in that order. It can return without running anything when the reservation fails during
// calibration.
void Loop::RunOneBatch(std::uint32_t requested)
{
    if (requested > capacity_) {
        CudaSessionOutcome<std::uint32_t> reserved = session_->ReserveBatchCapacity(requested);
        if (reserved.value) {
            // Takes the capacity the session reports rather than the one requested, since later
            // checks compare against it.
            capacity_ = *reserved.value;
        } else if (reserved.allocationFailed && calibration_ && !calibration_->IsDone()) {
            calibration_->Reject(true);
            ReportBatchSize();
            ReportSelectedWhenDone();
            return;
        } else {
            throw std::runtime_error("reserving calibrated CUDA batch capacity failed" +
                                     (reserved.diagnostic.empty() ? std::string() : ": " + reserved.diagnostic));
        }
    }
    // From here on the slice's size counts, not the requested one: it is what gets launched and
    // what the candidate id advances by.
    const CudaBatchSlice slice = SliceCudaBatch(requested, control_ != nullptr ? control_->maximumIterations : std::nullopt,
                                                tally_.iterationCount, nextCandidateId_);
    const std::int64_t batchStartNs = device_.monotonicNowNs();
    ThrowIfCancelledNow();
    // A refusal to enter the phase is treated like a cancellation, before anything is launched.
    if (control_ != nullptr && control_->enterIterationPhase && !control_->enterIterationPhase()) {
        throw SearchCancelled();
    }
    CudaSearchBatch batch =
        Unwrap(session_->RunBatch(nextCandidateId_, slice.size, Probe()), "executing CUDA search batch");
    const std::int64_t wallNs = device_.monotonicNowNs() - batchStartNs;
    LogCudaBatchProfile("mutations", batch, timelineTicks_, wallNs);
    if (calibration_) {
        RecordProfile(batch);
        if (!calibration_->IsDone()) {
            // Checked again with this batch's own measurements in the profile, so a size that was
            // allowed on earlier data can still be refused below.
            lastLaunchCheck_ = CheckCudaBatchLaunch(profile_, batch.candidateCount, capacity_, device_.queryLimits());
        }
    }
    // Thrown before the tally or the best candidate changes, so a cancelled batch leaves no
    // partial results in them.
    if (batch.cancelled) {
        throw SearchCancelled();
    }

    tally_.evaluationCount += batch.evaluatorCalls;
    tally_.totalMutationCount += batch.totalMutationCount;
    const std::uint64_t improvements = batch.mutationImprovementCount;
    if (batch.bestChanged && batch.bestValid) {
        ApplyCudaBatchBest(best_, context_.tickDurationMs, context_.resolveCudaWinner, plan_.startMs, batch,
                           winnerEvaluator_);
        // Counted against the run's first baseline, which is never replaced here. After a
        // promotion the number therefore still covers all changes since the start, not just those
        // since the promoted inputs.
        best_.mutationCount = CountInputEventChanges(baseline_, best_.inputs);
    }
    const bool promote = batch.bestValid && autoPromoteBest_ && improvements != 0;
    // The new improvement time goes into the stored configuration as well as the tally. The live
    // session is told only when no promotion follows, because Promote discards it and builds the
    // next one from that configuration.
    if (configuration_.condition && improvements != 0) {
        configuration_.condition->lastImprovementTimeSeconds = WallClockSeconds();
        tally_.lastImprovementTimeSeconds = configuration_.condition->lastImprovementTimeSeconds;
        if (!promote) {
            Unwrap(session_->UpdateConditionTimes(configuration_.condition->lastImprovementTimeSeconds,
                                                  configuration_.condition->lastRestartTimeSeconds),
                   "updating CUDA condition times");
        }
    }
    tally_.iterationCount += batch.candidateCount;

    if (calibration_ && !calibration_->IsDone()) {
        // Rejects the size for further measuring, but the candidates it has already evaluated stay
        // counted and its winner is kept.
        if (lastLaunchCheck_ && !lastLaunchCheck_->ok) {
            LogCudaCalibrationRejected(batch.candidateCount, *lastLaunchCheck_);
            if (batch.candidateCount == 1) {
                throw std::runtime_error("the minimum CUDA calibration batch exceeded verified safe limits: " +
                                         lastLaunchCheck_->message);
            }
            calibration_->Reject(true);
        } else {
            calibration_->RecordBatch(batch.candidateCount, wallNs);
        }
        // The calibration can end with every size rejected or unmeasured; there is then no batch
        // size to continue with.
        if (calibration_->IsDone() && !calibration_->HasResults()) {
            throw std::runtime_error("CUDA calibration could not obtain a repeatable throughput measurement");
        }
        ReportBatchSize();
        ReportSelectedWhenDone();
    }
    // Comes after the calibration step because the new session's size depends on it: if this batch
    // completed the calibration, the session is rebuilt at the best size, otherwise at 1.
    if (promote) {
        Promote();
    }
    tally_.improvementCount += improvements;
    const std::int64_t nowNs = device_.monotonicNowNs();
    if (improvements != 0) {
        tally_.timeToLastImprovementNs = nowNs - tally_.startNs;
    }
    PublishSearchStatisticsAt(control_, best_, tally_, nowNs, improvements == 0);
    // Thrown only after this batch has been counted and published, and before the candidate id
    // moves on.
    if (slice.exhausted) {
        throw std::overflow_error("iteration sequence exhausted");
    }
    nextCandidateId_ += slice.size;
}

// Makes the best inputs the baseline of a new session. The old session is destroyed first, so the
// two never exist side by side and the launch check can start from a capacity of 0.
void Loop::Promote()
{
    session_.reset();
    // The sandbox goes back to the branch state before it gets the new inputs, so the next session
    // begins at the same point as the first one.
    UnwrapSearchStep(context_.sandbox.RestoreState(branch_), "restoring CUDA branch for promoted baseline");
    UnwrapSearchStep(context_.sandbox.ReplaceInputs(best_.inputs), "promoting CUDA best inputs to baseline");
    std::uint32_t size = capacity_;
    if (calibration_) {
        // An unfinished calibration restarts its session at 1 and reserves up to its current size
        // on the next batch. A finished one gets its best size at once, and without calibration
        // the old capacity is kept.
        size = calibration_->IsDone() ? calibration_->BestBatch() : 1;
        const CudaBatchLaunchCheck check = CheckCudaBatchLaunch(profile_, size, 0, device_.queryLimits());
        if (!check.ok) {
            throw std::runtime_error("recreating the promoted CUDA baseline would leave verified safe limits: " +
                                     check.message);
        }
    }
    configuration_.maximumBatchSize = size;
    if (!best_.score) {
        throw std::runtime_error("promoted CUDA incumbent is unavailable");
    }
    capacity_ = size;
    // The baseline is evaluated only once per run. After a promotion the new session instead
    // receives the score, time and origin of the best candidate so far.
    configuration_.incumbent = CudaSearchIncumbent{best_.fromIteration,
                                                   best_.iterationIndex,
                                                   best_.mutationCount,
                                                   best_.evaluationTick,
                                                   best_.score->score,
                                                   best_.score->timeMs,
                                                   best_.detail0,
                                                   best_.detail1,
                                                   winnerEvaluator_.target == CudaWinnerTarget::FinishTime};
    session_ = Unwrap(device_.createSession(configuration_), "recreating promoted CUDA search session");
}

// Creates the session, evaluates the baseline and then loops over batches. The baseline adds to
// the evaluation count but not to the iteration or improvement counts, which Finish relies on.
SearchResult Loop::Run()
{
    session_ = Unwrap(device_.createSession(configuration_), "creating resident CUDA search session");
    if (settings_.calibrationEnabled) {
        calibration_.emplace();
    }
    ThrowIfCancelledNow();
    ReportProgress(control_, SearchStage::EvaluatingBaseline);

    const std::int64_t baselineStartNs = device_.monotonicNowNs();
    CudaSearchBatch baseline = Unwrap(session_->EvaluateBaseline(Probe()), "evaluating CUDA baseline");
    LogCudaBatchProfile("baseline", baseline, timelineTicks_, device_.monotonicNowNs() - baselineStartNs);
    if (calibration_) {
        RecordProfile(baseline);
    }
    if (baseline.cancelled) {
        throw SearchCancelled();
    }
    tally_.evaluationCount = baseline.evaluatorCalls;
    ApplyCudaBatchBest(best_, context_.tickDurationMs, context_.resolveCudaWinner, plan_.startMs, baseline,
                       winnerEvaluator_);
    PublishSearchStatisticsAt(control_, best_, tally_, device_.monotonicNowNs(), false);

    if (calibration_) {
        ReportBatchSize();
        ReportProgress(control_, SearchStage::CalibratingCuda);
    } else {
        ReportProgress(control_, SearchStage::Searching);
    }
    for (;;) {
        // A stop or a reached limit leaves the loop normally and keeps the result. With a limit of
        // 0 no batch runs and only the baseline is left to report.
        if (control_ != nullptr && ((control_->stopRequested && control_->stopRequested()) ||
                                    (control_->maximumIterations && tally_.iterationCount >= *control_->maximumIterations))) {
            break;
        }
        ThrowIfCancelledNow();
        if (const std::optional<std::uint32_t> size = RequestedSize()) {
            RunOneBatch(*size);
        }
    }
    // A cancellation that arrives together with a stop still wins: the loop is left first, then
    // this throws.
    ThrowIfCancelledNow();
    PublishSearchStatisticsAt(control_, best_, tally_, device_.monotonicNowNs(), false);
    return Finish();
}

// Checks the winner before reporting it: a score and a captured state must exist, and the stored
// view must equal the view read from that state.
SearchResult Loop::Finish()
{
    if (!best_.score || !best_.state) {
        throw std::runtime_error("no iteration satisfied the selected evaluation target");
    }
    if (!SameStateView(best_.state->View(), best_.view)) {
        throw std::runtime_error("resolved CUDA global best does not match its captured state");
    }
    // The winner must come from an iteration exactly when improvements were counted. With a count
    // of 0 it has to be the baseline, and with 3 it cannot be.
    if (best_.fromIteration != (tally_.improvementCount != 0)) {
        throw std::runtime_error("CUDA mutation winner and improvement count are inconsistent");
    }
    return BestCandidateResult(best_, tally_, device_.monotonicNowNs());
}

}  // namespace run_cuda_basic_brute_force_detail

const CudaSearchDevice& UnavailableCudaSearchDevice()
{
    static const CudaSearchDevice device{
        [](const CudaSearchSessionConfiguration&) {
            return CudaSessionOutcome<std::unique_ptr<CudaSearchSession>>::Failure(
                "CUDA search sessions are not part of this build");
        },
        [] { return CudaCalibrationSafetyLimits{}; },
        MonotonicNowNs};
    return device;
}

SearchResult RunCudaBasicBruteForce(const SearchExecutionContext& context, const CudaSearchDevice& device,
                                    const CudaSearchSettings& settings, const EvaluationPlan& plan,
                                    std::int64_t earliestMs, const vantorel::experimental::PhysicsSandboxState& branchState,
                                    const InputEventList& baseline, bool autoPromoteBest, std::int64_t startNs)
{
    // The loop keeps references to these arguments, which is sound because it does not outlive
    // this call.
    run_cuda_basic_brute_force_detail::Loop loop(context, device, settings, plan, earliestMs, branchState, baseline,
                                                 autoPromoteBest, startNs);
    return loop.Run();
}

}  // namespace quenwick
