/*
 * Runs the worker threads of a multi-threaded search and carries their reports to the coordinating
 * thread. Each thread builds its own request and run control, runs a loaded search on its clone,
 * and leaves statistics, bests and finally a result or an exception in its slot. The callbacks in
 * that control lead back to the shared state: questions for the caller go through one mutex,
 * reports and the shared incumbent through another. A failing worker raises a flag that the others
 * read whenever they ask whether to stop or cancel.
 */
#include "search/parallel/CpuSearchWorkers.h"

#include "search/driver/RunLoadedSearch.h"
#include "search/parallel/CpuWorkerShare.h"

#include <utility>

namespace quenwick {

namespace cpu_search_workers_detail {

using vantorel::experimental::PhysicsSandbox;

// Answers the caller's question under the callback lock, or the answer
// without a caller. The caller's slots stay as they are for the whole run,
// so an empty one needs no lock.
bool AskCaller(CpuSearchShared& shared, std::function<bool()> SearchRunControl::*question, bool withoutCaller)
{
    const SearchRunControl* caller = shared.run.callerControl;
    if (caller == nullptr || !(caller->*question)) {
        return withoutCaller;
    }
    // Workers ask from their own threads, so the lock lets one call at a time into the caller's
    // functions and is held until the answer is back.
    const std::lock_guard lock(shared.callbackMutex);
    return (caller->*question)();
}

// Writes into the worker's slot and wakes the coordinator.
template <typename Write>
void WriteSlot(CpuSearchShared& shared, std::uint32_t worker, Write write)
{
    {
        const std::lock_guard lock(shared.slotMutex);
        write(shared.slots[worker]);
        // Counted under the same lock as the write, so a waiting thread can tell a new report from
        // a spurious wake-up.
        ++shared.notificationCount;
    }
    // The inner scope has released the lock by now, so the woken thread does not block on it at
    // once.
    shared.wakeUp.notify_one();
}

// Expects slotMutex to be held, as WriteSlot does for the liveUpdate callback. The comparison
// takes the ordering's own lock inside it, so no code may take the two the other way round.
void ShareImprovement(CpuSearchShared& shared, const SearchLiveUpdate& update)
{
    if (!shared.run.autoPromoteBest || !update.fromIteration) {
        return;
    }
    // The incumbent's flag and empty index are fillers that this comparison does not read. When
    // the evaluator prefers neither and the scores are equal, 12 events replace 15, while another
    // list of 15 leaves the first in place.
    const bool better =
        !shared.sharedIncumbentScore ||
        shared.ordering.IsCandidateBetterByScoreAndLength(
            WorkerCandidate::Of(update),
            {shared.sharedIncumbentScore->score, shared.sharedIncumbentScore->timeMs, shared.sharedIncumbent.size(),
             true, std::nullopt});
    if (better) {
        shared.sharedIncumbentScore = update.score;
        shared.sharedIncumbent = update.inputs;
    }
}

SearchRunControl WorkerRunControl(CpuSearchShared& shared, std::uint32_t worker)
{
    // Copying the caller's control carries over whatever is not replaced below.
    SearchRunControl control = shared.run.callerControl != nullptr ? *shared.run.callerControl : SearchRunControl{};
    // The flag is tested first, so once a worker has failed the caller is no longer asked.
    control.stopRequested = [&shared] {
        return shared.stopAllWorkers.load() || AskCaller(shared, &SearchRunControl::stopRequested, false);
    };
    control.cancelRequested = [&shared] {
        return shared.stopAllWorkers.load() || AskCaller(shared, &SearchRunControl::cancelRequested, false);
    };
    control.enterIterationPhase = [&shared] {
        return AskCaller(shared, &SearchRunControl::enterIterationPhase, true);
    };
    // Left in the copy, these would be called from the worker threads without callbackMutex.
    control.progress = nullptr;
    control.cudaBatchSizeChanged = nullptr;
    control.statistics = [&shared, worker](const SearchStatisticsUpdate& update) {
        WriteSlot(shared, worker, [&](CpuWorkerSlot& slot) { slot.statistics = update; });
    };
    control.liveUpdate = [&shared, worker](const SearchLiveUpdate& update) {
        WriteSlot(shared, worker, [&](CpuWorkerSlot& slot) {
            ShareImprovement(shared, update);
            slot.liveUpdate = update;
        });
    };
    control.sharedIncumbentInputs = [&shared]() -> std::optional<InputEventList> {
        if (!shared.run.autoPromoteBest) {
            return std::nullopt;
        }
        // The returned list is copied before the lock is released, so the worker can go on using
        // it while others replace the incumbent.
        const std::lock_guard lock(shared.slotMutex);
        if (!shared.sharedIncumbentScore) {
            return std::nullopt;
        }
        return shared.sharedIncumbent;
    };
    // Reads the caller's whole limit from the copy, so it has to come before the next line
    // overwrites that limit with this worker's share.
    const CpuWorkerShare share = ShareOfCpuWorker(worker, shared.workerCount, control.maximumIterations);
    control.maximumIterations = share.maximumIterations;
    control.firstIterationIndex = share.firstIterationIndex;
    control.iterationIndexStride = share.iterationIndexStride;
    control.sampleLiveImprovements = false;
    control.sampleFinalBestRun = false;
    control.reuseCachedSandbox = false;
    return control;
}

void RunCpuSearchWorker(CpuSearchShared& shared, std::uint32_t worker, PhysicsSandbox clone)
{
    try {
        // A private copy, turned into a single-threaded request because the split over threads has
        // already been made.
        SearchRequest request = shared.run.request;
        request.backend = SearchBackend::OptimizedCpu;
        request.concurrency = 1;
        request.cudaCalibrationEnabled = false;
        const SearchRunControl control = WorkerRunControl(shared, worker);
        SearchResult result = RunLoadedSearch(request, shared.run.scenarioBytes, shared.run.identity, clone, shared.run.algorithm,
                                              shared.run.target, &control);
        // The worker's clone goes with its run, on its own thread.
        { PhysicsSandbox released = std::move(clone); }
        // Result, flag and count change under one hold of the lock, so a reader that sees the
        // worker finished also finds its result.
        WriteSlot(shared, worker, [&](CpuWorkerSlot& slot) {
            slot.result = std::move(result);
            slot.finished = true;
            ++shared.finishedWorkerCount;
        });
    } catch (...) {
        // The worker thread's top: every worker stops and the coordinator rethrows the failure.
        shared.stopAllWorkers.store(true);
        { PhysicsSandbox released = std::move(clone); }
        WriteSlot(shared, worker, [&](CpuWorkerSlot& slot) {
            slot.failure = std::current_exception();
            slot.finished = true;
            ++shared.finishedWorkerCount;
        });
    }
}

}  // namespace cpu_search_workers_detail

CpuSearchShared::CpuSearchShared(const CpuSearchRun& description, const IterationEvaluator& evaluator)
    : run(description), workerCount(description.request.concurrency), slots(workerCount), ordering(evaluator)
{
}

CpuSearchWorkers::~CpuSearchWorkers()
{
    // After a normal JoinAll nothing is left here, and the stop flag stays untouched.
    if (threads_.empty()) {
        return;
    }
    shared_.stopAllWorkers.store(true);
    shared_.wakeUp.notify_one();
    JoinAll();
}

void CpuSearchWorkers::Start(std::vector<vantorel::experimental::PhysicsSandbox>& clones)
{
    threads_.reserve(clones.size());
    for (std::uint32_t worker = 0; worker < clones.size(); ++worker) {
        // The lambda owns its clone and is mutable because a const capture could not be moved on
        // into the worker.
        threads_.emplace_back([this, worker, clone = std::move(clones[worker])]() mutable {
            cpu_search_workers_detail::RunCpuSearchWorker(shared_, worker, std::move(clone));
        });
    }
}

void CpuSearchWorkers::JoinAll()
{
    for (std::thread& thread : threads_) {
        if (thread.joinable()) {
            thread.join();
        }
    }
    threads_.clear();
}

}  // namespace quenwick
