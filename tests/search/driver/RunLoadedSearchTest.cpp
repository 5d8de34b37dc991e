/*
 * Runs a search on a sandbox that already holds its scenario and checks what reaches the caller
 * through the control's callbacks and the result. The fixture's Run prepares the sandbox and looks
 * up algorithm and target, and the tests reduce the updates they receive to Seen records. The
 * first tests cover timelines and cancellation on the default request; the later ones ask for the
 * GPU backend and check what it refuses, what it shares with the CPU loop and how its updates
 * differ.
 */
#include "search/driver/RunLoadedSearch.h"

#include "search/SearchGame.h"
#include "search/records/SearchCancelled.h"
#include "search/registry/SearchRegistries.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace quenwick::test {
namespace run_loaded_search_test {

using vantorel::experimental::PhysicsSandbox;

class RunLoadedSearchTest : public ::testing::Test {
protected:
    // The sandbox runs on the reference path whatever the request says.
    SearchResult Run(const SearchRequest& request, const SearchRunControl* control)
    {
        // Only the copy that builds the sandbox has its backend changed. RunLoadedSearch still
        // gets the original request, so a Cuda request takes its own path there.
        SearchRequest reference = request;
        reference.backend = SearchBackend::Reference;
        PhysicsSandbox sandbox = LoadedSandbox(reference);
        // Both lookups are dereferenced at once, so a test must use ids the registries know;
        // aliases count, as the "serial-brute-force" test shows.
        return RunLoadedSearch(request, SearchGame::Get().ReplayBytes(), {request.replayPath}, sandbox,
                               *FindSearchAlgorithm(request.searchAlgorithm.id),
                               *FindEvaluationTarget(request.evaluationTarget.id), control);
    }
};

// Keeps just the facts the tests compare, so the timelines themselves needn't be stored.
struct Seen {
    bool fromIteration = false;
    std::uint64_t improvementCount = 0;
    bool sampled = false;

    static Seen Of(const SearchLiveUpdate& update)
    {
        return {update.fromIteration, update.improvementCount, !update.timeline.empty()};
    }
};

// Which updates must carry a timeline: the first baseline and each new improvement.
void ExpectTimelinesOnNewBests(const std::vector<Seen>& updates)
{
    bool baselineSeen = false;
    std::uint64_t lastImprovement = 0;
    for (const Seen& update : updates) {
        // For a baseline, then iteration updates with improvement counts 1, 1 and 2, the expected
        // values are true, true, false and true: a repeated count brings nothing new.
        const bool fresh = update.fromIteration ? update.improvementCount > lastImprovement : !baselineSeen;
        EXPECT_EQ(update.sampled, fresh) << update.fromIteration << " " << update.improvementCount;
        if (update.fromIteration) {
            lastImprovement = std::max(lastImprovement, update.improvementCount);
        } else {
            baselineSeen = true;
        }
    }
}

TEST_F(RunLoadedSearchTest, TheBaselineAndEachNewImprovementReachTheLiveViewWithTheirRun)
{
    std::vector<Seen> updates;
    SearchRunControl control = Limited(20);
    control.liveUpdate = [&](const SearchLiveUpdate& update) { updates.push_back(Seen::Of(update)); };
    const SearchResult result = Run(GameRequest(), &control);
    ASSERT_FALSE(updates.empty());
    EXPECT_FALSE(updates.front().fromIteration);
    EXPECT_TRUE(updates.back().fromIteration);
    ExpectTimelinesOnNewBests(updates);
    // One sample per 10 ms tick plus the one at the start: 601 samples span 6000 ms.
    EXPECT_EQ(result.timeline.size(), 601u);
}

TEST_F(RunLoadedSearchTest, SamplingCanBeSwitchedOff)
{
    std::vector<Seen> updates;
    SearchRunControl control = Limited(5);
    // The two switches are separate: one governs the timelines of live updates, the other that of
    // the result.
    control.sampleLiveImprovements = false;
    control.sampleFinalBestRun = false;
    control.liveUpdate = [&](const SearchLiveUpdate& update) { updates.push_back(Seen::Of(update)); };
    EXPECT_TRUE(Run(GameRequest(), &control).timeline.empty());
    ASSERT_FALSE(updates.empty());
    for (const Seen& update : updates) {
        EXPECT_FALSE(update.sampled);
    }
    // With no iterations the baseline is the best run and is still sampled, giving 3000 / 10 + 1 =
    // 301 entries.
    SearchRunControl stopped = Limited(0);
    EXPECT_EQ(Run(GameRequest(BadlySteeredDrive(), 3000), &stopped).timeline.size(), 301u);
}

TEST_F(RunLoadedSearchTest, ACancellationAfterTheSearchDropsItsResult)
{
    bool searched = false;
    SearchRunControl control = Limited(2);
    // The flag turns true only when the second and last iteration is reported, so the cancellation
    // comes when the search has its result, and the run must throw all the same.
    control.statistics = [&](const SearchStatisticsUpdate& update) { searched = update.iterationCount == 2; };
    control.cancelRequested = [&] { return searched; };
    EXPECT_THROW(Run(GameRequest(), &control), SearchCancelled);
}

TEST_F(RunLoadedSearchTest, AGpuRunTakesTheAlgorithmOnlyByItsOwnName)
{
    SearchRequest request = GameRequest();
    request.backend = SearchBackend::Cuda;
    // The lookup in Run resolves this alias, so the refusal comes from RunLoadedSearch, which
    // compares the id as written.
    request.searchAlgorithm.id = "serial-brute-force";
    std::vector<SearchStage> stages;
    SearchRunControl control = Limited(1);
    control.progress = [&](const SearchProgress& progress) { stages.push_back(progress.stage); };
    try {
        Run(request, &control);
        FAIL() << "ran an alias on the GPU path";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "CUDA does not support search algorithm: serial-brute-force");
    }
    // The refusal comes before the baseline is evaluated, so no later stage is reported.
    EXPECT_EQ(stages, (std::vector<SearchStage>{SearchStage::PreparingSearch}));
}

