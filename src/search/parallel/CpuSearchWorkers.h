#pragma once

#include "inputs/events/InputEventList.h"
#include "search/parallel/WorkerCandidateOrdering.h"
#include "search/records/SearchProgress.h"
#include "search/records/SearchRequest.h"
#include "search/records/SearchResult.h"
#include "search/records/SearchRunControl.h"
#include "search/registry/SearchRegistration.h"

#include "vantorel/experimental/PhysicsSandbox.h"
#include "vantorel/validation/ValidationTypes.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace quenwick {

// The mailbox of one worker, read by the coordinator.
struct CpuWorkerSlot {
    std::optional<SearchStatisticsUpdate> statistics;
    std::optional<SearchLiveUpdate> liveUpdate;
    std::optional<SearchResult> result;
    std::exception_ptr failure;
    bool finished = false;
};

// What every worker of a multi-threaded run runs, read only once set up.
struct CpuSearchRun {
    // With the effective pipeline; concurrency is the worker count.
    const SearchRequest& request;
    const std::vector<std::uint8_t>& scenarioBytes;
    const vantorel::ReplayIdentity& identity;
    const SearchAlgorithmRegistration& algorithm;
    const EvaluationTargetRegistration& target;
    // May be null.
    const SearchRunControl* callerControl = nullptr;
    bool autoPromoteBest = false;
};

// What the workers of one run share with the coordinator: everything they
// write goes through the three locks below.
struct CpuSearchShared {
    CpuSearchShared(const CpuSearchRun& description, const IterationEvaluator& evaluator);

    const CpuSearchRun run;
    const std::uint32_t workerCount;

    // Set when any worker fails, or the coordinator does: the others end as cancelled.
    std::atomic<bool> stopAllWorkers{false};
    // Serialises the caller's stop, cancel and phase questions.
    std::mutex callbackMutex;
    // Guards the slots, the two counts and the shared incumbent; the
    // coordinator waits on wakeUp with it.
    std::mutex slotMutex;
    std::condition_variable wakeUp;
    std::vector<CpuWorkerSlot> slots;
    std::uint64_t notificationCount = 0;
    std::uint64_t finishedWorkerCount = 0;
    std::optional<IterationScore> sharedIncumbentScore;
    InputEventList sharedIncumbent;
    // Takes its own lock, never while taking another.
    SerializedCandidateOrdering ordering;
};

// The worker threads of a run, started in index order. Whatever way the
// run ends, they are joined before the shared state goes: leaving early
// first tells every worker to stop.
class CpuSearchWorkers {
public:
    explicit CpuSearchWorkers(CpuSearchShared& shared) : shared_(shared) {}
    ~CpuSearchWorkers();
    CpuSearchWorkers(const CpuSearchWorkers&) = delete;
    CpuSearchWorkers& operator=(const CpuSearchWorkers&) = delete;

    // Worker i runs a loaded search on clones[i] and destroys it when done.
    void Start(std::vector<vantorel::experimental::PhysicsSandbox>& clones);
    void JoinAll();

private:
    CpuSearchShared& shared_;
    std::vector<std::thread> threads_;
};

}  // namespace quenwick
