/*
 * Checks a damped spring from its default state through single steps to rest, where each step
 * updates the velocity first and then moves the value with it.
 */
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/math/GmSpring.h"

#include "support/math/GmBits.h"

#include <gtest/gtest.h>

namespace gm_spring_test {

using gm_test::Bits;

TEST(GmSpring, DefaultIsCriticallyDampedAtRest)
{
    const GmSpring<float> spring;
    EXPECT_EQ(spring.stiffness, 40.0f);
    // For unit mass, critical damping is twice the root of the stiffness, the least damping that
    // does not overshoot from rest.
    EXPECT_EQ(Bits(spring.damping), Bits(2.0f * CIsqrt(40.0f)));
    EXPECT_EQ(spring.value, 0.0f);
    EXPECT_EQ(spring.target, 0.0f);
    EXPECT_EQ(spring.velocity, 0.0f);
}

TEST(GmSpring, ClearValsKeepsTheCoefficients)
{
    GmSpring<float> spring{150.0f, 8.0f, 1.0f, 2.0f, 3.0f};
    spring.ClearVals();
    EXPECT_EQ(spring.stiffness, 150.0f);
    EXPECT_EQ(spring.damping, 8.0f);
    EXPECT_EQ(spring.value, 0.0f);
    EXPECT_EQ(spring.target, 0.0f);
    EXPECT_EQ(spring.velocity, 0.0f);
}

TEST(GmSpring, IntegrateMovesTheValueWithTheNewVelocity)
{
    GmSpring<float> spring{4.0f, 2.0f, 1.0f, 3.0f, 0.5f};
    spring.Integrate(0.25f);
    // acceleration = (3 - 1) * 4 - 2 * 0.5 = 7; velocity = 7 * 0.25 + 0.5.
    EXPECT_EQ(Bits(spring.velocity), Bits(2.25f));
    // This gives 1.5625; moving with the old velocity of 0.5 would give 1.125.
    EXPECT_EQ(Bits(spring.value), Bits(0.25f * 2.25f + 1.0f));
    // With no time nothing moves.
    GmSpring<float> still{4.0f, 2.0f, 1.0f, 3.0f, 0.5f};
    still.Integrate(0.0f);
    EXPECT_EQ(still.value, 1.0f);
    EXPECT_EQ(still.velocity, 0.5f);
}

TEST(GmSpring, SettlesOnTheTarget)
{
    GmSpring<float> spring;
    spring.target = 1.0f;
    // The steps add up to 10 time units, long enough for the default damping to remove the initial
    // gap of 1.
    for (int i = 0; i < 1000; ++i) {
        spring.Integrate(0.01f);
    }
    EXPECT_NEAR(spring.value, 1.0f, 1.0e-4f);
    EXPECT_NEAR(spring.velocity, 0.0f, 1.0e-3f);
}

}  // namespace gm_spring_test