// A target the device cannot score keeps the CPU loop rather than failing the run.
TEST_F(RunLoadedSearchTest, AGpuRunOfATargetWithoutAGpuFormRunsAsOnTheCpu)
{
    SearchRequest request = GameRequest();
    request.evaluationTarget = {"custom-volume-entry-time", FindEvaluationTarget("custom-volume-entry-time")->defaultSettings};
    // Reduces a run to its score or its error text, so the two backends can be compared even if
    // both fail.
    const auto outcome = [&](SearchBackend backend) {
        SearchRequest copy = request;
        copy.backend = backend;
        SearchRunControl control = Limited(3);
        control.sampleFinalBestRun = false;
        try {
            const SearchResult result = Run(copy, &control);
            return "best " + std::to_string(result.score.score);
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
    };
    const std::string onCpu = outcome(SearchBackend::Reference);
    EXPECT_EQ(outcome(SearchBackend::Cuda), onCpu);
    // Equal outcomes could also mean the same GPU complaint twice; this rules that out.
    EXPECT_EQ(onCpu.find("CUDA"), std::string::npos) << onCpu;
}

// Until GPU execution exists a GPU request runs the CPU loop on the sandbox
// it is given; its improvements are sampled off the searching thread.
TEST_F(RunLoadedSearchTest, AGpuRunSendsItsUpdatesAtOnceAndSampledImprovementsLater)
{
    SearchRequest request = GameRequest();
    request.backend = SearchBackend::Cuda;
    std::vector<Seen> live;
    std::vector<Seen> improvements;
    // Improvements arrive from another thread, so their vector is locked while it grows. The
    // checks below read it without the lock and rely on Run returning only when the last
    // improvement has been delivered.
    std::mutex mutex;
    SearchRunControl control = Limited(20);
    control.liveUpdate = [&](const SearchLiveUpdate& update) { live.push_back(Seen::Of(update)); };
    control.improvement = [&](const SearchLiveUpdate& update) {
        const std::lock_guard lock(mutex);
        improvements.push_back(Seen::Of(update));
    };
    const SearchResult result = Run(request, &control);
    ASSERT_FALSE(live.empty());
    for (const Seen& update : live) {
        EXPECT_FALSE(update.sampled);
    }
    ASSERT_FALSE(improvements.empty());
    EXPECT_FALSE(improvements.front().fromIteration);
    for (const Seen& update : improvements) {
        EXPECT_TRUE(update.sampled);
    }
    // The final best must not be lost among the samples still pending when the search ends.
    EXPECT_EQ(improvements.back().improvementCount, result.improvementCount);
    EXPECT_EQ(result.timeline.size(), 601u);
}

}  // namespace run_loaded_search_test
}  // namespace quenwick::test
