/*
 * Checks the worker that replays a winner's inputs on the reference backend and answers with the
 * view and captured state at a requested tick. The expected views come from DirectlyAt, which
 * advances a freshly loaded reference sandbox to the same tick. The tests also cover what happens
 * to later requests after a refusal, a failed opening and a stop.
 */
#include "search/gpu/ReferenceWinnerWorker.h"

#include "search/SearchGame.h"
#include "search/run/SameStateView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace quenwick::test {
namespace reference_winner_worker_test {

using vantorel::experimental::PhysicsSandbox;

// A worker for a request run on the optimized CPU: the worker replays on the reference.
struct Fixture {
    SearchRequest request = GameRequest(TurningDrive(), 3000);
    // Members initialize in declaration order, so request must stay above inputs. The constructor
    // body changes the backend only after these inputs have been read.
    InputEventList inputs = LoadedSandbox(request).ReadInputs().Value();

    Fixture() { request.backend = SearchBackend::OptimizedCpu; }
};

SearchRequest OnReference(SearchRequest request)
{
    request.backend = SearchBackend::Reference;
    return request;
}

StateView DirectlyAt(const SearchRequest& request, std::uint32_t tick)
{
    PhysicsSandbox sandbox = LoadedSandbox(OnReference(request));
    // Tick 0 is the loaded state itself, read without advancing.
    return tick == 0 ? sandbox.ReadState().Value() : sandbox.AdvanceTicks(tick).Value();
}

TEST(ReferenceWinnerWorker, AWinnerIsReplayedFromTheInitialStateToItsTick)
{
    Fixture fixture;
    ReferenceWinnerWorker worker(fixture.request, SearchGame::Get().ReplayBytes(), {fixture.request.replayPath});
    const auto resolve = worker.Resolver();
    // The ticks go backwards and repeat on one worker, so a replay that merely continued from the
    // previous answer would fail at 0. Tick 300 is the last one inside the 3000 ms horizon.
    for (std::uint32_t tick : {250u, 0u, 300u, 250u}) {
        const auto answer = resolve(fixture.inputs, tick);
        EXPECT_TRUE(SameStateView(answer.view, DirectlyAt(fixture.request, tick))) << tick;

        // The capture restores a reference sandbox to the same state.
        PhysicsSandbox sandbox = LoadedSandbox(OnReference(fixture.request));
        EXPECT_TRUE(SameStateView(sandbox.RestoreState(answer.state).Value(), answer.view)) << tick;
    }
}

TEST(ReferenceWinnerWorker, ATickBeyondTheHorizonIsRefusedAndTheWorkerGoesOn)
{
    Fixture fixture;
    ReferenceWinnerWorker worker(fixture.request, SearchGame::Get().ReplayBytes(), {fixture.request.replayPath});
    try {
        worker.Resolve(fixture.inputs, 301);
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "CUDA winner tick exceeds the Simulation horizon");
    }
    // The same worker must still answer the last valid tick, so the refusal may not end it.
    EXPECT_EQ(worker.Resolve(fixture.inputs, 300).view.timeMs, DirectlyAt(fixture.request, 300).timeMs);
}

TEST(ReferenceWinnerWorker, ASandboxThatCouldNotOpenIsOpenedOnALaterRequest)
{
    Fixture fixture;
    // The process id keeps test processes running at the same time from sharing this path.
    const std::filesystem::path packs =
        std::filesystem::temp_directory_path() / ("quenwick-winner-packs-" + std::to_string(::getpid()));
    std::filesystem::remove_all(packs);
    SearchRequest request = fixture.request;
    request.packsDirectory = packs.string();
    // Construction has to succeed although the directory does not exist; the failure belongs to
    // the first Resolve.
    ReferenceWinnerWorker worker(request, SearchGame::Get().ReplayBytes(), {request.replayPath});
    try {
        worker.Resolve(fixture.inputs, 10);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("opening pack directory for timeline sampling failed", 0), 0u)
            << error.what();
    }
    // The same path now leads to the real packs, so the existing worker can open them without
    // being rebuilt.
    std::filesystem::create_directory_symlink(fixture.request.packsDirectory, packs);
    EXPECT_TRUE(SameStateView(worker.Resolve(fixture.inputs, 10).view, DirectlyAt(fixture.request, 10)));
    // Removes the link itself and leaves the packs it points to.
    std::filesystem::remove(packs);
}

TEST(ReferenceWinnerWorker, AStoppedWorkerTakesNoRequest)
{
    Fixture fixture;
    ReferenceWinnerWorker worker(fixture.request, SearchGame::Get().ReplayBytes(), {fixture.request.replayPath});
    worker.Stop();
    try {
        // Tick 0 is within the horizon, so the refusal can only come from the stop.
        worker.Resolve(fixture.inputs, 0);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "reference winner worker is unavailable");
    }
    // Stopping a second time must do no harm.
    worker.Stop();
}

}  // namespace reference_winner_worker_test
}  // namespace quenwick::test
