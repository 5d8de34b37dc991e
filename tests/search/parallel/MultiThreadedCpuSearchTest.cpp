/*
 * Runs whole searches on several CPU threads through RunSearch and checks the best they find
 * against a run on the OptimizedCpu backend, then how they split work, fail, cancel, stop and
 * share improvements. OnThreads turns a request into a multi-threaded one, and Limited gives the
 * run control with its iteration limit. The tests watch and steer a run through the callbacks of
 * that control, some of which run on worker threads. The callbacks capture locals by reference, so
 * those locals must outlive the run.
 */
#include "search/driver/RunSearch.h"

#include "inputs/InputEvents.h"
#include "search/SearchGame.h"
#include "search/records/SearchCancelled.h"
#include "search/run/SameStateView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quenwick::test {
namespace multi_threaded_cpu_search_test {

// The request is taken by value, so a test can go on changing what it gets back, as
// RunsOnTheMostWorkers does with its settings.
SearchRequest OnThreads(std::uint32_t workers, SearchRequest request = GameRequest())
{
    request.backend = SearchBackend::MultiThreadedCpu;
    request.concurrency = workers;
    return request;
}

// Leaves out the improvement count and the timeline, which the caller checks more loosely. The
// worker count is printed with a mismatch, as the caller loops over several.
void ExpectSameBest(const SearchResult& actual, const SearchResult& expected, std::uint32_t workers)
{
    EXPECT_EQ(actual.inputs, expected.inputs) << workers;
    EXPECT_EQ(actual.score.score, expected.score.score) << workers;
    EXPECT_EQ(actual.score.description, expected.score.description) << workers;
    EXPECT_EQ(actual.iterationIndex, expected.iterationIndex) << workers;
    EXPECT_EQ(actual.mutationCount, expected.mutationCount) << workers;
    EXPECT_EQ(actual.fromIteration, expected.fromIteration) << workers;
    EXPECT_TRUE(SameStateView(actual.view, expected.view)) << workers;
    EXPECT_EQ(actual.iterationCount, expected.iterationCount) << workers;
    EXPECT_EQ(actual.totalMutationCount, expected.totalMutationCount) << workers;
}

// Without promotion every worker mutates the baseline, and the merge keeps
// what one thread running every index keeps.
TEST(MultiThreadedCpuSearch, FindsTheSingleSandboxBestOnOneTwoAndEightThreads)
{
    SearchRequest single = GameRequest();
    single.backend = SearchBackend::OptimizedCpu;
    SearchRunControl control = Limited(24);
    const SearchResult expected = RunSearch(single, &control);
    // If the baseline had won, the comparisons below could pass without the merge ever having to
    // choose between iterations.
    ASSERT_TRUE(expected.fromIteration);
    for (const std::uint32_t workers : {1u, 2u, 8u}) {
        const SearchResult result = RunSearch(OnThreads(workers), &control);
        ExpectSameBest(result, expected, workers);
        EXPECT_GT(result.improvementCount, 0u);
        EXPECT_EQ(result.timeline.size(), expected.timeline.size());
        EXPECT_TRUE(SameStateView(result.state.View(), result.view));
    }
}

TEST(MultiThreadedCpuSearch, TenIterationsSplitThreeThreeTwoAndTwoOverFourWorkers)
{
    // Counting by thread id needs no worker number from the search, but it holds only while the
    // callback runs on the thread that runs the iteration.
    std::map<std::thread::id, int> iterationsPerThread;
    SearchRunControl control = Limited(10);
    // The workers ask one at a time.
    control.enterIterationPhase = [&] {
        ++iterationsPerThread[std::this_thread::get_id()];
        return true;
    };
    std::vector<SearchProgress> preparing;
    control.progress = [&](const SearchProgress& progress) {
        if (progress.stage == SearchStage::PreparingSearch) {
            preparing.push_back(progress);
        }
    };
    const SearchResult result = RunSearch(OnThreads(4), &control);
    std::vector<int> counts;
    for (const auto& [thread, count] : iterationsPerThread) {
        // The calling thread must not run iterations itself; only the threads that were started
        // appear in the map.
        EXPECT_NE(thread, std::this_thread::get_id());
        counts.push_back(count);
    }
    // Thread ids have no useful order, so the counts are sorted before comparing. Ten over four is
    // two each with two left over, which gives 2, 2, 3, 3.
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (std::vector<int>{2, 2, 3, 3}));
    EXPECT_EQ(result.iterationCount, 10u);
    // One report per clone, then none from the workers' own runs.
    ASSERT_EQ(preparing.size(), 4u);
    for (std::uint64_t i = 0; i < 4; ++i) {
        EXPECT_EQ(preparing[i].completed, i + 1);
        EXPECT_EQ(preparing[i].total, 4u);
    }
}

