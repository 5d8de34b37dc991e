/*
 * Moves the sampling of timelines off the thread that posts updates. Post and Finish talk to the
 * worker through the queue, the stop flag and the stored failure, all guarded by one mutex, while
 * cancellation travels through an atomic flag that a running sampling can see without the lock.
 * The worker holds the mutex only to take an update or to record a failure.
 */
#include "search/timeline/AsyncImprovementTimelineSampler.h"

#include <utility>

namespace quenwick {

AsyncImprovementTimelineSampler::AsyncImprovementTimelineSampler(SearchRequest request,
                                                                 std::vector<std::uint8_t> scenarioBytes,
                                                                 vantorel::ReplayIdentity identity,
                                                                 const SearchRunControl* callerControl,
                                                                 ImprovementCallback improvement)
    : request_(std::move(request)),
      scenarioBytes_(std::move(scenarioBytes)),
      identity_(std::move(identity)),
      callerControl_(callerControl),
      improvement_(std::move(improvement))
{
    request_.backend = SearchBackend::Reference;
    // Either side can cancel: Finish through the flag, or the caller's control, whose function is
    // therefore called on the sampler thread. The lambda holds this, so the object must stay where
    // it is.
    ownControl_.cancelRequested = [this] {
        if (cancelled_.load()) {
            return true;
        }
        return callerControl_ != nullptr && callerControl_->cancelRequested && callerControl_->cancelRequested();
    };
    // Started last, because Run reads the members set up above.
    thread_ = std::thread([this] { Run(); });
}

AsyncImprovementTimelineSampler::~AsyncImprovementTimelineSampler()
{
    Finish(true);
}

void AsyncImprovementTimelineSampler::Post(const SearchLiveUpdate& update)
{
    std::exception_ptr failure;
    {
        std::lock_guard lock(mutex_);
        failure = failure_;
        if (!failure && !stop_) {
            if (update.fromIteration && !queue_.empty() && queue_.back().fromIteration) {
                // Only the back is replaced, so the order of baselines and improvements is kept.
                queue_.back() = update;
            } else {
                queue_.push_back(update);
            }
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    wakeUp_.notify_one();
}

std::exception_ptr AsyncImprovementTimelineSampler::Finish(bool dropPending)
{
    if (dropPending) {
        // Set before waiting for the thread, so that a sampling in progress can end early instead
        // of running to its horizon.
        cancelled_.store(true);
    }
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        if (dropPending) {
            queue_.clear();
        }
    }
    wakeUp_.notify_one();
    // Lets Finish be called again, as the destructor does after an explicit call.
    if (thread_.joinable()) {
        thread_.join();
    }
    std::lock_guard lock(mutex_);
    return failure_;
}

std::optional<SearchLiveUpdate> AsyncImprovementTimelineSampler::NextUpdate()
{
    std::unique_lock lock(mutex_);
    wakeUp_.wait(lock, [this] { return !queue_.empty() || stop_; });
    // The queue decides, not stop_: updates still queued at a stop are handed out before the empty
    // answer ends the thread.
    if (queue_.empty()) {
        return std::nullopt;
    }
    SearchLiveUpdate update = std::move(queue_.front());
    queue_.pop_front();
    return update;
}

void AsyncImprovementTimelineSampler::Run()
{
    std::optional<TimelineSamplingSandbox> sampling;
    try {
        while (std::optional<SearchLiveUpdate> update = NextUpdate()) {
            // Opened inside the try, so a failure to load also reaches Post and Finish.
            if (!sampling) {
                sampling = OpenTimelineSamplingSandbox(request_, scenarioBytes_, identity_);
            }
            update->timeline = SampleRunTimeline(*sampling, update->inputs, &ownControl_, false);
            improvement_(*update);
        }
    } catch (...) {
        // The sampler thread's top: the failure is kept and rethrown to the search.
        std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
        // With the thread ending, nothing would take these updates; later posts rethrow the
        // failure instead.
        queue_.clear();
        stop_ = true;
    }
}

}  // namespace quenwick
