/*
 * Merges what the CPU workers publish in their shared slots into live progress while they run, and
 * builds the final result once they are done. MergeUntilFinished copies the slots under the mutex
 * at intervals and passes the copies to Merge, which sums the counters, lets Adopt update the
 * merged best and calls the run's callbacks. Finish then reads the slots without the lock, so it
 * must come after MergeUntilFinished has returned. The merged best and the improvement count carry
 * over from the first phase to the second.
 */
#include "search/parallel/CpuSearchCoordinator.h"

#include "search/records/SearchCancelled.h"
#include "search/run/RunControlCalls.h"
#include "search/run/SearchClock.h"

#include <chrono>
#include <exception>
#include <stdexcept>
#include <utility>

namespace quenwick {

namespace cpu_search_coordinator_detail {

using vantorel::experimental::PhysicsSandbox;

constexpr auto kCoordinatorInterval = std::chrono::milliseconds(100);

// A cancelled worker is one that heard of another's failure: the failure
// is the run's outcome, not the cancellation.
void RethrowWorkerFailure(const std::vector<CpuWorkerSlot>& slots)
{
    std::exception_ptr first;
    for (const CpuWorkerSlot& slot : slots) {
        if (!slot.failure) {
            continue;
        }
        try {
            // Only SearchCancelled is caught, so another kind of failure leaves the function here
            // at once. With a cancelled slot 0 and a runtime_error in slot 1, the runtime_error is
            // thrown; a cancellation goes out only if no slot holds anything else.
            std::rethrow_exception(slot.failure);
        } catch (const SearchCancelled&) {
            if (!first) {
                first = slot.failure;
            }
        }
    }
    if (first) {
        std::rethrow_exception(first);
    }
}

}  // namespace cpu_search_coordinator_detail

CpuSearchCoordinator::CpuSearchCoordinator(CpuSearchShared& shared, const vantorel::experimental::PhysicsSandbox& base,
                                           const SearchRunControl* control, std::int64_t startNs)
    : shared_(shared), base_(base), control_(control), startNs_(startNs)
{
}

void CpuSearchCoordinator::MergeUntilFinished()
{
    auto deadline = std::chrono::steady_clock::now() + cpu_search_coordinator_detail::kCoordinatorInterval;
    std::uint64_t seenNotifications = 0;
    std::uint64_t seenFinished = 0;
    while (seenFinished < shared_.workerCount) {
        std::vector<std::optional<SearchStatisticsUpdate>> statistics;
        std::vector<std::optional<SearchLiveUpdate>> liveUpdates;
        {
            std::unique_lock lock(shared_.slotMutex);
            // Only the deadline or the last worker finishing ends this wait; other notifications
            // do not, so several reports within 100 ms are merged in one go.
            shared_.wakeUp.wait_until(lock, deadline,
                                      [&] { return shared_.finishedWorkerCount == shared_.workerCount; });
            // Set before the merge, so merging time counts towards the interval: after a 150 ms
            // merge the next wait is already due.
            deadline = std::chrono::steady_clock::now() + cpu_search_coordinator_detail::kCoordinatorInterval;
            // Without a new notification the finished count is not taken over either, so a
            // finishing worker must raise notificationCount too, or the loop would not end.
            if (shared_.notificationCount == seenNotifications) {
                continue;
            }
            seenNotifications = shared_.notificationCount;
            seenFinished = shared_.finishedWorkerCount;
            statistics.reserve(shared_.slots.size());
            liveUpdates.reserve(shared_.slots.size());
            // Copied under the lock so that Merge, with its callbacks and sampling, runs without
            // holding up the workers.
            for (const CpuWorkerSlot& slot : shared_.slots) {
                statistics.push_back(slot.statistics);
                liveUpdates.push_back(slot.liveUpdate);
            }
        }
        Merge(statistics, liveUpdates);
    }
}

SearchResult CpuSearchCoordinator::Finish()
{
    ThrowIfCancelled(control_);
    cpu_search_coordinator_detail::RethrowWorkerFailure(shared_.slots);
    SearchResult* kept = nullptr;
    std::uint64_t iterations = 0;
    std::uint64_t evaluations = 0;
    std::uint64_t mutations = 0;
    for (CpuWorkerSlot& slot : shared_.slots) {
        if (!slot.result) {
            throw std::runtime_error("CPU worker completed without a search result");
        }
        iterations += slot.result->iterationCount;
        evaluations += slot.result->evaluationCount;
        mutations += slot.result->totalMutationCount;
        if (kept == nullptr ||
            shared_.ordering.IsWorkerCandidateBetter(WorkerCandidate::Of(*slot.result), WorkerCandidate::Of(*kept))) {
            kept = &*slot.result;
        }
    }
    // Moves the winner out of its slot, so Finish must be called at most once. The totals were
    // summed before this and replace the winner's own counts: 100, 120 and 80 iterations give 300.
    SearchResult result = std::move(*kept);
    const std::int64_t nowNs = MonotonicNowNs();
    result.iterationCount = iterations;
    result.evaluationCount = evaluations;
    result.totalMutationCount = mutations;
    result.elapsedNs = nowNs - startNs_;
    result.improvementCount = improvementCount_;
    result.timeToLastImprovementNs = timeToLastImprovementNs_;
    // The coordinator may not have seen the last improvements yet.
    if (result.fromIteration &&
        (!mergedBest_ || improvementCount_ == 0 ||
         shared_.ordering.IsCandidateBetterByScoreAndLength(WorkerCandidate::Of(result),
                                                            WorkerCandidate::Of(*mergedBest_)))) {
        // Raises the count in the result only: four merged improvements and a better final
        // candidate give 5.
        ++result.improvementCount;
        result.timeToLastImprovementNs = nowNs - startNs_;
    }
    if (control_ != nullptr) {
        ThrowIfCancelled(control_);
        // Without final sampling the result keeps the timeline its worker left in it.
        if (!control_->sampleFinalBestRun) {
            return result;
        }
        ReportProgress(control_, SearchStage::PreparingFinalSampling);
    }
    result.timeline = SampleRunTimeline(Sampling(), result.inputs, control_, true);
    return result;
}

void CpuSearchCoordinator::Merge(const std::vector<std::optional<SearchStatisticsUpdate>>& statistics,
                                 const std::vector<std::optional<SearchLiveUpdate>>& liveUpdates)
{
    std::uint64_t reportedIterations = 0;
    bool anyStatistics = false;
    for (const auto& update : statistics) {
        if (update) {
            reportedIterations += update->iterationCount;
            anyStatistics = true;
        }
    }
    // Statistics go out before the live updates are looked at, so they are reported even while no
    // worker has a live update.
    if (anyStatistics && control_ != nullptr && control_->statistics) {
        control_->statistics({reportedIterations, MonotonicNowNs() - startNs_});
    }

    const SearchLiveUpdate* cycleBest = nullptr;
    std::uint64_t iterations = 0;
    std::uint64_t evaluations = 0;
    std::uint64_t mutations = 0;
    for (const auto& update : liveUpdates) {
        if (!update) {
            continue;
        }
        iterations += update->iterationCount;
        evaluations += update->evaluationCount;
        mutations += update->totalMutationCount;
        if (cycleBest == nullptr ||
            shared_.ordering.IsWorkerCandidateBetter(WorkerCandidate::Of(*update), WorkerCandidate::Of(*cycleBest))) {
            cycleBest = &*update;
        }
    }
    if (cycleBest == nullptr) {
        return;
    }
    if (!searchingReported_) {
        ReportProgress(control_, SearchStage::Searching, iterations, 0);
        searchingReported_ = true;
    }
    // Runs even with no listener, because Finish compares its result with the merged best and the
    // improvement count.
    const bool improved = Adopt(*cycleBest);
    if (control_ == nullptr || !control_->liveUpdate) {
        return;
    }
    // A copy, so that the summed counters and the sampled timeline do not get into mergedBest_. An
    // update without an improvement goes out with an empty timeline.
    SearchLiveUpdate update = *mergedBest_;
    update.timeline.clear();
    if (improved && update.fromIteration) {
        update.timeline = SampleRunTimeline(Sampling(), update.inputs, control_, false);
    }
    update.iterationCount = iterations;
    update.evaluationCount = evaluations;
    update.totalMutationCount = mutations;
    update.improvementCount = improvementCount_;
    update.timeToLastImprovementNs = timeToLastImprovementNs_;
    update.elapsedNs = MonotonicNowNs() - startNs_;
    control_->liveUpdate(update);
}

// Whether the cycle's best is an improvement on the merged best.
bool CpuSearchCoordinator::Adopt(const SearchLiveUpdate& cycleBest)
{
    bool improved = false;
    if (!mergedBest_) {
        mergedBest_ = cycleBest;
        improved = cycleBest.fromIteration;
    } else {
        const WorkerCandidate candidate = WorkerCandidate::Of(cycleBest);
        const WorkerCandidate merged = WorkerCandidate::Of(*mergedBest_);
        const bool better = shared_.ordering.IsCandidateBetterByScoreAndLength(candidate, merged);
        // Replacing and improving are separate tests. A candidate that wins here but not by score
        // and length becomes the merged best without raising the count.
        if (shared_.ordering.IsWorkerCandidateBetter(candidate, merged)) {
            mergedBest_ = cycleBest;
            improved = better && cycleBest.fromIteration;
        }
    }
    if (improved) {
        ++improvementCount_;
        timeToLastImprovementNs_ = MonotonicNowNs() - startNs_;
    }
    return improved;
}

TimelineSamplingSandbox& CpuSearchCoordinator::Sampling()
{
    // Cloned on first use and kept for later samplings, so a run that samples nothing pays for no
    // clone.
    if (!sampling_) {
        sampling_ = CloneTimelineSamplingSandbox(base_, shared_.run.request.simulationHorizonMs);
    }
    return *sampling_;
}

}  // namespace quenwick
