#pragma once

#include "search/records/SearchRequest.h"
#include "search/records/SearchResult.h"
#include "search/records/SearchRunControl.h"
#include "search/timeline/TimelineSampling.h"

#include "vantorel/validation/ValidationTypes.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace quenwick {

// Samples the timelines of a GPU run's improvements on a thread of its own,
// on a reference sandbox it loads on the first update, and hands each
// sampled update to the improvement callback, which runs on that thread.
class AsyncImprovementTimelineSampler {
public:
    using ImprovementCallback = std::function<void(const SearchLiveUpdate&)>;

    // Starts the thread. The caller's run control (may be null) is asked
    // only whether to cancel, and must outlive the sampler.
    AsyncImprovementTimelineSampler(SearchRequest request, std::vector<std::uint8_t> scenarioBytes,
                                    vantorel::ReplayIdentity identity, const SearchRunControl* callerControl,
                                    ImprovementCallback improvement);
    // Finishes dropping what is pending; a failure is discarded.
    ~AsyncImprovementTimelineSampler();
    AsyncImprovementTimelineSampler(const AsyncImprovementTimelineSampler&) = delete;
    AsyncImprovementTimelineSampler& operator=(const AsyncImprovementTimelineSampler&) = delete;

    // Queues the update for sampling. An improvement replaces a queued
    // improvement that no one has taken yet, so a burst costs one sampling;
    // a queued baseline is never replaced. Nothing is queued once the
    // sampler stops; a failure of the thread is rethrown here.
    void Post(const SearchLiveUpdate& update);

    // Stops the thread, after delivering every queued update unless
    // dropPending, which also cancels the sampling in progress; answers the
    // failure that ended the thread, if any.
    std::exception_ptr Finish(bool dropPending);

private:
    void Run();
    std::optional<SearchLiveUpdate> NextUpdate();

    SearchRequest request_;
    std::vector<std::uint8_t> scenarioBytes_;
    vantorel::ReplayIdentity identity_;
    const SearchRunControl* callerControl_;
    SearchRunControl ownControl_;
    ImprovementCallback improvement_;
    std::atomic<bool> cancelled_{false};

    std::mutex mutex_;
    std::condition_variable wakeUp_;
    std::deque<SearchLiveUpdate> queue_;
    std::exception_ptr failure_;
    bool stop_ = false;

    std::thread thread_;
};

}  // namespace quenwick
