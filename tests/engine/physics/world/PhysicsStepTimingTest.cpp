/*
 * Pins the two calculations that open a physics step, milliseconds to seconds and speed to substep
 * count, by exact values and without a scene.
 */
#include "engine/physics/world/CHmsZoneDynamic.h"
#include "engine/physics/world/PhysicsStepTiming.h"

#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <limits>

namespace physics_step_timing_test {

using gm_test::Bits;

TEST(PhysicsStepTiming, TenMillisecondsIsOneUnitAboveTheNearestBinary32)
{
    EXPECT_EQ(Bits(SecondsFromMwTimeForPhysicsStep2(10)), 0x3C23D70Bu);
    EXPECT_EQ(Bits(0.01f), 0x3C23D70Au);
    EXPECT_EQ(Bits(CHmsZoneDynamic_MwTimeToSeconds), 0x3A83126Fu);
    // The period is read as a signed count.
    EXPECT_EQ(SecondsFromMwTimeForPhysicsStep2(0xFFFFFFF6u), -SecondsFromMwTimeForPhysicsStep2(10));
}

// The count is the truncated quotient plus one in wrapping 32-bit arithmetic: (20 + 11) * 0.01 /
// 0.3 is 1.03 and gives 2. A quotient of -2.5 truncates to -2, wraps to 0xFFFFFFFE and gives
// 0xFFFFFFFF. Quotients that are not finite give 1. The 1001 row shows that the cap is not applied
// here.
TEST(PhysicsStepTiming, SubstepCounts)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float linear;
        float angular;
        float dt;
        float maxStepDistance;
        u32 expected;
    };
    const Case cases[] = {
        {"at rest", 0.0f, 0.0f, 0.01f, 0.3f, 1},
        {"below one step", 20.0f, 9.0f, 0.01f, 0.3f, 1},
        {"one step and a bit", 20.0f, 11.0f, 0.01f, 0.3f, 2},
        {"both speeds count", 250.0f, 0.5f, 0.01f, 1.0f, 3},
        {"999 gives 1000", 999.0f, 0.0f, 1.0f, 1.0f, 1000},
        {"1000 gives 1001", 1000.0f, 0.0f, 1.0f, 1.0f, 1001},
        {"zero step distance", 5.0f, 0.0f, 0.01f, 0.0f, 1},
        {"zero over zero", 0.0f, 0.0f, 0.01f, 0.0f, 1},
        {"NaN speed", nan, 0.0f, 0.01f, 0.3f, 1},
        {"infinite speed", inf, 0.0f, 0.01f, 0.3f, 1},
        {"a multiple of 2^32", 4294967296.0f, 0.0f, 1.0f, 1.0f, 1},
        {"2^32 + 512 wraps to 512", 4294967808.0f, 0.0f, 1.0f, 1.0f, 513},
        {"minus 1.5 wraps to 0", -1.5f, 0.0f, 1.0f, 1.0f, 0},
        {"minus 2.5 wraps far above the cap", -2.5f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComputeSubstepCount(c.linear, c.angular, c.dt, c.maxStepDistance), c.expected) << c.name;
    }
}

}  // namespace physics_step_timing_test
