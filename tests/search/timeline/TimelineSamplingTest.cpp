/*
 * Samples runs through a timeline sandbox and checks where a timeline ends, when progress is
 * reported, how a cancel stops it and where a cloned sandbox starts. Opened builds the sampling
 * sandbox from a request, and SampleRunTimeline then plays an input list through it into one
 * sample per tick. A tick lasts 10 ms, so the expected counts are times divided by 10, plus one
 * sample for the start state.
 */
#include "search/timeline/TimelineSampling.h"

#include "search/SearchGame.h"
#include "search/records/SearchCancelled.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

namespace quenwick::test {
namespace timeline_sampling_test {

using vantorel::experimental::PhysicsSandbox;

constexpr std::string_view kFullThrottle = "0.00 press up\n";

TimelineSamplingSandbox Opened(const SearchRequest& request)
{
    return OpenTimelineSamplingSandbox(request, SearchGame::Get().ReplayBytes(), {request.replayPath});
}

TEST(TimelineSampling, ARunEndsAtTheTickItsRaceCompletes)
{
    const SearchRequest request = GameRequest(TurningDrive(), 12000);
    TimelineSamplingSandbox sampling = Opened(request);
    const InputEventList inputs = LoadedSandbox(request).ReadInputs().Value();
    // The 12000 ms horizon would allow 1201 samples, so a size of 977 shows that the run stopped
    // at the finish and not at the horizon.
    const SearchTimeline timeline = SampleRunTimeline(sampling, inputs, nullptr, false);

    // The drive finishes at 9.76 s.
    ASSERT_EQ(timeline.size(), 977u);
    EXPECT_TRUE(timeline.back().raceCompleted);
    EXPECT_EQ(timeline.back().timeMs, (timeline.size() - 1) * 10);
    for (std::size_t tick = 0; tick + 1 < timeline.size(); ++tick) {
        EXPECT_FALSE(timeline[tick].raceCompleted) << tick;
        EXPECT_EQ(timeline[tick].timeMs, tick * 10);
    }
    EXPECT_TRUE(timeline.back().finishTimeMs);

    // Each sampling starts afresh, and gives the sandbox's own run.
    const SearchTimeline again = SampleRunTimeline(sampling, inputs, nullptr, false);
    ASSERT_EQ(again.size(), timeline.size());
    PhysicsSandbox direct = LoadedSandbox(request);
    // The direct sandbox can only be stepped forward, so the loop compares ticks 1, 98, 195 and so
    // on: it advances 1 tick first, then 97 each time, which keeps it on the tick being compared.
    for (std::size_t tick = 1; tick < timeline.size(); tick += 97) {
        const StateView view = direct.AdvanceTicks(tick == 1 ? 1 : 97).Value();
        EXPECT_EQ(TimelineSampleOf(view).position.z, timeline[tick].position.z) << tick;
        EXPECT_EQ(again[tick].position.z, timeline[tick].position.z) << tick;
    }
}

TEST(TimelineSampling, ReportsProgressEvery128TicksAndAtTheHorizon)
{
    const SearchRequest request = GameRequest(kFullThrottle, 3000);
    TimelineSamplingSandbox sampling = Opened(request);
    std::vector<SearchProgress> reports;
    SearchRunControl control;
    control.progress = [&](const SearchProgress& progress) { reports.push_back(progress); };
    const SearchTimeline timeline = SampleRunTimeline(sampling, LoadedSandbox(request).ReadInputs().Value(), &control, true);
    EXPECT_EQ(timeline.size(), 301u);
    std::vector<std::uint64_t> completed;
    for (const SearchProgress& progress : reports) {
        EXPECT_EQ(progress.stage, SearchStage::SamplingBestRun);
        EXPECT_EQ(progress.total, 300u);
        completed.push_back(progress.completed);
    }
    // 300 is no multiple of 128, so the last entry comes from the horizon itself and not from the
    // regular interval.
    EXPECT_EQ(completed, (std::vector<std::uint64_t>{0, 128, 256, 300}));
}

TEST(TimelineSampling, ACancelledSamplingThrowsSearchCancelled)
{
    const SearchRequest request = GameRequest(kFullThrottle, 3000);
    TimelineSamplingSandbox sampling = Opened(request);
    int checks = 0;
    SearchRunControl control;
    // The first 50 checks return false and the 51st returns true. The count of 51 below therefore
    // also proves that the sampler does not ask again once it has been told to stop.
    control.cancelRequested = [&] { return ++checks > 50; };
    EXPECT_THROW(SampleRunTimeline(sampling, LoadedSandbox(request).ReadInputs().Value(), &control, false),
                 SearchCancelled);
    EXPECT_EQ(checks, 51);
}

TEST(TimelineSampling, AClonedSandboxSamplesFromWhereItsSourceStood)
{
    SearchRequest request = GameRequest(kFullThrottle, 3000);
    request.backend = SearchBackend::OptimizedCpu;
    PhysicsSandbox source = LoadedSandbox(request);
    // 20 ticks of 10 ms put the source at 200 ms, which the clone's initial state must show. The
    // clone's horizon stays 3000 / 10 = 300 ticks, with the 20 already played not taken off.
    source.AdvanceTicks(20);
    TimelineSamplingSandbox sampling = CloneTimelineSamplingSandbox(source, 3000);
    EXPECT_EQ(sampling.horizonTicks, 300u);
    EXPECT_EQ(sampling.initialState.View().timeMs, 200u);

    try {
        // 6005 leaves a remainder of 5 ms against the 10 ms tick, so no whole number of ticks
        // reaches it.
        CloneTimelineSamplingSandbox(source, 6005);
        FAIL() << "cloned with a misaligned horizon";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Simulation horizon is not aligned to the search tick duration");
    }
    try {
        // This request keeps its default backend, unlike the one above, and that alone is what
        // makes the clone fail: the horizon of 3000 is a valid one.
        CloneTimelineSamplingSandbox(LoadedSandbox(GameRequest(kFullThrottle, 3000)), 3000);
        FAIL() << "cloned a reference sandbox";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "cloning timeline-sampling sandbox failed: only optimized CPU sandboxes can be cloned");
    }
}

}  // namespace timeline_sampling_test
}  // namespace quenwick::test
