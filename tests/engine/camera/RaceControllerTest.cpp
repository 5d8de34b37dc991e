/*
 * Checks where RaceController places and aims the camera from one frame to the next. Most expected
 * positions follow from three default distances, a height of 3 above the car, at most 5 behind it
 * and at least 4, and many are compared bit for bit. Evaluate works from the camera's previous
 * position, so several tests run one frame to put the camera at (0, 3, -5) and then change the car
 * to see how it reacts.
 */
#include "engine/camera/RaceController.h"

#include "CameraTestFrames.h"
#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <cmath>

namespace race_controller_test {

using namespace vantorel::camera::detail;
using namespace camera_test;
using gm_test::Bits;

TEST(RaceController, StartsWithTheIdentityPoseAndInitialLens)
{
    RaceConfig config;
    // Differs from the base value of 75 so that the check below can tell the two apart. The unset
    // target id keeps Evaluate from resetting the camera first.
    config.common.initialFieldOfView = 70.0f;
    RaceController controller(config);
    const CameraFrame frame = controller.Evaluate(CarAt(0, {}, 0xFFFFFFFFu), {});
    EXPECT_EQ(controller.Profile(), vantorel::camera::RaceCameraProfile::Race);
    // The first frame already runs: base field of view.
    EXPECT_EQ(frame.lens.fieldOfViewDegrees, 75.0f);
    EXPECT_EQ(frame.lens.parameter1, 30.0f);
    EXPECT_EQ(frame.lens.parameter2, 3.0f);
    EXPECT_EQ(frame.lens.nearClipDistance, -1.0f);
}

TEST(RaceController, FirstFrameSitsAtTheMaximumDistanceBehindAtReferenceHeight)
{
    RaceController controller{RaceConfig{}};
    controller.Reset(CarAt(0));
    const CameraFrame frame = controller.Evaluate(CarAt(0), {});
    gm_test::ExpectSameBits(frame.transform.translation, {0.0f, 3.0f, -5.0f});
    gm_test::ExpectSameBits(ViewDirection(frame), {0.0f, 0.0f, 1.0f});
    gm_test::ExpectSameBits(frame.transform.rotation.Row(GmAxis::Y), {0.0f, 1.0f, 0.0f});
}

// There is no Reset call: id 0 is new to this controller, so Evaluate itself puts the camera
// behind the car at x = 100.
TEST(RaceController, AnyNewTargetResetsTheCameraBehindIt)
{
    RaceController controller{RaceConfig{}};
    const CameraFrame first = controller.Evaluate(CarAt(0, {100.0f, 0.0f, 0.0f}, 0), {});
    gm_test::ExpectSameBits(first.transform.translation, {100.0f, 3.0f, -5.0f});
}

TEST(RaceController, ACameraAboveTheReferenceJumpsToTheMinimumDistanceBehind)
{
    RaceController controller{RaceConfig{}};
    controller.Reset(CarAt(0));
    controller.Evaluate(CarAt(0), {});
    // The car moves right under the camera's place at (0, 3, -5).
    const CameraFrame frame = controller.Evaluate(CarAt(10, {0.0f, 0.0f, -5.0f}), {});
    gm_test::ExpectSameBits(frame.transform.translation, {0.0f, 3.0f, -9.0f});
}

// The camera's angle from straight behind a car heading -Z, after it was put
// in front of the car and one frame at the given speed ran.
float AngleFromBehindAfterTurnaround(const RaceConfig& config, float signedSpeed)
{
    RaceController controller(config);
    controller.Reset(CarAt(0));
    controller.Evaluate(CarAt(0), {});  // at (0, 3, -5)
    // The car turns on the spot to face -Z, which leaves the camera from the frame before exactly
    // in front of it, at an angle of Pi.
    RaceCameraVehicleState turned = TurnedCar(10, Pi);
    turned.signedSpeed = signedSpeed;
    const CameraFrame frame = controller.Evaluate(turned, {});
    const GmVec3& p = frame.transform.translation;
    // Behind a car heading -Z is +Z.
    return std::atan2(std::fabs(p.x), p.z);
}

TEST(RaceController, TheSpeedConeNarrowsBetweenItsSpeeds)
{
    RaceConfig config;
    config.coneAperture = 0.5f;
    config.coneMinimumSpeed = 20.0f;
    config.coneMaximumSpeed = 60.0f;
    // Alignment (60 - 40) * 0.5 / 40 + 0.5 = 0.75.
    EXPECT_NEAR(AngleFromBehindAfterTurnaround(config, 40.0f), 0.75 * M_PI, 1e-5);
    // Above the maximum speed the alignment stays at the aperture, 0.5, so the camera is moved to
    // a quarter turn from behind.
    EXPECT_NEAR(AngleFromBehindAfterTurnaround(config, 80.0f), 0.5 * M_PI, 1e-5);
    // Free below the minimum speed and when reversing: it stays in front.
    EXPECT_NEAR(AngleFromBehindAfterTurnaround(config, 10.0f), M_PI, 1e-5);
    EXPECT_NEAR(AngleFromBehindAfterTurnaround(config, -40.0f), M_PI, 1e-5);
    EXPECT_NEAR(AngleFromBehindAfterTurnaround(RaceConfig{}, 40.0f), M_PI, 1e-5);
}

TEST(RaceController, EqualConeSpeedsGiveTheAperture)
{
    RaceConfig config;
    config.coneAperture = 0.25f;
    config.coneMinimumSpeed = 30.0f;
    // Interpolating between equal speeds would divide by 30 - 30 = 0. The aperture itself is
    // expected instead, here an angle of 45 degrees.
    config.coneMaximumSpeed = 30.0f;
    EXPECT_NEAR(AngleFromBehindAfterTurnaround(config, 30.0f), 0.25 * M_PI, 1e-5);
}

TEST(RaceController, IgnoringTheTargetRotationFollowsWorldAxes)
{
    RaceConfig config;
    config.common.ignoreTargetRotation = true;
    RaceController controller(config);
    controller.Reset(CarAt(0));
    controller.Evaluate(CarAt(0), {});
    const CameraFrame frame = controller.Evaluate(TurnedCar(10, Pi * 0.5f), {});
    gm_test::ExpectSameBits(frame.transform.translation, {0.0f, 3.0f, -5.0f});
    gm_test::ExpectSameBits(ViewDirection(frame), {0.0f, 0.0f, 1.0f});
}

TEST(RaceController, ALowerLookFactorLooksDownTowardsTheCar)
{
    RaceConfig config;
    // With the default factor the view from this place is level; 0 aims it at the car's origin, 3
    // down and 5 ahead, a distance of sqrt(9 + 25).
    config.common.lookFactor = 0.0f;
    RaceController controller(config);
    controller.Reset(CarAt(0));
    const GmVec3 view = ViewDirection(controller.Evaluate(CarAt(0), {}));
    // Towards the car's origin from (0, 3, -5).
    EXPECT_NEAR(view.y, -3.0f / std::sqrt(34.0f), 1e-6f);
    EXPECT_NEAR(view.z, 5.0f / std::sqrt(34.0f), 1e-6f);
}

}  // namespace race_controller_test
