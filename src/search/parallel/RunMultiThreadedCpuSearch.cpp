#include "search/parallel/RunMultiThreadedCpuSearch.h"

#include "search/algorithms/BasicBruteForceSettings.h"
#include "search/driver/ApplyBaseInputScript.h"
#include "search/parallel/CpuSearchWorkers.h"
#include "search/registry/RegistrationSettings.h"
#include "search/run/RunControlCalls.h"
#include "search/run/SearchClock.h"
#include "search/run/SearchSandboxOptions.h"
#include "search/run/UnwrapSearchStep.h"
#include "search/timeline/TimelineSampling.h"

#include "vantorel/validation/AssetSource.h"
#include "vantorel/validation/ReplayFile.h"

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace quenwick {

namespace {

using namespace vantorel::experimental;

constexpr auto kCoordinatorInterval = std::chrono::milliseconds(100);

// The shared sandbox: the scenario loaded once with the base inputs applied.
PhysicsSandbox LoadSharedSandbox(const SearchRequest& request, const vantorel::ReplayIdentity& identity,
                                 const SearchRunControl* control, std::vector<std::uint8_t>& scenarioBytes)
{
    ReportProgress(control, SearchStage::OpeningPackDirectory);
    vantorel::AssetSource source = UnwrapSearchStep(vantorel::OpenInstalledPackDirectory(request.packsDirectory),
                                                    "opening shared CPU pack directory");
    ReportProgress(control, SearchStage::ReadingScenario);
    scenarioBytes = UnwrapSearchStep(vantorel::ReadReplayFile(request.replayPath, identity), "reading shared CPU replay");
    ReportProgress(control, SearchStage::CreatingSandbox);
    PhysicsSandbox sandbox = UnwrapSearchStep(
        CreatePhysicsSandbox(std::move(source),
                             SearchSandboxOptions(SearchBackend::MultiThreadedCpu, request.simulationHorizonMs, false)),
        "creating shared CPU sandbox");
    ReportProgress(control, SearchStage::LoadingScenario);
    UnwrapSearchStep(sandbox.LoadScenario({scenarioBytes.data(), scenarioBytes.size()}, identity),
                     "loading shared CPU scenario");
    const InputEventList canonical = UnwrapSearchStep(sandbox.ReadInputs(), "reading shared CPU canonical inputs");
    ReportProgress(control, SearchStage::ApplyingBaseInputs);
    UnwrapSearchStep(sandbox.ReplaceInputs(ApplyBaseInputScript(request, canonical)), "applying shared CPU baseline");
    return sandbox;
}

std::vector<PhysicsSandbox> CloneForWorkers(const PhysicsSandbox& base, std::uint32_t workerCount,
                                            const SearchRunControl* control)
{
    std::vector<PhysicsSandbox> clones;
    clones.reserve(workerCount);
    for (std::uint32_t worker = 0; worker < workerCount; ++worker) {
        clones.push_back(UnwrapSearchStep(ClonePhysicsSandbox(base), "cloning shared CPU sandbox"));
        ReportProgress(control, SearchStage::PreparingSearch, worker + 1, workerCount);
    }
    return clones;
}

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
            std::rethrow_exception(slot.failure);
        } catch (const SearchCancelled&) {
            if (!first) {
                first = slot.failure;
            }
        } catch (...) {
            throw;
        }
    }
    if (first) {
        std::rethrow_exception(first);
    }
}

// The calling thread's side of the run: merging what the workers report,
// and the final result.
class CpuSearchCoordinator {
public:
    CpuSearchCoordinator(CpuSearchShared& shared, const PhysicsSandbox& base, const SearchRunControl* control,
                         std::int64_t startNs)
        : shared_(shared), base_(base), control_(control), startNs_(startNs)
    {
    }

    // Until a snapshot has seen every worker finished.
    void MergeUntilFinished()
    {
        auto deadline = std::chrono::steady_clock::now() + kCoordinatorInterval;
        std::uint64_t seenNotifications = 0;
        std::uint64_t seenFinished = 0;
        while (seenFinished < shared_.workerCount) {
            std::vector<std::optional<SearchStatisticsUpdate>> statistics;
            std::vector<std::optional<SearchLiveUpdate>> liveUpdates;
            {
                std::unique_lock lock(shared_.slotMutex);
                shared_.wakeUp.wait_until(lock, deadline,
                                          [&] { return shared_.finishedWorkerCount == shared_.workerCount; });
                deadline = std::chrono::steady_clock::now() + kCoordinatorInterval;
                if (shared_.notificationCount == seenNotifications) {
                    continue;
                }
                seenNotifications = shared_.notificationCount;
                seenFinished = shared_.finishedWorkerCount;
                statistics.reserve(shared_.slots.size());
                liveUpdates.reserve(shared_.slots.size());
                for (const CpuWorkerSlot& slot : shared_.slots) {
                    statistics.push_back(slot.statistics);
                    liveUpdates.push_back(slot.liveUpdate);
                }
            }
            Merge(statistics, liveUpdates);
        }
    }

