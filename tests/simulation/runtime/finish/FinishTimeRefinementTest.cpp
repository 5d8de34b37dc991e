#include "simulation/runtime/finish/FinishTimeRefinement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace finish_time_refinement_test {

// A probe for a race that finishes a fixed time into the substep; it counts
// its calls.
struct FinishAfter {
    double offsetSeconds = 0.0;
    int* calls = nullptr;

    bool operator()(float durationSeconds) const
    {
        ++*calls;
        return static_cast<double>(durationSeconds) >= offsetSeconds;
    }
};

TEST(FinishTimeRefinement, FindsAKnownFinishInstantCountedFromTheTicksTime)
{
    // A 10 ms tick ending at 5000 ms, split into four substeps; the car
    // crosses 1.2345678 ms into the third one.
    ReplayFinishSubstep substep;
    substep.tickTimeMs = 5000;
    substep.tickPeriodMs = 10;
    substep.substepStartSeconds = 0.005;
    substep.substepDurationSeconds = 0.0025f;
    int calls = 0;

    const auto estimate = RefineReplayFinishTime(substep, FinishAfter{0.0012345678, &calls});

    // The tick's time is the end of its step, and the instant is counted from
    // it: the estimate lies one period after the crossing inside the step.
    ASSERT_TRUE(estimate.has_value());
    EXPECT_EQ(estimate->lowerBoundNs, 5006234567u);
    EXPECT_EQ(estimate->upperBoundNs, 5006234568u);
    EXPECT_EQ(estimate->estimatedNs, 5006234568u);
    EXPECT_TRUE(estimate->IsValid());
    // Whole-nanosecond bisection over 2.5 ms: about 22 probes after the first.
    EXPECT_LE(calls, 1 + 23);
}

TEST(FinishTimeRefinement, ASubstepWithinOneNanosecondNeedsNoFurtherProbe)
{
    ReplayFinishSubstep substep;
    substep.tickTimeMs = 0;
    substep.substepStartSeconds = 10.2e-9;
    substep.substepDurationSeconds = 0.5e-9f;
    int calls = 0;

    const auto estimate = RefineReplayFinishTime(substep, FinishAfter{0.0, &calls});

    ASSERT_TRUE(estimate.has_value());
    EXPECT_EQ(estimate->lowerBoundNs, 10u);
    EXPECT_EQ(estimate->upperBoundNs, 11u);
    EXPECT_EQ(estimate->estimatedNs, 11u);
    EXPECT_EQ(calls, 1);
}

TEST(FinishTimeRefinement, AFinishAtOnceConvergesToTheFirstNanosecondAfterTheStart)
{
    ReplayFinishSubstep substep;
    substep.tickTimeMs = 120;
    substep.substepStartSeconds = 0.0031234567891;
    substep.substepDurationSeconds = 0.01f;
    int calls = 0;

    const auto estimate = RefineReplayFinishTime(substep, FinishAfter{0.0, &calls});

    const double start = 120.0e6 + 0.0031234567891 * 1.0e9;
    ASSERT_TRUE(estimate.has_value());
    EXPECT_EQ(estimate->estimatedNs, static_cast<u64>(std::floor(start)) + 1u);
    EXPECT_LE(calls, 1 + 25);
}

TEST(FinishTimeRefinement, ASubstepThatNeverFinishesGivesNothing)
{
    ReplayFinishSubstep substep;
    substep.tickTimeMs = 40;
    substep.substepDurationSeconds = 0.01f;
    int calls = 0;

    EXPECT_FALSE(RefineReplayFinishTime(substep, FinishAfter{1.0, &calls}).has_value());
    EXPECT_EQ(calls, 1);
}

TEST(FinishTimeRefinement, RefusesUnusableInputsWithoutProbing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        double start;
        float duration;
    };
    const std::vector<Case> cases = {
        {0.0, 0.0f}, {0.0, -0.001f}, {-1e-9, 0.001f}, {nan, 0.001f}, {0.0, static_cast<float>(nan)}, {0.0, inf},
    };
    for (const Case& bad : cases) {
        SCOPED_TRACE(bad.start);
        SCOPED_TRACE(bad.duration);
        ReplayFinishSubstep substep;
        substep.tickTimeMs = 10;
        substep.substepStartSeconds = bad.start;
        substep.substepDurationSeconds = bad.duration;
        int calls = 0;
        EXPECT_FALSE(RefineReplayFinishTime(substep, FinishAfter{0.0, &calls}).has_value());
        EXPECT_EQ(calls, 0);
    }

    ReplayFinishSubstep usable;
    usable.substepDurationSeconds = 0.001f;
    EXPECT_FALSE(RefineReplayFinishTime(usable, ReplayFinishProbe{}).has_value());
}

}  // namespace finish_time_refinement_test
