/*
 * Checks the sampler that takes live updates from the search thread, samples a timeline for them
 * on its own thread and passes them to a callback. The test thread posts updates and calls Finish,
 * which either works off the queue or drops it, and returns a failure from the sampler thread as
 * an exception pointer. Deliveries is the callback's end and is shared by both threads. It can
 * hold the sampler inside a delivery, which lets a test decide what is queued at that moment.
 */
#include "search/timeline/AsyncImprovementTimelineSampler.h"

#include "search/SearchGame.h"
#include "search/records/SearchCancelled.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quenwick::test {
namespace async_improvement_timeline_sampler_test {

// The improvement counts of the updates the sampler delivered, and whether
// each came with its timeline.
class Deliveries {
public:
    // Runs on the sampler thread. The update is recorded before the wait, so a held delivery
    // already counts. Waiting gives up the mutex, which is what lets WaitForDelivery and Release
    // get in from the test thread.
    void Take(const SearchLiveUpdate& update)
    {
        std::unique_lock lock(mutex_);
        counts_.push_back(update.improvementCount);
        sampled_.push_back(!update.timeline.empty());
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !held_; });
    }

    // Holds the sampler thread in its next delivery until Release.
    void Hold() { held_ = true; }
    void WaitForDelivery()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return entered_; });
    }
    void Release()
    {
        std::lock_guard lock(mutex_);
        held_ = false;
        changed_.notify_all();
    }

    // The tests read these two without the lock, so they must do so after Finish has returned.
    std::vector<std::uint64_t> counts_;
    std::vector<bool> sampled_;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // Hold sets this without taking the lock, so it has to be called before the Post whose
    // delivery it should stop. A matching Release must come before Finish, or the sampler thread
    // stays in Take.
    bool held_ = false;
    // Never set back, so WaitForDelivery waits for the first delivery and returns at once after
    // that.
    bool entered_ = false;
};

SearchLiveUpdate Update(bool fromIteration, std::uint64_t improvementCount, const InputEventList& inputs)
{
    SearchLiveUpdate update;
    update.fromIteration = fromIteration;
    update.improvementCount = improvementCount;
    update.inputs = inputs;
    return update;
}

class AsyncImprovementTimelineSamplerTest : public ::testing::Test {
protected:
    AsyncImprovementTimelineSamplerTest() : request_(GameRequest("0.00 press up\n", 500))
    {
        // The inputs come from the same request the samplers get, so the posted updates fit the
        // loaded replay.
        inputs_ = LoadedSandbox(request_).ReadInputs().Value();
    }

    AsyncImprovementTimelineSampler::ImprovementCallback Callback()
    {
        // The callback points into the fixture, which outlives the sampler because each test keeps
        // its sampler as a local.
        return [this](const SearchLiveUpdate& update) { deliveries_.Take(update); };
    }

    SearchRequest request_;
    InputEventList inputs_;
    Deliveries deliveries_;
};

TEST_F(AsyncImprovementTimelineSamplerTest, FinishingDeliversEveryQueuedUpdateInOrder)
{
    AsyncImprovementTimelineSampler sampler(request_, SearchGame::Get().ReplayBytes(), {request_.replayPath}, nullptr,
                                            Callback());
    sampler.Post(Update(false, 0, inputs_));
    sampler.Post(Update(true, 1, inputs_));
    sampler.Post(Update(false, 2, inputs_));
    EXPECT_EQ(sampler.Finish(false), nullptr);
    // Update 1 comes from an iteration and is followed by one that does not, so neither replaces
    // the other, however far the thread has got.
    EXPECT_EQ(deliveries_.counts_, (std::vector<std::uint64_t>{0, 1, 2}));
    EXPECT_EQ(deliveries_.sampled_, (std::vector<bool>{true, true, true}));
}

