#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CarSuspension.h"

#include "support/math/GmBits.h"

#include <gtest/gtest.h>

namespace scene_vehicle_math_test {

using gm_test::Bits;

TEST(SceneVehicleMath, ConstantsHaveTheGamesBits)
{
    EXPECT_EQ(Bits(SceneVehicleMath::Pi), 0x40490FDBu);
    EXPECT_EQ(Bits(SceneVehicleMath::HalfPi), 0x3FC90FDBu);
    EXPECT_EQ(Bits(SceneVehicleMath::QuarterPi), 0x3F490FDBu);
    EXPECT_EQ(Bits(SceneVehicleMath::SpeedKilometersPerHourScale), 0x40666666u);
    EXPECT_EQ(SceneVehicleMath::WheelSpinAnglePeriod, 1608.4954833984375f);
}

TEST(SceneVehicleMath, SmoothValueStepsTowardsTheTarget)
{
    struct Case {
        float current, target, maxStep, expected;
    };
    const Case cases[] = {
        {10.0f, 0.0f, 3.0f, 7.0f},
        {-10.0f, 0.0f, 3.0f, -7.0f},
        {1.0f, 0.0f, 3.0f, 0.0f},
        {3.0f, 0.0f, 3.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SmoothValue(c.current, c.target, c.maxStep), c.expected) << c.current;
    }
}

TEST(SceneVehicleMath, SuspensionForcesFollowTheirFormulas)
{
    EXPECT_EQ(scene_vehicle_car::DirectSpringForce(0.5f, 0.25f, 8.0f, 0.5f), 1.0f);
    EXPECT_EQ(scene_vehicle_car::FollowAbsorbForce(0.5f, 0.25f, 8.0f, 2.0f, 0.5f), 1.0f);
    EXPECT_EQ(scene_vehicle_car::FollowAbsorbTarget(0.5f, 0.25f, 0.5f, 4.0f), 0.75f);
    EXPECT_EQ(SceneVehicleMath::SubtractProducts(3.0f, 4.0f, 2.0f, 5.0f), 2.0f);
}

// Each case gives other bits when its terms are grouped any other way.
TEST(SceneVehicleMath, SumsAndProductsKeepTheirGrouping)
{
    constexpr float tiny = 0x1p-24f;
    constexpr float root = 0x1p-12f;
    struct Case {
        const char* name;
        float value;
        u32 expectedBits;
    };
    const Case cases[] = {
        // z is added last: x + (y + z) would round up to 1 + 2^-23.
        {"Dot", SceneVehicleMath::Dot({1.0f, 1.0f, 1.0f}, {1.0f, tiny, tiny}), Bits(1.0f)},
        {"DotYXZ", SceneVehicleMath::DotYXZ({1.0f, 1.0f, 1.0f}, {tiny, 1.0f, tiny}), Bits(1.0f)},
        {"LengthSquared", SceneVehicleMath::LengthSquared({1.0f, root, root}), Bits(1.0f)},
        // y first, then x: (x + z) + y would keep both small squares.
        {"LengthSquaredYXZ", SceneVehicleMath::LengthSquaredYXZ({root, 1.0f, root}), Bits(1.0f)},
        // The coefficients are multiplied first: ((rest - absorb) * k) * s gives 0x3C656042.
        {"DirectSpringForce", scene_vehicle_car::DirectSpringForce(0.3f, 0.1f, 7.0f, 0.01f), 0x3C656043u},
        // (rest - base) * dt first: (rest - base) * (dt * k) gives 0x3E116873.
        {"FollowAbsorbTarget", scene_vehicle_car::FollowAbsorbTarget(0.7f, 0.1f, 0.01f, 7.0f), 0x3E116872u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bits(c.value), c.expectedBits) << c.name;
    }
}

TEST(SceneVehicleMath, ShortVectorsKeepTheirFallback)
{
    const GmVec3 shortVector{1.0e-6f, 0.0f, 0.0f};
    gm_test::ExpectSameBits(SceneVehicleMath::NormalizeIfLongEnough(shortVector, 1.0e-10f), shortVector);
    gm_test::ExpectSameBits(SceneVehicleMath::NormalizeOr({0.0f, 3.0f, 4.0f}, shortVector, 1.0e-10f),
                            {0.0f, 0.6f, 0.8f});
}

}  // namespace scene_vehicle_math_test
