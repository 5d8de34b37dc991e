/*
 * Pins the car dynamics helpers to exact results: the constants, the clamps and sign helper, the
 * tick difference, the slope adherence blend and the point transforms. Floats whose last bit or
 * zero sign matters go through Bits, which compares the stored pattern instead of the numeric
 * value. The slope test rebuilds its expected angle from the same constants that the first test
 * fixes, so a changed constant can show up in both. The tests share no state and run in any order.
 */
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "engine/vehicle/car/CarSlopeAdherence.h"

#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

namespace scene_vehicle_car_dynamics_test {

namespace dynamics = SceneVehicleCarDynamics;
using gm_test::Bits;

TEST(SceneVehicleCarDynamics, ConstantsHaveTheGamesValues)
{
    EXPECT_EQ(dynamics::FeedbackRampContactId, 6);
    EXPECT_EQ(dynamics::TurboDurationAContactId, 7);
    EXPECT_EQ(dynamics::TurboDurationBContactId, 26);
    EXPECT_EQ(dynamics::TurboRouletteContactId, 30);
    EXPECT_EQ(dynamics::ForcedLowSpeedFrictionContactId, 29);
    EXPECT_EQ(dynamics::DirtSlideMaterial, EPlugSurfaceMaterialId_Dirt);

    struct Case {
        float value;
        float expected;
    };
    // Comparing patterns makes a constant fail when it is off by a single unit in the last place.
    // The streamed value names the failing row, since the loop has one assertion for the whole
    // table.
    for (const Case& c : {Case{dynamics::VectorEpsilonSquared, 1.0e-10f}, Case{dynamics::ScalarEpsilon, 1.0e-5f},
                          Case{dynamics::LowSpeedGateThreshold, 0.1f}, Case{dynamics::EngineInputActiveThreshold, 0.1f},
                          Case{dynamics::GearShiftInputMemoryThreshold, 1000.0f},
                          Case{dynamics::GearShiftCooldown, 0.025f},
                          Case{dynamics::BurnoutReverseGearShiftCooldown, 0.002f},
                          Case{dynamics::LegacyEngineGearChangeCooldown, 0.04f},
                          Case{dynamics::LegacyEngineWeightedSpeedXScale, 0.3f},
                          Case{dynamics::LegacyEngineWeightedSpeedYScale, 0.1f},
                          Case{dynamics::LegacyEngineSpeedNormScale, 0.2f},
                          Case{dynamics::LegacyEngineCooldownDecayScale, 1.9f},
                          Case{dynamics::LegacyEngineGroundInputRate, 12.0f},
                          Case{dynamics::LegacyEngineAirborneInputRate, 3.5f}, Case{dynamics::SlipRpmScaleMax, 1.15f},
                          Case{dynamics::SlipRpmScaleApproachRate, 0.3f}, Case{dynamics::DirtSlideSpeedGate, 6.0f},
                          Case{dynamics::DirtSlideSlowdownScale, 0.1f}, Case{dynamics::DirtSlideFrontRearRatio, 1.5f},
                          Case{dynamics::DirtSlideAbsXScale, 20.0f},
                          Case{dynamics::WheelVisualDefaultMaxSteerDegrees, 30.0f},
                          Case{dynamics::DegreesToRadiansDivisor, 180.0f},
                          Case{dynamics::WheelAngularAccelNegative, -100.0f},
                          Case{dynamics::WheelAngularAccelPositive, 100.0f}}) {
        EXPECT_EQ(Bits(c.value), Bits(c.expected)) << c.expected;
    }
    EXPECT_EQ(Bits(dynamics::TurboRouletteZeroPhaseEnd), Bits(0.5714286f));
    EXPECT_EQ(Bits(dynamics::TurboRouletteHalfPhaseEnd), Bits(0.85714287f));
    EXPECT_EQ(dynamics::TurboRouletteBoostBase, 1.0);
    // The constant is a double, but it holds pi rounded to binary32 and then widened. A full
    // double pi would differ here and could change the last bit of a blend.
    EXPECT_EQ(dynamics::SlopeAdherenceCosineRampPi, static_cast<double>(std::bit_cast<float>(0x40490FDBu)));
    EXPECT_EQ(dynamics::SlopeAdherenceCosineRampHalf, 0.5);
    EXPECT_EQ(dynamics::WheelLowSpeedGateASpeedScale, 200.0);
    // This is what 0.995f becomes when widened to double; the plain double 0.995 would not compare
    // equal.
    EXPECT_EQ(dynamics::WheelNoContactDamping, 0.9950000047683716);
}

TEST(SceneVehicleCarDynamics, ClampsLetNaNThroughAndFoldZeros)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A numeric comparison treats -0.0f and 0.0f as equal, so the pattern is needed to prove that
    // the sign of zero is dropped.
    EXPECT_EQ(Bits(dynamics::ClampZeroOne(-0.0f)), Bits(0.0f));
    EXPECT_EQ(dynamics::ClampZeroOne(-2.0f), 0.0f);
    EXPECT_EQ(dynamics::ClampZeroOne(2.0f), 1.0f);
    EXPECT_EQ(dynamics::ClampZeroOne(0.25f), 0.25f);
    // NaN is unequal even to itself, so two identical calls differ exactly when the result is NaN.
    // A clamp built from min and max could turn it into a bound instead.
    EXPECT_NE(dynamics::ClampZeroOne(nan), dynamics::ClampZeroOne(nan));