TEST_F(AsyncImprovementTimelineSamplerTest, ABurstOfImprovementsCostsOneSampling)
{
    AsyncImprovementTimelineSampler sampler(request_, SearchGame::Get().ReplayBytes(), {request_.replayPath}, nullptr,
                                            Callback());
    deliveries_.Hold();
    sampler.Post(Update(false, 0, inputs_));
    // Once the thread is inside the delivery of update 0, the next three must queue up behind it.
    deliveries_.WaitForDelivery();
    sampler.Post(Update(true, 1, inputs_));
    sampler.Post(Update(true, 2, inputs_));
    sampler.Post(Update(true, 3, inputs_));
    // Releasing any earlier would let the thread pick up update 1 before a newer one replaced it.
    deliveries_.Release();
    EXPECT_EQ(sampler.Finish(false), nullptr);
    // Updates 1 and 2 are gone because a newer iteration update took their place. Update 0 was
    // already being delivered.
    EXPECT_EQ(deliveries_.counts_, (std::vector<std::uint64_t>{0, 3}));
}

TEST_F(AsyncImprovementTimelineSamplerTest, DroppingPendingUpdatesCancelsTheSamplingInProgress)
{
    // The sampling asks the caller at every tick: the first question waits
    // until the test finishes the sampler, and later ones take their time,
    // so the sampling is still going when the cancellation comes.
    std::mutex mutex;
    std::condition_variable changed;
    bool sampling = false;
    bool finishing = false;
    // The control and the mutex it uses are declared before the sampler, so they are destroyed
    // after it and its thread never asks a dead caller.
    SearchRunControl caller;
    caller.cancelRequested = [&] {
        std::unique_lock lock(mutex);
        if (!sampling) {
            sampling = true;
            changed.notify_all();
            changed.wait(lock, [&] { return finishing; });
        } else {
            // Unlocked before the sleep, so that a slow answer does not keep the test thread from
            // the mutex.
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The caller never asks to cancel, so the cancellation seen below can come from
        // Finish(true) alone.
        return false;
    };
    // Set before the sampler is built from the request; the longer run leaves plenty of ticks to
    // be interrupted.
    request_.simulationHorizonMs = 6000;
    AsyncImprovementTimelineSampler sampler(request_, SearchGame::Get().ReplayBytes(), {request_.replayPath}, &caller,
                                            Callback());
    sampler.Post(Update(false, 0, inputs_));
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return sampling; });
    }
    sampler.Post(Update(true, 1, inputs_));
    {
        std::lock_guard lock(mutex);
        // Must be set before Finish, since the sampler thread is still blocked in its first
        // question and could not end.
        finishing = true;
        changed.notify_all();
    }
    const std::exception_ptr failure = sampler.Finish(true);
    // Neither the update being sampled nor the pending one is delivered.
    EXPECT_TRUE(deliveries_.counts_.empty());
    ASSERT_NE(failure, nullptr);
    EXPECT_THROW(std::rethrow_exception(failure), SearchCancelled);
}

TEST_F(AsyncImprovementTimelineSamplerTest, AFailureOnTheSamplerThreadReachesTheProducer)
{
    SearchRequest broken = request_;
    // The replay and inputs stay valid, so the sampler fails on opening the packs and on nothing
    // before it.
    broken.packsDirectory = (SearchGame::Get().Root() / "missing").string();
    AsyncImprovementTimelineSampler sampler(broken, SearchGame::Get().ReplayBytes(), {request_.replayPath}, nullptr,
                                            Callback());
    sampler.Post(Update(false, 0, inputs_));
    const std::exception_ptr failure = sampler.Finish(false);
    ASSERT_NE(failure, nullptr);
    // The exception is rethrown here to read its message, which must name the step that failed;
    // the rest of the text is left open.
    try {
        std::rethrow_exception(failure);
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("opening pack directory for timeline sampling failed"))
            << error.what();
    }
    // The producer also learns of it by posting again: Post throws instead of queueing an update
    // that no thread would take.
    EXPECT_THROW(sampler.Post(Update(true, 1, inputs_)), std::runtime_error);
    EXPECT_TRUE(deliveries_.counts_.empty());
}

}  // namespace async_improvement_timeline_sampler_test
}  // namespace quenwick::test
