/*
 * Checks the geometry behind a vehicle's body layout: the box and centre of mass gathered from
 * wheels added one at a time, and the inverse inertia of a solid box. Expected values repeat the
 * arithmetic in a fixed order because they are compared by encoding.
 */
#include "engine/core/math/GmBoxInertia.h"
#include "engine/game/vehicle_definition/VehicleWheelRestBounds.h"

#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <limits>

namespace vehicle_wheel_rest_bounds_test {

using gm_test::Bits;
using gm_test::ExpectSameBits;

TEST(VehicleWheelRestBounds, TheBoxHoldsTheRestPointsAndTheCentreSitsOnTheMeanBottom)
{
    VehicleWheelRestBounds bounds;
    bounds.Add({-0.8f, 0.4f, 1.5f}, 0.4f);
    bounds.Add({0.8f, 0.3f, 1.5f}, 0.35f);
    bounds.Add({0.8f, 0.5f, -1.2f}, 0.45f);
    // A NaN component never widens the box.
    bounds.Add({std::numeric_limits<float>::quiet_NaN(), 0.4f, -1.2f}, 0.4f);
    // The wheel with the NaN x still counts, so the mean below divides by four.
    EXPECT_EQ(bounds.WheelCount(), 4u);
    const GmBoxAligned box = bounds.Box();
    ExpectSameBits(box.center, {(-0.8f + 0.8f) * 0.5f, (0.3f + 0.5f) * 0.5f, (-1.2f + 1.5f) * 0.5f});
    ExpectSameBits(box.halfExtents, {(0.8f - -0.8f) * 0.5f, (0.5f - 0.3f) * 0.5f, (1.5f - -1.2f) * 0.5f});

    // Bottoms are height minus radius: about 0, -0.05, 0.05 and 0. They are summed in the order of
    // the Add calls, since float addition depends on order.
    const float bottomSum = (((0.4f - 0.4f) + (0.3f - 0.35f)) + (0.5f - 0.45f)) + (0.4f - 0.4f);
    ExpectSameBits(bounds.CenterOfMass(0.5f, 0.25f),
                   {box.center.x, (1.0f / 4.0f) * bottomSum + 0.25f, box.center.z + 0.5f * box.halfExtents.z});
}

TEST(GmBoxInertia, TheInverseInertiaIsDiagonal)
{
    // Factor 6 over 17, 20 and 5 gives about 0.353, 0.3 and 1.2.
    const GmMat3 inertia = GmBoxInverseInertia(2.0f, {1.0f, 0.5f, 2.0f});
    const float k = (1.0f / 2.0f) * 12.0f;
    EXPECT_EQ(Bits(inertia.basisX.x), Bits(k / (1.0f * 1.0f + 4.0f * 4.0f)));
    EXPECT_EQ(Bits(inertia.basisY.y), Bits(k / (4.0f * 4.0f + 2.0f * 2.0f)));
    EXPECT_EQ(Bits(inertia.basisZ.z), Bits(k / (2.0f * 2.0f + 1.0f * 1.0f)));
    for (const float off : {inertia.basisX.y, inertia.basisX.z, inertia.basisY.x, inertia.basisY.z, inertia.basisZ.x,
                            inertia.basisZ.y}) {
        EXPECT_EQ(Bits(off), 0u);
    }
}

}  // namespace vehicle_wheel_rest_bounds_test
