
/*
 * Searches by repeated mutation from one branch point. The sandbox is advanced once, to one tick
 * before the earliest time that may change. The baseline is evaluated there; each iteration then
 * restores that state, mutates the incumbent, and installs and evaluates the candidate if anything
 * changed. The best candidate, the tally and the incumbent carry over between iterations. Where
 * the GPU loop is chosen, it takes over the prepared branch instead.
 */
#include "search/algorithms/BasicBruteForceSearch.h"
#include "search/evaluation/PlanCheck.h"
#include "search/gpu/RunCudaBasicBruteForce.h"
#include "search/run/AdvanceSandbox.h"
#include "search/run/PlanEvaluation.h"
#include "search/run/RunControlCalls.h"
#include "search/run/SameStateView.h"
#include "search/run/SearchBestCandidateResult.h"
#include "search/run/SearchClock.h"
#include "search/run/UnwrapSearchStep.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

namespace quenwick {

namespace basic_brute_force_search_detail {

using vantorel::experimental::PhysicsSandboxState;

// A limit of 0 iterations stops before the first one, leaving only the baseline evaluated. Without
// a control nothing here ends the loop, only an exception does.
bool StopRequested(const SearchRunControl* control, std::uint64_t iterationCount)
{
    if (control == nullptr) {
        return false;
    }
    return (control->stopRequested && control->stopRequested()) ||
           (control->maximumIterations && iterationCount >= *control->maximumIterations);
}

// Unlike a stop, after which the best is still handed over, a cancellation or a refused phase
// leaves the run by an exception.
void EnterIteration(const SearchRunControl* control)
{
    ThrowIfCancelled(control);
    if (control != nullptr && control->enterIterationPhase && !control->enterIterationPhase()) {
        throw SearchCancelled();
    }
}

// Puts the candidate into the sandbox and answers its input count. A window
// never reaches past the horizon, where the sandbox's plan ends.
std::uint64_t InstallCandidate(const SearchExecutionContext& context, const InputEventList& incumbent,
                               InputMutation& mutation)
{
    if (!mutation.window) {
        const std::uint64_t size = mutation.events.size();
        UnwrapSearchStep(context.sandbox.ReplaceInputs(std::move(mutation.events)), "replacing iteration inputs");
        return size;
    }
    InputEventWindow& window = *mutation.window;
    // Counted before the events are moved out of the window, and from the span as the mutator gave
    // it, not yet cut to the horizon.
    const std::uint64_t size = AppliedInputWindowSize(incumbent, window);
    const std::int64_t horizonMs = context.simulationHorizonMs;
    for (InputEvent& event : window.events) {
        // With a horizon of 10000, an event at 11000 is moved to 10000 and not dropped, so the
        // size counted above still includes it.
        event.timeMs = static_cast<std::int32_t>(std::min<std::int64_t>(event.timeMs, horizonMs));
    }
    UnwrapSearchStep(context.sandbox.ReplaceInputWindow(std::min(window.minimumTimeMs, horizonMs),
                                                        std::min(window.maximumTimeMs, horizonMs),
                                                        std::move(window.events)),
                     "replacing iteration input window");
    return size;
}

// Where a run branches: one tick before the earliest time the pipeline may
// change, with the inputs and the state the sandbox has there.
struct Branch {
    std::int64_t earliestMs = 0;
    EvaluationPlan plan;
    InputEventList baseline;
    PhysicsSandboxState state;
};

Branch PrepareBranch(const SearchExecutionContext& context)
{
    const std::uint32_t tickMs = context.tickDurationMs;
    if (tickMs == 0) {
        throw std::invalid_argument("tick duration must be greater than zero");
    }
    const std::int64_t tick = tickMs;
    Branch branch;
    branch.earliestMs = std::min(context.mutator.EarliestMutationTimeMs(), std::int64_t{context.simulationHorizonMs});
    // With a tick of 10, an earliest time of 500 passes and the run branches at 490; 0, 5 and 505
    // are refused. Anything below one tick would put the branch before time 0.
    if (branch.earliestMs < tick || branch.earliestMs % tick != 0) {
        throw std::invalid_argument("modifier pipeline must begin on or after the first whole tick");
    }
    const SearchRunControl* control = context.runControl;
    ThrowIfCancelled(control);
    const StateView initial = UnwrapSearchStep(context.sandbox.ReadState(), "reading initial sandbox state");

    branch.plan = context.evaluator.Plan(context.simulationHorizonMs, branch.earliestMs, tickMs);
    if (control != nullptr && control->evaluationEndLimitMs) {
        // The limit can only shorten the plan. It is applied before the check below, so what is
        // checked is the plan that will run.
        branch.plan.endMs = std::min(branch.plan.endMs, *control->evaluationEndLimitMs);
    }
    if (auto error = CheckEvaluationPlan(branch.plan, branch.earliestMs, context.simulationHorizonMs, tickMs)) {
        throw std::invalid_argument(*error);
    }
    AdvanceSandboxTo(context.sandbox, initial.timeMs, static_cast<std::uint64_t>(branch.earliestMs - tick), tickMs,
                     control);
    // Read and captured only after the advance, so inputs and state both belong to the branch
    // time.
    branch.baseline = UnwrapSearchStep(context.sandbox.ReadInputs(), "reading baseline inputs");
    branch.state = UnwrapSearchStep(context.sandbox.CaptureState(), "capturing branch state");
    return branch;
}

// Leaves the sandbox at the best state and hands the best over.
SearchResult TakeBest(const SearchExecutionContext& context, SearchBestCandidate& best, const SearchRunTally& tally)
{
    if (!best.score || !best.state) {
        throw std::runtime_error("no iteration satisfied the selected evaluation target");
    }
    const StateView restored =
        UnwrapSearchStep(context.sandbox.RestoreState(*best.state), "restoring global best state");
    if (!SameStateView(restored, best.view)) {
        throw std::runtime_error("restored global best does not match its captured state");
    }
    // A best from an iteration needs at least one counted improvement, and a best from the
    // baseline needs none.
    if (best.fromIteration != (tally.improvementCount != 0)) {
        throw std::runtime_error("mutation winner and improvement count are inconsistent");
    }
    return BestCandidateResult(best, tally, MonotonicNowNs());
}

}  // namespace basic_brute_force_search_detail

SearchResult BasicBruteForceSearch::Run(const SearchExecutionContext& context) const
{
    SearchRunTally tally;
    tally.startNs = MonotonicNowNs();
    // Set one whole interval before the start, so that by this measure a publication interval has
    // already passed when the run begins.
    tally.lastPublicationNs = tally.startNs - kPublicationIntervalNs;
    tally.lastImprovementTimeSeconds = context.lastRestartTimeSeconds;
    const basic_brute_force_search_detail::Branch branch = basic_brute_force_search_detail::PrepareBranch(context);
    const SearchRunControl* control = context.runControl;
    if (context.cuda) {
        const SearchExecutionContext::CudaRun& cuda = *context.cuda;
        const bool onCuda = context.sandbox.Backend() == vantorel::SimulationBackend::Cuda;
        if (ChooseBruteForceLoop(onCuda, cuda.preparation, cuda.batchSize, cuda.calibrationEnabled) ==
            BruteForceLoop::Gpu) {
            const CudaSearchSettings settings{cuda.batchSize, cuda.calibrationEnabled, cuda.sessionSpecializationEnabled,
                                              *cuda.preparation.modifiers, *cuda.preparation.evaluator};
            // No baseline has been evaluated at this point; the GPU run gets the branch's state
            // and inputs, and the start time taken before the branch was prepared.
            return RunCudaBasicBruteForce(context, cuda.device != nullptr ? *cuda.device : UnavailableCudaSearchDevice(),
                                          settings, branch.plan, branch.earliestMs, branch.state, branch.baseline,
                                          settings_.autoPromoteBest, tally.startNs);
        }
    }

    SearchBestCandidate best;
    PlanEvaluation evaluation(context, branch.plan, branch.earliestMs - context.tickDurationMs, best, tally);
    ReportProgress(control, SearchStage::EvaluatingBaseline);
    // The sandbox still stands at the branch after PrepareBranch, so the baseline needs no restore
    // first.
    evaluation.EvaluateCandidateAtPlan(false, std::nullopt, 0, branch.baseline.size());
    PublishSearchStatisticsAt(control, best, tally, MonotonicNowNs(), false);

    ReportProgress(control, SearchStage::Searching);
    std::uint64_t index = control != nullptr ? control->firstIterationIndex : 0;
    const std::uint64_t stride = control != nullptr ? control->iterationIndexStride : 1;
    // With a first index of 3 and a stride of 4 the iterations use 3, 7, 11; a stride of 0 would
    // repeat one index.
    if (stride == 0) {
        throw std::invalid_argument("iteration index stride must be greater than zero");
    }
    // Without promotion every candidate is a mutation of the baseline.
    InputEventList incumbent = branch.baseline;
    // Rises each time the incumbent is replaced. The mutator is handed the same address for the
    // incumbent throughout, so this number is what tells it that the events behind the address
    // changed.
    std::uint64_t generation = 0;
    while (!basic_brute_force_search_detail::StopRequested(control, tally.iterationCount)) {
        basic_brute_force_search_detail::EnterIteration(control);
        // Needed in each iteration, since the evaluation before it has moved the sandbox on from
        // the branch.
        UnwrapSearchStep(context.sandbox.RestoreState(branch.state), "restoring branch state");

        InputMutationContext mutationContext;
        mutationContext.baseEvents = &incumbent;
        mutationContext.iterationIndex = index;
        mutationContext.tickDurationMs = context.tickDurationMs;
        mutationContext.mutableBoundaryMs = branch.earliestMs;
        mutationContext.acceptsWindow = true;
        mutationContext.baseRevision = generation;
        InputMutation mutation = context.mutator.Mutate(mutationContext);
        ThrowIfCancelled(control);
        ++tally.iterationCount;

        bool improved = false;
        // A mutation that changed nothing still counts as an iteration, but is neither installed
        // nor evaluated.
        if (mutation.mutationCount != 0) {
            tally.totalMutationCount += mutation.mutationCount;
            const std::uint64_t candidateSize =
                basic_brute_force_search_detail::InstallCandidate(context, incumbent, mutation);
            // InstallCandidate moves only events out of the mutation, so its count can still be
            // read here.
            improved = evaluation.EvaluateCandidateAtPlan(true, index, mutation.mutationCount, candidateSize);
            if (improved && settings_.autoPromoteBest) {
                // The candidate was mutated from the incumbent, which may already differ from the
                // baseline. Its own count would leave out those earlier changes, so the count is
                // taken afresh against the baseline.
                best.mutationCount = CountInputEventChanges(branch.baseline, best.inputs);
            }
        }
        if (settings_.autoPromoteBest) {
            std::optional<InputEventList> shared;
            if (control != nullptr && control->sharedIncumbentInputs) {
                shared = control->sharedIncumbentInputs();
            }
            if (shared || improved) {
                // Shared inputs go before an improvement found in this same iteration; that
                // improvement is still kept in best.
                incumbent = shared ? std::move(*shared) : best.inputs;
                ++generation;
            }
        }
        PublishSearchStatisticsAt(control, best, tally, MonotonicNowNs(), true);
        // Tested before adding, since the unsigned sum would wrap: with a stride of 4, an index 4
        // below the maximum may still step, one 3 below may not.
        if (index > std::numeric_limits<std::uint64_t>::max() - stride) {
            throw std::overflow_error("iteration sequence exhausted");
        }
        index += stride;
    }
    // A stop still honours a cancellation that came with it.
    ThrowIfCancelled(control);
    PublishSearchStatisticsAt(control, best, tally, MonotonicNowNs(), false);
    return basic_brute_force_search_detail::TakeBest(context, best, tally);
}

std::unique_ptr<SearchAlgorithm> CreateBasicBruteForceSearch(const SettingsMap& settings,
                                                             std::uint32_t tickDurationMs)
{
    // The settings are checked against the tick duration before the algorithm is built from them.
    return std::make_unique<BasicBruteForceSearch>(BasicBruteForceSettings::Check(settings, tickDurationMs).Require());
}

}  // namespace quenwick