    // After every worker was joined.
    SearchResult Finish()
    {
        ThrowIfCancelled(control_);
        RethrowWorkerFailure(shared_.slots);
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
            ++result.improvementCount;
            result.timeToLastImprovementNs = nowNs - startNs_;
        }
        if (control_ != nullptr) {
            ThrowIfCancelled(control_);
            if (!control_->sampleFinalBestRun) {
                return result;
            }
            ReportProgress(control_, SearchStage::PreparingFinalSampling);
        }
        result.timeline = SampleRunTimeline(Sampling(), result.inputs, control_, true);
        return result;
    }

private:
    void Merge(const std::vector<std::optional<SearchStatisticsUpdate>>& statistics,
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
        const bool improved = Adopt(*cycleBest);
        if (control_ == nullptr || !control_->liveUpdate) {
            return;
        }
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
    bool Adopt(const SearchLiveUpdate& cycleBest)
    {
        bool improved = false;
        if (!mergedBest_) {
            mergedBest_ = cycleBest;
            improved = cycleBest.fromIteration;
        } else {
            const WorkerCandidate candidate = WorkerCandidate::Of(cycleBest);
            const WorkerCandidate merged = WorkerCandidate::Of(*mergedBest_);
            const bool better = shared_.ordering.IsCandidateBetterByScoreAndLength(candidate, merged);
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

    TimelineSamplingSandbox& Sampling()
    {
        if (!sampling_) {
            sampling_ = CloneTimelineSamplingSandbox(base_, shared_.run.request.simulationHorizonMs);
        }
        return *sampling_;
    }

    CpuSearchShared& shared_;
    const PhysicsSandbox& base_;
    const SearchRunControl* control_;
    std::int64_t startNs_;
    std::optional<SearchLiveUpdate> mergedBest_;
    std::uint64_t improvementCount_ = 0;
    std::optional<std::int64_t> timeToLastImprovementNs_;
    bool searchingReported_ = false;
    std::optional<TimelineSamplingSandbox> sampling_;
};

}  // namespace

SearchResult RunMultiThreadedCpuSearch(const SearchRequest& request,
                                       const SearchAlgorithmRegistration& algorithmRegistration,
                                       const EvaluationTargetRegistration& targetRegistration,
                                       const SearchRunControl* control)
{
    ThrowIfCancelled(control);
    if (request.concurrency < 1 || request.concurrency > kMaximumCpuWorkers) {
        throw std::invalid_argument("CPU worker count must be between 1 and " + std::to_string(kMaximumCpuWorkers));
    }
    if (request.searchAlgorithm.id != "basic-brute-force") {
        throw std::invalid_argument("multi-threaded CPU does not support search algorithm: " +
                                    request.searchAlgorithm.id);
    }
    const std::int64_t startNs = MonotonicNowNs();
    const vantorel::ReplayIdentity identity{request.replayPath};
    std::vector<std::uint8_t> scenarioBytes;
    const PhysicsSandbox base = LoadSharedSandbox(request, identity, control, scenarioBytes);
    std::vector<PhysicsSandbox> clones = CloneForWorkers(base, request.concurrency, control);

    const std::unique_ptr<IterationEvaluator> evaluator =
        CreateFromRegistration(targetRegistration, request.evaluationTarget.settings, kSearchTickMs);
    const bool autoPromoteBest =
        BasicBruteForceSettings::Check(request.searchAlgorithm.settings, kSearchTickMs).Require().autoPromoteBest;
    CpuSearchShared shared({request, scenarioBytes, identity, algorithmRegistration, targetRegistration, control,
                            autoPromoteBest},
                           *evaluator);
    CpuSearchCoordinator coordinator(shared, base, control, startNs);
    CpuSearchWorkers workers(shared);
    workers.Start(clones);
    coordinator.MergeUntilFinished();
    workers.JoinAll();
    return coordinator.Finish();
}

}  // namespace quenwick