TEST(MultiThreadedCpuSearch, RunsOnTheMostWorkers)
{
    // Each worker evaluates its baseline at the first tick after the branch.
    SearchRequest request = OnThreads(256);
    request.modifierPasses[0].settings["minTimeMs"] = "10";
    request.evaluationTarget.settings["minTimeMs"] = "0";
    // With no iterations to run, only the baselines are evaluated: one per worker makes 256
    // evaluations, and nothing can improve on the baseline.
    SearchRunControl control = Limited(0);
    control.evaluationEndLimitMs = 20;
    const SearchResult result = RunSearch(request, &control);
    EXPECT_FALSE(result.fromIteration);
    EXPECT_EQ(result.improvementCount, 0u);
    EXPECT_EQ(result.iterationCount, 0u);
    EXPECT_EQ(result.evaluationCount, 256u);
}

TEST(MultiThreadedCpuSearch, AWorkersFailureIsTheRunsFailureNotTheCancellationsItCauses)
{
    // The first question of the last worker to start fails; the others
    // then end as cancelled, some of them with lower numbers.
    std::map<std::thread::id, int> asked;
    SearchRunControl control = Limited(400);
    control.enterIterationPhase = [&] {
        // The count is raised first, which also enters the thread in the map, so size() already
        // includes the caller. The fourth thread to ask therefore throws on its first question,
        // and no thread throws on a later one.
        if (++asked[std::this_thread::get_id()] == 1 && asked.size() == 4) {
            throw std::runtime_error("worker failure");
        }
        return true;
    };
    try {
        RunSearch(OnThreads(4), &control);
        FAIL() << "the failure was lost";
    } catch (const SearchCancelled&) {
        FAIL() << "a cancellation hid the failure";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "worker failure");
    }
}

TEST(MultiThreadedCpuSearch, ACancellationWinsOverEverythingOnceTheWorkersAreJoined)
{
    int questions = 0;
    SearchRunControl control = Limited(400);
    control.cancelRequested = [&] { return ++questions > 40; };
    control.enterIterationPhase = [&] {
        // From question 31 on, a worker that enters an iteration throws, and from question 41 on
        // the run is cancelled. A failure can thus come before the cancellation, and
        // SearchCancelled must still be what the caller gets.
        if (questions > 30) {
            throw std::runtime_error("worker failure");
        }
        return true;
    };
    EXPECT_THROW(RunSearch(OnThreads(4), &control), SearchCancelled);
}

TEST(MultiThreadedCpuSearch, AStopKeepsTheBestReportedSoFar)
{
    std::optional<SearchLiveUpdate> reported;
    SearchRunControl control = Limited(100000);
    control.liveUpdate = [&](const SearchLiveUpdate& update) {
        // Only the first update that comes from an iteration is kept, so later and better ones do
        // not replace the score compared below.
        if (update.fromIteration && !reported) {
            reported = update;
        }
    };
    // Asked by the workers while the coordinator may be reporting.
    std::atomic<bool> stop{false};
    // The stop waits for a reported improvement, so the run cannot end before there is something
    // to keep. Workers read only the atomic flag, not the update itself.
    control.statistics = [&](const SearchStatisticsUpdate&) { stop = reported.has_value(); };
    control.stopRequested = [&] { return stop.load(); };
    const SearchResult result = RunSearch(OnThreads(3), &control);
    ASSERT_TRUE(reported);
    EXPECT_FALSE(reported->timeline.empty());
    EXPECT_TRUE(result.fromIteration);
    // The workers may have found something better between the first report and the stop, so the
    // score may be higher but not lower.
    EXPECT_GE(result.score.score, reported->score.score);
    // Shows that the stop ended the run, not the limit of 100000.
    EXPECT_LT(result.iterationCount, 100000u);
}

TEST(MultiThreadedCpuSearch, PromotedImprovementsAreSharedBetweenWorkers)
{
    SearchRequest request = OnThreads(4);
    request.searchAlgorithm.settings["autoPromoteBest"] = "true";
    SearchRunControl control = Limited(24);
    // Turning the final sampling off is what leaves the timeline empty below, while the best and
    // the counts are still filled in.
    control.sampleFinalBestRun = false;
    const SearchResult result = RunSearch(request, &control);
    EXPECT_TRUE(result.fromIteration);
    EXPECT_GT(result.improvementCount, 0u);
    EXPECT_TRUE(result.timeline.empty());
    EXPECT_EQ(result.iterationCount, 24u);
}

}  // namespace multi_threaded_cpu_search_test
}  // namespace quenwick::test
