/*
 * Checks ReplayGhostTrajectory through its Create function, which takes a sample period in
 * milliseconds, a list of positions and an output pointer. Sample i lies at i times the period, so
 * times are computed from the index rather than passed in. The last sample time has to fit in 31
 * bits, and a refused call leaves the output as it was.
 */
#include "format/replay/ReplayGhostTrajectory.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace replay_ghost_trajectory_test {

using namespace DodoFormat;

TEST(ReplayGhostTrajectory, SampleTimesAreMultiplesOfThePeriod)
{
    ReplayGhostTrajectory trajectory;
    std::vector<GmVec3> positions(10);
    positions[3] = {1.5f, -2.0f, 3.25f};
    ASSERT_EQ(ReplayGhostTrajectory::Create(100, positions, &trajectory), ReplayGhostTrajectoryCreateResult::Success);
    EXPECT_EQ(trajectory.SampleCount(), 10u);
    EXPECT_EQ(trajectory.SamplePeriodMs(), 100u);
    for (u64 i = 0; i < 10; ++i) {
        EXPECT_EQ(trajectory.SampleTimeMs(i), 100 * i);
    }
    EXPECT_EQ(trajectory.PositionAt(3).z, 3.25f);
}

TEST(ReplayGhostTrajectory, CreateRefusesAndKeepsTheOutput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // With three samples at a period of 0x40000000 the last would lie at 2 * 0x40000000 =
    // 0x80000000, one past the largest 31-bit time. The period alone is in range, so the result
    // blames the sample count.
    const struct {
        const char* name;
        u32 period;
        std::vector<GmVec3> positions;
        ReplayGhostTrajectoryCreateResult result;
    } cases[] = {
        {"zero period", 0, {GmVec3{}}, ReplayGhostTrajectoryCreateResult::InvalidSamplePeriod},
        {"period beyond 31 bits", 0x80000000u, {GmVec3{}}, ReplayGhostTrajectoryCreateResult::InvalidSamplePeriod},
        {"last time beyond 31 bits", 0x40000000u, std::vector<GmVec3>(3),
         ReplayGhostTrajectoryCreateResult::TooManySamples},
        {"nan", 10, {GmVec3{}, GmVec3{0, nan, 0}}, ReplayGhostTrajectoryCreateResult::NonFinitePosition},
        {"infinity", 10, {GmVec3{inf, 0, 0}}, ReplayGhostTrajectoryCreateResult::NonFinitePosition},
    };
    for (const auto& c : cases) {
        ReplayGhostTrajectory trajectory;
        // The period 7 occurs in none of the cases, so reading it back afterwards shows that the
        // refused period did not replace it.
        ASSERT_EQ(ReplayGhostTrajectory::Create(7, {GmVec3{1, 2, 3}}, &trajectory),
                  ReplayGhostTrajectoryCreateResult::Success);
        EXPECT_EQ(ReplayGhostTrajectory::Create(c.period, c.positions, &trajectory), c.result) << c.name;
        EXPECT_EQ(trajectory.SamplePeriodMs(), 7u) << c.name;
        EXPECT_EQ(trajectory.SampleCount(), 1u) << c.name;
    }
    // Empty positions are otherwise acceptable, so the null output alone decides this result.
    EXPECT_EQ(ReplayGhostTrajectory::Create(10, {}, nullptr), ReplayGhostTrajectoryCreateResult::MissingOutput);
}

TEST(ReplayGhostTrajectory, LimitsAreInclusive)
{
    ReplayGhostTrajectory trajectory;
    // Two samples: the last at exactly 2^31 - 1 ms.
    EXPECT_EQ(ReplayGhostTrajectory::Create(0x7FFFFFFFu, std::vector<GmVec3>(2), &trajectory),
              ReplayGhostTrajectoryCreateResult::Success);
    EXPECT_EQ(trajectory.SampleTimeMs(1), 0x7FFFFFFFu);
    // An empty trajectory takes any period.
    EXPECT_EQ(ReplayGhostTrajectory::Create(0, {}, &trajectory), ReplayGhostTrajectoryCreateResult::Success);
    EXPECT_TRUE(trajectory.Empty());
    EXPECT_EQ(trajectory.SamplePeriodMs(), 0u);
}

}  // namespace replay_ghost_trajectory_test
