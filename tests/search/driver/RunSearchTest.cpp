/*
 * Runs whole searches through RunSearch, from pack directory and replay file to the final result.
 * The first tests compare results: an improved run against its baseline, a repeated run against
 * the first, and a stopped run against what it had reported. The others watch the error texts and
 * the sequence of progress stages, which shows whether a sandbox was prepared anew or restored
 * from the cache. Cached sandboxes outlive a single run, so the cache tests depend on the order of
 * their calls and use horizons of their own.
 */
#include "search/driver/RunSearch.h"

#include "inputs/InputEvents.h"
#include "search/SearchGame.h"
#include "search/records/SearchCancelled.h"
#include "search/run/SameStateView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace quenwick::test {
namespace run_search_test {

// Returns a fixed text when the run succeeds, so that a caller's prefix check fails with a
// readable message.
std::string Failure(const SearchRequest& request, const SearchRunControl* control)
{
    try {
        RunSearch(request, control);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no failure";
}

// The stages a run reports before its loaded run builds the search.
std::vector<SearchStage> StagesBeforeTheSearch(const SearchRequest& request, SearchRunControl control)
{
    std::vector<SearchStage> stages;
    control.progress = [&](const SearchProgress& progress) {
        // Once PreparingSearch is the last entry nothing more is added, so it marks the end of the
        // part of interest and is removed below. A run that fails earlier keeps all the stages it
        // reported.
        if (stages.empty() || stages.back() != SearchStage::PreparingSearch) {
            stages.push_back(progress.stage);
        }
    };
    // Only the stages count here, so a failing run is not an error for this helper.
    try {
        RunSearch(request, &control);
    } catch (const std::exception&) {
    }
    if (!stages.empty() && stages.back() == SearchStage::PreparingSearch) {
        stages.pop_back();
    }
    return stages;
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    // Truncating lets a test replace a file under the same path. The stream closes on return, so
    // the bytes are written out before a following run opens the file.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

using Stages = std::vector<SearchStage>;
// A fresh preparation reports opening, reading, creating and loading in this order; a cached one
// reports restoring in their place. Applying the base inputs follows in both.
constexpr Stages::value_type kOpening = SearchStage::OpeningPackDirectory;
constexpr Stages::value_type kReading = SearchStage::ReadingScenario;
constexpr Stages::value_type kCreating = SearchStage::CreatingSandbox;
constexpr Stages::value_type kLoading = SearchStage::LoadingScenario;
constexpr Stages::value_type kRestoring = SearchStage::RestoringPreparedSandbox;
constexpr Stages::value_type kApplying = SearchStage::ApplyingBaseInputs;

TEST(RunSearch, RandomSteeringOutrunsABadlySteeredDrive)
{
    // A limit of 0 iterations returns the baseline itself, which gives the other run something to
    // be measured against.
    SearchRunControl none = Limited(0);
    const SearchResult baseline = RunSearch(GameRequest(), &none);
    SearchRunControl control = Limited(30);
    const SearchResult result = RunSearch(GameRequest(), &control);

    EXPECT_FALSE(baseline.fromIteration);
    EXPECT_TRUE(result.fromIteration);
    // For this target a higher score is better; the finish time test below expects a lower one.
    EXPECT_GT(result.score.score, baseline.score.score);
    EXPECT_GT(result.improvementCount, 0u);
    EXPECT_EQ(result.iterationCount, 30u);
    EXPECT_TRUE(result.score.description.starts_with("Velocity: ")) << result.score.description;
    EXPECT_TRUE(SameStateView(result.state.View(), result.view));
    // The final run is sampled tick by tick to the horizon.
    ASSERT_EQ(result.timeline.size(), 601u);
    // The timeline starts at tick 0, so the tick of the best view is also its index.
    EXPECT_EQ(result.timeline[result.view.tick].position.z, result.view.car.position.z);
}

TEST(RunSearch, RandomSteeringFinishesSoonerThanABadlySteeredDrive)
{
    SearchRequest request = GameRequest(BadlySteeredDrive(), 12000);
    // The longer horizon leaves the badly steered drive time to reach the finish, which the
    // assertion below requires.
    request.evaluationTarget = {"precise-finish-time", {}};
    SearchRunControl none = Limited(0);
    const SearchResult baseline = RunSearch(request, &none);
    SearchRunControl control = Limited(30);
    const SearchResult result = RunSearch(request, &control);

    ASSERT_TRUE(baseline.view.raceCompleted);
    // The evaluation stops at the finish, short of the horizon.
    const std::uint64_t firstEvaluatedMs = kBadSteeringMs + 10;
    // Counts 10 ms ticks with both ends included: from 1010 to 1040 ms it would be 30 / 10 + 1 = 4
    // evaluations.
    EXPECT_EQ(baseline.evaluationCount, (baseline.view.timeMs - firstEvaluatedMs) / 10 + 1);
    EXPECT_LT(baseline.view.timeMs, 12000u);
    EXPECT_TRUE(result.fromIteration);
    EXPECT_LT(result.score.score, baseline.score.score);
    EXPECT_TRUE(result.view.raceCompleted);
    EXPECT_TRUE(result.timeline.back().raceCompleted);
}

TEST(RunSearch, TheSameRequestFindsTheSameBestTwice)
{
    SearchRunControl control = Limited(12);
    // The scores are compared exactly, without a tolerance, because equal requests must repeat the
    // same mutations and the same simulation.
    const SearchResult first = RunSearch(GameRequest(), &control);
    const SearchResult second = RunSearch(GameRequest(), &control);
    EXPECT_EQ(first.inputs, second.inputs);
    EXPECT_EQ(first.score.score, second.score.score);
    EXPECT_EQ(first.score.description, second.score.description);
    EXPECT_EQ(first.iterationIndex, second.iterationIndex);
    EXPECT_EQ(first.mutationCount, second.mutationCount);
    EXPECT_TRUE(SameStateView(first.view, second.view));
}

TEST(RunSearch, AStopKeepsTheBestFoundSoFar)
{
    std::optional<SearchLiveUpdate> reported;
    SearchRunControl control = Limited(1000);
    control.liveUpdate = [&](const SearchLiveUpdate& update) {
        if (update.fromIteration) {
            reported = update;
        }
    };
    // Asks for the stop as soon as one improvement has been reported, long before the 1000
    // iterations are used up.
    control.stopRequested = [&] { return reported.has_value(); };
    const SearchResult result = RunSearch(GameRequest(), &control);
    ASSERT_TRUE(reported);
    EXPECT_TRUE(result.fromIteration);
    EXPECT_LT(result.iterationCount, 1000u);
    // The result may be better than the last report seen, but never worse.
    EXPECT_GE(result.score.score, reported->score.score);
}

TEST(RunSearch, ACancellationOrAnAbortedStartUpEndsTheRunAsCancelled)
{
    SearchRunControl cancelled = Limited(5);
    // Unlike stopRequested in the test above, which keeps the best run, both of these end in
    // SearchCancelled and give no result.
    cancelled.cancelRequested = [] { return true; };
    SearchRunControl aborted = Limited(5);
    aborted.enterIterationPhase = [] { return false; };
    EXPECT_THROW(RunSearch(GameRequest(), &cancelled), SearchCancelled);
    EXPECT_THROW(RunSearch(GameRequest(), &aborted), SearchCancelled);
}

TEST(RunSearch, AFailedLibraryStepNamesTheStepAndTheLibrarysReason)
{
    const SearchGame& game = SearchGame::Get();
    // Four bytes that can be read but are no replay: the reading step succeeds and the failure
    // falls to the loading step.
    const std::filesystem::path garbage = game.Root() / "Garbage.Replay.Gbx";
    WriteFile(garbage, {1, 2, 3, 4});
    struct Case {
        const char* what;
        std::string packs;
        std::string replay;
        SearchBackend backend;
        bool cached;
        std::string expectedStart;
    };
    const std::string missing = (game.Root() / "missing").string();
    // Three steps fail in three ways each: plain, with the cached sandbox and on the shared
    // multithreaded path. A row breaks just one input and keeps the others valid, so the steps
    // before the failing one succeed.
    const std::vector<Case> cases = {
        {"packs", missing, game.ReplayPath(), SearchBackend::Reference, false,
         "opening pack directory failed: installed pack directory could not be resolved safely"},
        {"cached packs", missing, game.ReplayPath(), SearchBackend::Reference, true,
         "opening cached pack directory failed: installed pack directory could not be resolved safely"},
        {"shared packs", missing, game.ReplayPath(), SearchBackend::MultiThreadedCpu, false,
         "opening shared CPU pack directory failed: installed pack directory could not be resolved safely"},
        {"replay", game.PacksDirectory(), missing, SearchBackend::Reference, false,
         "reading replay failed: could not open replay file"},
        {"cached replay", game.PacksDirectory(), missing, SearchBackend::Reference, true,
         "reading cached replay failed: could not open replay file"},
        {"shared replay", game.PacksDirectory(), missing, SearchBackend::MultiThreadedCpu, false,
         "reading shared CPU replay failed: could not open replay file"},
        {"scenario", game.PacksDirectory(), garbage.string(), SearchBackend::OptimizedCpu, false,
         "loading scenario failed: "},
        {"cached scenario", game.PacksDirectory(), garbage.string(), SearchBackend::OptimizedCpu, true,
         "loading scenario into cached sandbox failed: "},
        {"shared scenario", game.PacksDirectory(), garbage.string(), SearchBackend::MultiThreadedCpu, false,
         "loading shared CPU scenario failed: "},
    };
    for (const Case& c : cases) {
        SearchRequest request = GameRequest();
        request.packsDirectory = c.packs;
        request.replayPath = c.replay;
        request.backend = c.backend;
        SearchRunControl control = Limited(1);
        control.reuseCachedSandbox = c.cached;
        const std::string failure = Failure(request, &control);
        EXPECT_TRUE(failure.starts_with(c.expectedStart)) << c.what << ": " << failure;
        EXPECT_GT(failure.size(), c.expectedStart.size() - 1) << c.what;
    }
}

TEST(RunSearch, ASecondRunWithTheSameKeyRestoresThePreparedSandbox)
{
    // Horizons of their own keep these entries apart from other tests'.
    SearchRunControl cached = Limited(2);
    cached.reuseCachedSandbox = true;
    // What a run without a usable cache entry reports.
    const Stages fresh = {kOpening, kReading, kCreating, kLoading, kApplying};
    // The order of these calls matters: the first fills the entry, the second restores it, and the
    // third shows that another horizon needs a preparation of its own.
    EXPECT_EQ(StagesBeforeTheSearch(GameRequest(BadlySteeredDrive(), 5010), cached), fresh);
    EXPECT_EQ(StagesBeforeTheSearch(GameRequest(BadlySteeredDrive(), 5010), cached), (Stages{kRestoring, kApplying}));
    EXPECT_EQ(StagesBeforeTheSearch(GameRequest(BadlySteeredDrive(), 5020), cached), fresh);

    // Nothing of the first run reaches the second.
    const SearchResult first = RunSearch(GameRequest(BadlySteeredDrive(), 5010), &cached);
    // Both runs start from the entry prepared above. Inputs or state left behind by the first
    // would make the second differ.
    const SearchResult second = RunSearch(GameRequest(BadlySteeredDrive(), 5010), &cached);
    EXPECT_EQ(first.inputs, second.inputs);
    EXPECT_TRUE(SameStateView(first.view, second.view));

    // Without the switch the cache is not used.
    SearchRunControl uncached = Limited(2);
    // The entry for 5010 still exists at this point, so only the missing switch can explain the
    // full preparation.
    EXPECT_EQ(StagesBeforeTheSearch(GameRequest(BadlySteeredDrive(), 5010), uncached), fresh);
}

TEST(RunSearch, AFailedPreparationIsDoneAgainAndABadScriptLeavesTheEntryPrepared)
{
    const SearchGame& game = SearchGame::Get();
    // The broken and the valid replay use the same path, so the request stays unchanged and only
    // the file's content differs.
    const std::filesystem::path replay = game.Root() / "Later.Replay.Gbx";
    WriteFile(replay, {1, 2, 3, 4});
    SearchRequest request = GameRequest(BadlySteeredDrive(), 5030);
    request.replayPath = replay.string();
    SearchRunControl cached = Limited(2);
    cached.reuseCachedSandbox = true;
    EXPECT_TRUE(Failure(request, &cached).starts_with("loading scenario into cached sandbox failed"));

    WriteFile(replay, game.ReplayBytes());
    // The failed load must not count as prepared: every step runs again and now reads the valid
    // file. This run also fills the entry that the rest of the test uses.
    EXPECT_EQ(StagesBeforeTheSearch(request, cached), (Stages{kOpening, kReading, kCreating, kLoading, kApplying}));

    SearchRequest unplaceable = request;
    // An event about 34 days in, far beyond the 5030 ms horizon. Its line number is set because
    // the error must name it.
    DebuggerInputScriptEvent late;
    late.timeMs = 3'000'000'000;
    late.action = InputAction::Accelerate;
    late.kind = InputValueKind::Switch;
    late.pressed = true;
    late.line = 7;
    unplaceable.baseScriptEvents.push_back(late);
    try {
        RunSearch(unplaceable, &cached);
        FAIL() << "placed a script line past the timeline";
    } catch (const std::invalid_argument& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("Line 7: input time ")) << error.what();
    }
    // The script is rejected while inputs are being applied, when the sandbox is already prepared,
    // so the entry stays good for the next run.
    EXPECT_EQ(StagesBeforeTheSearch(request, cached), (Stages{kRestoring, kApplying}));
}

TEST(RunSearch, AMultiThreadedRunNeverUsesTheCache)
{
    SearchRequest request = GameRequest(BadlySteeredDrive(), 5040);
    request.backend = SearchBackend::MultiThreadedCpu;
    SearchRunControl cached = Limited(2);
    cached.reuseCachedSandbox = true;
    const Stages shared = {kOpening, kReading, kCreating, kLoading, kApplying};
    EXPECT_EQ(StagesBeforeTheSearch(request, cached), shared);
    // The second call is the one that matters: had the first left an entry, it would report
    // restoring instead.
    EXPECT_EQ(StagesBeforeTheSearch(request, cached), shared);
}

TEST(RunSearch, AFullRunReportsItsStagesInOrder)
{
    std::vector<SearchStage> stages;
    SearchRunControl control = Limited(2);
    control.progress = [&](const SearchProgress& progress) {
        // Repeated reports of one stage are merged, so the number of progress calls while
        // searching doesn't matter. A return to an earlier stage would still add an entry and fail
        // the comparison.
        if (stages.empty() || stages.back() != progress.stage) {
            stages.push_back(progress.stage);
        }
    };
    RunSearch(GameRequest(), &control);
    EXPECT_EQ(stages, (Stages{kOpening, kReading, kCreating, kLoading, kApplying, SearchStage::PreparingSearch,
                              SearchStage::EvaluatingBaseline, SearchStage::Searching,
                              SearchStage::PreparingFinalSampling, SearchStage::SamplingBestRun}));
}

}  // namespace run_search_test
}  // namespace quenwick::test
