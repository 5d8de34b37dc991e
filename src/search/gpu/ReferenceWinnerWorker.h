#pragma once

#include "search/records/SearchExecutionContext.h"
#include "search/records/SearchRequest.h"

#include "vantorel/validation/ValidationTypes.h"

#include <condition_variable>
#include <cstdint>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace quenwick {

// Replays GPU winners on the CPU reference, on a thread of its own with a
// sandbox of its own, one request at a time. Every request starts from the
// scenario's initial state, so answers never depend on earlier ones.
class ReferenceWinnerWorker {
public:
    using ResolvedCudaWinner = SearchExecutionContext::ResolvedCudaWinner;

    // The sandbox is opened on the first request, on the reference backend.
    ReferenceWinnerWorker(SearchRequest request, std::vector<std::uint8_t> scenarioBytes,
                          vantorel::ReplayIdentity identity);
    ReferenceWinnerWorker(const ReferenceWinnerWorker&) = delete;
    ReferenceWinnerWorker& operator=(const ReferenceWinnerWorker&) = delete;
    ~ReferenceWinnerWorker();

    // The state at `tick` (10 ms ticks after the pre-start) of a run of these
    // inputs; throws what the replay threw.
    ResolvedCudaWinner Resolve(const InputEventList& inputs, std::uint32_t tick);
    // Resolve, as the context's resolver; valid while the worker lives.
    SearchExecutionContext::CudaWinnerResolver Resolver();
    // Serves a request already posted, then ends the thread.
    void Stop();

private:
    void Serve();

    const SearchRequest request_;
    const std::vector<std::uint8_t> scenarioBytes_;
    const vantorel::ReplayIdentity identity_;
    std::mutex mutex_;
    std::condition_variable wakeUp_;
    InputEventList pendingInputs_;
    std::uint32_t pendingTick_ = 0;
    std::promise<ResolvedCudaWinner> pendingAnswer_;
    bool pending_ = false;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace quenwick