    EXPECT_EQ(dynamics::ClampSymmetric(12.0f, 10.0f), 10.0f);
    EXPECT_EQ(dynamics::ClampSymmetric(-12.0f, 10.0f), -10.0f);
    EXPECT_EQ(dynamics::ClampSymmetric(-3.0f, 10.0f), -3.0f);
    EXPECT_NE(dynamics::ClampSymmetric(nan, 10.0f), dynamics::ClampSymmetric(nan, 10.0f));

    EXPECT_EQ(dynamics::SignNonNegative(-0.5f), -1.0f);
    // The sign comes from an ordered comparison with zero and not from the sign bit: -0.0f is not
    // below zero, and NaN fails the comparison too, so both give 1.
    EXPECT_EQ(dynamics::SignNonNegative(-0.0f), 1.0f);
    EXPECT_EQ(dynamics::SignNonNegative(nan), 1.0f);
}

TEST(SceneVehicleCarDynamics, TickDeltasWrapLikeTheClock)
{
    EXPECT_EQ(dynamics::UnsignedTickDelta(1500, 1000), 500.0f);
    // The subtraction is done modulo 2^32 before the conversion to float: 0xFFFFFFFB is 5 ticks
    // short of the wrap and 5 lies 5 past it, which makes 10.
    EXPECT_EQ(dynamics::UnsignedTickDelta(5, 0xFFFFFFFBu), 10.0f);
}

TEST(SceneVehicleCarDynamics, SlopeAdherenceRampsByACosineBetweenItsBounds)
{
    EXPECT_EQ(scene_vehicle_car::SlopeAdherenceBlend(0.2f, 0.5f, 0.9f), 0.0f);
    EXPECT_EQ(scene_vehicle_car::SlopeAdherenceBlend(0.95f, 0.5f, 0.9f), 1.0f);
    // NaN has to land on the no-adherence side rather than spread into the result.
    EXPECT_EQ(scene_vehicle_car::SlopeAdherenceBlend(std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.9f), 0.0f);
    // At the minimum the angle is 0, so 1 - cos(0).
    EXPECT_EQ(scene_vehicle_car::SlopeAdherenceBlend(0.5f, 0.5f, 0.9f), 0.0f);
    // Between them: the ratio widened, both products in double, one rounding.
    const double angle = static_cast<double>((0.7f - 0.5f) / (0.9f - 0.5f)) * dynamics::SlopeAdherenceCosineRampPi * 0.5;
    EXPECT_EQ(Bits(scene_vehicle_car::SlopeAdherenceBlend(0.7f, 0.5f, 0.9f)), Bits(1.0f - CIcos(static_cast<float>(angle))));
}

TEST(SceneVehicleCarDynamics, PointsMoveThroughThePose)
{
    GmIso4 pose;
    pose.SetIdentity();
    pose.rotation.RotateY(0.5f);
    pose.translation = {1.0f, 2.0f, 3.0f};
    const GmVec3 p{0.25f, -1.0f, 4.0f};
    GmVec3 expected;
    expected.SetMult(p, pose);
    // TransformPoint must round exactly as SetMult does, hence the bitwise check.
    gm_test::ExpectSameBits(dynamics::TransformPoint(pose, p), expected);
    const GmVec3 back = dynamics::InverseTransformPoint(pose, dynamics::TransformPoint(pose, p));
    // The round trip rounds in both directions, so it is compared with a tolerance, on the two
    // components that a turn about Y mixes.
    EXPECT_NEAR(back.x, p.x, 1e-5f);
    EXPECT_NEAR(back.z, p.z, 1e-5f);
}

}  // namespace scene_vehicle_car_dynamics_test
