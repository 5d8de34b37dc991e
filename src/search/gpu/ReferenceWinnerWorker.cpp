/*
 * Answers requests for the state at a tick of a GPU winner's run by replaying its inputs on a
 * thread of its own. Resolve posts inputs, tick and promise into a single slot under the mutex,
 * wakes the thread and blocks on the future; Serve empties the slot and replays without holding
 * the lock. Results and exceptions both travel back through the promise. Stop closes the slot to
 * new requests, and the destructor calls it.
 */
#include "search/gpu/ReferenceWinnerWorker.h"

#include "search/run/UnwrapSearchStep.h"
#include "search/timeline/TimelineSampling.h"

#include <optional>
#include <stdexcept>
#include <utility>

namespace quenwick {

namespace reference_winner_worker_detail {

SearchRequest OnReference(SearchRequest request)
{
    request.backend = SearchBackend::Reference;
    return request;
}

// Restoring the initial state before replacing the inputs clears whatever the last replay left in
// the sandbox. The returned view and captured state both belong to the requested tick.
SearchExecutionContext::ResolvedCudaWinner Replay(TimelineSamplingSandbox& sampling, const InputEventList& inputs,
                                                  std::uint32_t tick)
{
    if (sampling.horizonTicks < tick) {
        throw std::out_of_range("CUDA winner tick exceeds the Simulation horizon");
    }
    auto& sandbox = sampling.sandbox;
    UnwrapSearchStep(sandbox.RestoreState(sampling.initialState), "restoring reference winner worker");
    UnwrapSearchStep(sandbox.ReplaceInputs(inputs), "replacing reference winner inputs");
    // Tick 0 is the restored state itself, so it is read without advancing.
    StateView view = tick != 0 ? UnwrapSearchStep(sandbox.AdvanceTicks(tick), "simulating reference winner")
                               : UnwrapSearchStep(sandbox.ReadState(), "reading reference winner state");
    auto state = UnwrapSearchStep(sandbox.CaptureState(), "capturing reference winner state");
    return {std::move(view), std::move(state)};
}

}  // namespace reference_winner_worker_detail

// The thread starts inside the initializer list and uses the other members at once. It is declared
// last in the class so that they are all constructed before it runs.
ReferenceWinnerWorker::ReferenceWinnerWorker(SearchRequest request, std::vector<std::uint8_t> scenarioBytes,
                                             vantorel::ReplayIdentity identity)
    : request_(reference_winner_worker_detail::OnReference(std::move(request))),
      scenarioBytes_(std::move(scenarioBytes)),
      identity_(std::move(identity)),
      thread_([this] { Serve(); })
{
}

ReferenceWinnerWorker::~ReferenceWinnerWorker()
{
    Stop();
}

ReferenceWinnerWorker::ResolvedCudaWinner ReferenceWinnerWorker::Resolve(const InputEventList& inputs,
                                                                         std::uint32_t tick)
{
    std::promise<ResolvedCudaWinner> answer;
    std::future<ResolvedCudaWinner> future = answer.get_future();
    InputEventList copy = inputs;
    {
        std::lock_guard lock(mutex_);
        // The slot is free again once Serve has taken a request, so a second caller is turned away
        // only while an earlier request still waits there.
        if (stop_ || pending_) {
            throw std::runtime_error("reference winner worker is unavailable");
        }
        pendingInputs_ = std::move(copy);
        pendingTick_ = tick;
        pendingAnswer_ = std::move(answer);
        pending_ = true;
    }
    wakeUp_.notify_one();
    return future.get();
}

SearchExecutionContext::CudaWinnerResolver ReferenceWinnerWorker::Resolver()
{
    return [this](const InputEventList& inputs, std::uint32_t tick) { return Resolve(inputs, tick); };
}

// May be called again, as the destructor does after an explicit Stop: the thread is then no longer
// joinable. The flag is set under the mutex so that the thread cannot miss it between testing its
// condition and going to sleep.
void ReferenceWinnerWorker::Stop()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wakeUp_.notify_one();
    if (thread_.joinable()) {
        thread_.join();
    }
    // A request the thread never took: its waiter sees a broken promise.
    std::lock_guard lock(mutex_);
    if (pending_) {
        pendingAnswer_ = {};
        pendingInputs_.clear();
        pending_ = false;
    }
}

void ReferenceWinnerWorker::Serve()
{
    // Kept across requests, so the sandbox is opened once and reused; it is also destroyed on this
    // thread.
    std::optional<TimelineSamplingSandbox> sampling;
    for (;;) {
        std::unique_lock lock(mutex_);
        wakeUp_.wait(lock, [this] { return pending_ || stop_; });
        // Tests pending_ rather than stop_, so a request posted before Stop is still answered
        // before the thread ends.
        if (!pending_) {
            break;
        }
        InputEventList inputs = std::move(pendingInputs_);
        const std::uint32_t tick = pendingTick_;
        std::promise<ResolvedCudaWinner> answer = std::move(pendingAnswer_);
        pending_ = false;
        lock.unlock();
        try {
            // A sandbox that could not be opened is tried again on the next request.
            if (!sampling) {
                sampling.emplace(OpenTimelineSamplingSandbox(request_, scenarioBytes_, identity_));
            }
            answer.set_value(reference_winner_worker_detail::Replay(*sampling, inputs, tick));
        } catch (...) {
            // The worker thread's top: the failure goes to the waiting search through the promise.
            answer.set_exception(std::current_exception());
        }
    }
}

}  // namespace quenwick
