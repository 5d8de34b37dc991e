#pragma once

#include "search/parallel/CpuSearchWorkers.h"
#include "search/records/SearchResult.h"
#include "search/records/SearchRunControl.h"
#include "search/timeline/TimelineSampling.h"

#include "vantorel/experimental/PhysicsSandbox.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quenwick {

// The calling thread's side of a multi-threaded run: it merges what the
// workers report into the caller's callbacks, at most every 100 ms, and
// makes the final result of theirs. It samples timelines on a clone of the
// shared sandbox, which it alone touches while the workers run.
class CpuSearchCoordinator {
public:
    CpuSearchCoordinator(CpuSearchShared& shared, const vantorel::experimental::PhysicsSandbox& base,
                         const SearchRunControl* control, std::int64_t startNs);

    // Until a snapshot has seen every worker finished.
    void MergeUntilFinished();

    // After every worker was joined: a cancellation, else a worker's
    // failure, else the best of their results with the run's counts.
    SearchResult Finish();

private:
    void Merge(const std::vector<std::optional<SearchStatisticsUpdate>>& statistics,
               const std::vector<std::optional<SearchLiveUpdate>>& liveUpdates);
    bool Adopt(const SearchLiveUpdate& cycleBest);
    TimelineSamplingSandbox& Sampling();

    CpuSearchShared& shared_;
    const vantorel::experimental::PhysicsSandbox& base_;
    const SearchRunControl* control_;
    std::int64_t startNs_;
    std::optional<SearchLiveUpdate> mergedBest_;
    std::uint64_t improvementCount_ = 0;
    std::optional<std::int64_t> timeToLastImprovementNs_;
    bool searchingReported_ = false;
    std::optional<TimelineSamplingSandbox> sampling_;
};

}  // namespace quenwick
