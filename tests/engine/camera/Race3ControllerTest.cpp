/*
 * Runs a Race3Controller through short simulated drives and compares the camera position, view
 * direction and lens it returns with values worked out by hand. A controller is first put behind a
 * starting car with Reset, then fed car states through Evaluate, whose results carry over from one
 * frame to the next, so the loops let the camera settle before anything is checked. RecordingQuery
 * stands in for the scene: it answers the downward ground test and keeps the segments, which lets
 * tests check both whether the controller asked and how it used the answer.
 */
#include "engine/camera/Race3Controller.h"

#include "CameraTestFrames.h"
#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace race3_controller_test {

using namespace vantorel::camera::detail;
using namespace camera_test;
using gm_test::Bits;
using vantorel::camera::RaceCameraSegment;
using vantorel::camera::RaceCameraSegmentHit;
using vantorel::camera::SegmentCollisionQuery;

TEST(Race3Controller, ResetPutsTheCameraAboveAndBehindTheCar)
{
    Race3Controller controller{Race3Config{}};
    EXPECT_EQ(controller.Profile(), vantorel::camera::RaceCameraProfile::Race3);
    controller.Reset(CarAt(0));
    const CameraFrame frame = controller.Evaluate(CarAt(0), {});
    const GmVec3& p = frame.transform.translation;
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 2.2f, 1e-5f);
    EXPECT_NEAR(p.z, -4.5f, 1e-5f);
    // Looking at (0, 2.2, 0): straight ahead.
    const GmVec3 view = ViewDirection(frame);
    EXPECT_NEAR(view.y, 0.0f, 1e-6f);
    EXPECT_NEAR(view.z, 1.0f, 1e-6f);
    EXPECT_EQ(Bits(frame.lens.parameter1), Bits(CIsqrt(2.2f * 2.2f + 4.5f * 4.5f)));
    EXPECT_NEAR(frame.lens.parameter1, 5.009f, 1e-3f);
    EXPECT_EQ(frame.lens.fieldOfViewDegrees, 75.0f);
}

// The car is turned by one radian for 100 frames, yet the position must stay equal to the bit. A
// tolerance here would hide a slow drift.
TEST(Race3Controller, AnEmptySpeedModulationNeverTurnsTheCameraOnTheGround)
{
    Race3Controller controller{Race3Config{}};
    controller.Reset(CarAt(0));
    const GmVec3 start = controller.Evaluate(CarAt(0), {}).transform.translation;
    CameraFrame frame;
    for (u32 t = 10; t <= 1000; t += 10) {
        frame = controller.Evaluate(TurnedCar(t, 1.0f), {});
    }
    gm_test::ExpectSameBits(frame.transform.translation, start);
}

Race3Config TurningConfig()
{
    Race3Config config;
    // Both points have the value 1, so the curve is flat and the tests that share this config
    // don't depend on the car's speed between -100 and 100.
    config.speedModulationCurve = {{-100.0f, 1.0f}, {100.0f, 1.0f}};
    config.directionNormalRate = 50.0f;
    return config;
}

TEST(Race3Controller, OnTheGroundTheCameraFollowsTheCarsHeading)
{
    Race3Controller controller(TurningConfig());
    controller.Reset(CarAt(0));
    CameraFrame frame;
    for (u32 t = 0; t <= 3000; t += 10) {
        frame = controller.Evaluate(TurnedCar(t, Pi * 0.5f), {});
    }
    // Behind a car heading +X is -X.
    EXPECT_NEAR(frame.transform.translation.x, -4.5f, 1e-3f);
    EXPECT_NEAR(frame.transform.translation.z, 0.0f, 1e-3f);
}

// The heading stays +Z throughout; the negative speed alone moves the camera from z = -4.5 to z =
// 4.5, with its height unchanged.
TEST(Race3Controller, ReversingSwingsTheCameraToTheFront)
{
    Race3Config config = TurningConfig();
    config.reverse = {1.0f, 200, 200};
    Race3Controller controller(config);
    controller.Reset(CarAt(0));
    CameraFrame frame;
    for (u32 t = 0; t <= 3000; t += 10) {
        RaceCameraVehicleState car = CarAt(t);
        car.signedSpeed = -5.0f;
        frame = controller.Evaluate(car, {});
    }
    EXPECT_NEAR(frame.transform.translation.z, 4.5f, 1e-3f);
    EXPECT_NEAR(frame.transform.translation.y, 2.2f, 1e-3f);
}

TEST(Race3Controller, AnUnsupportedUpsideDownCarIsWatchedFromAbove)
{
    RaceCameraVehicleState car = CarAt(0);
    car.transform.rotation = {0.0f, 0.0f, 0.0f, 1.0f};  // half a roll: on its roof
    car.wheelHasSurface = {false, false, false, false};
    Race3Controller controller{Race3Config{}};
    controller.Reset(car);
    const CameraFrame frame = controller.Evaluate(car, {});
    EXPECT_NEAR(frame.transform.translation.y, 2.2f, 1e-5f);
    EXPECT_NEAR(frame.transform.translation.z, -4.5f, 1e-5f);

    // One wheel on a surface is enough to make the camera use the car's own up axis, which points
    // down here, so the height becomes -2.2. The Reset that follows applies this at once instead
    // of starting from the earlier pose.
    car.wheelHasSurface = {true, false, false, false};
    controller.Reset(car);
    EXPECT_NEAR(controller.Evaluate(car, {}).transform.translation.y, -2.2f, 1e-5f);
}

TEST(Race3Controller, TheHorizontalRadiusIsHeldAtATenth)
{
    Race3Config config;
    config.gasFar = {-10.0f, 1, 1};
    Race3Controller controller(config);
    controller.Reset(CarAt(0));
    CameraFrame frame;
    for (u32 t = 0; t <= 6000; t += 10) {
        RaceCameraVehicleState car = CarAt(t);
        car.accelerate = 1.0f;
        car.signedSpeed = 10.0f;
        frame = controller.Evaluate(car, {});
    }
    // The height part keeps its 2.2 while the horizontal part stops at 0.1, giving sqrt(4.84 +
    // 0.01), about 2.202.
    EXPECT_NEAR(frame.lens.parameter1, std::sqrt(2.2f * 2.2f + 0.1f * 0.1f), 1e-4f);
}

// A query that records every call. It hits a ground plane at groundY, or
// answers every call with a fixed fraction.
struct RecordingQuery {
    // Calls are kept in the order they arrive, hits and misses alike. If both optional values are
    // set, fraction wins and groundY is not looked at.
    std::vector<RaceCameraSegment> calls;
    std::optional<float> groundY;
    std::optional<float> fraction;

    SegmentCollisionQuery Query()
    {
        // The returned query holds a pointer to this recorder, so the recorder must stay alive and
        // in place for as long as the query is used.
        return [this](const RaceCameraSegment& segment) -> std::optional<RaceCameraSegmentHit> {
            calls.push_back(segment);
            if (fraction) {
                return RaceCameraSegmentHit{*fraction};
            }
            // Reports a hit just for segments that go down through the plane. From y = 2.2 to -1.8
            // with the ground at 1.2, the fraction is (2.2 - 1.2) / 4 = 0.25.
            if (groundY && segment.start.y >= *groundY && segment.end.y <= *groundY) {
                return RaceCameraSegmentHit{(segment.start.y - *groundY) / (segment.start.y - segment.end.y)};
            }
            return std::nullopt;
        };
    }
};

RaceCameraVehicleState CarWithWheelsOnSurface(u32 timeMs, u32 count)
{
    RaceCameraVehicleState car = CarAt(timeMs);
    for (u32 i = 0; i < 4; ++i) {
        car.wheelHasSurface[i] = i < count;
    }
    return car;
}

TEST(Race3Controller, TheGroundTestRunsOnlyWithAtMostTwoWheelsOnASurface)
{
    RecordingQuery recorder;
    Race3Controller controller{Race3Config{}};
    controller.Reset(CarWithWheelsOnSurface(0, 2));
    controller.Evaluate(CarWithWheelsOnSurface(0, 2), recorder.Query());
    ASSERT_EQ(recorder.calls.size(), 1u);
    // From the camera straight down by twice the collision radius.
    EXPECT_NEAR(recorder.calls[0].start.y, 2.2f, 1e-5f);
    EXPECT_EQ(recorder.calls[0].end.y, recorder.calls[0].start.y - 4.0f);
    EXPECT_EQ(recorder.calls[0].end.z, recorder.calls[0].start.z);

    // The order of the wheel counts 2, 3, 2, 0 matters: the third frame has two wheels but follows
    // one with three, so it is skipped as well, and the fourth asks again because both it and its
    // predecessor qualify.
    controller.Evaluate(CarWithWheelsOnSurface(10, 3), recorder.Query());
    controller.Evaluate(CarWithWheelsOnSurface(20, 2), recorder.Query());
    EXPECT_EQ(recorder.calls.size(), 1u) << "three wheels now, or in the frame before";
    controller.Evaluate(CarWithWheelsOnSurface(30, 0), recorder.Query());
    EXPECT_EQ(recorder.calls.size(), 2u);
}

// The height of the camera's direction once it has settled over the ground
// the query reports, with at most two wheels on a surface.
float SettledDirectionHeight(RecordingQuery& recorder)
{
    Race3Config config = TurningConfig();
    // Far longer than the 500 ms simulated below, so this time can't run out while the direction
    // settles.
    config.airborneValidationMs = 100000;
    Race3Controller controller(config);
    controller.Reset(CarWithWheelsOnSurface(0, 0));
    CameraFrame frame;
    for (u32 t = 0; t <= 500; t += 10) {
        frame = controller.Evaluate(CarWithWheelsOnSurface(t, 0), recorder.Query());
    }
    // With the car at the origin, dividing the height by the camera's distance leaves the vertical
    // part of the unit direction, 2.2 / 5.009 or about 0.439 at rest.
    return frame.transform.translation.y / frame.lens.parameter1;
}

TEST(Race3Controller, GroundBelowTheCameraLiftsItsDirection)
{
    const float radius = std::sqrt(2.2f * 2.2f + 4.5f * 4.5f);
    RecordingQuery none;
    const float resting = SettledDirectionHeight(none);
    EXPECT_NEAR(resting, 2.2f / radius, 1e-5f);
    // A hit at the very end of the segment changes nothing.
    RecordingQuery atEnd;
    atEnd.fraction = 1.0f;
    EXPECT_EQ(SettledDirectionHeight(atEnd), resting);
    // Ground 1 m under the camera: the camera keeps 2 m of clearance above it.
    RecordingQuery ground;
    // The first segment hits at fraction 0.25, 1 m down. Once the camera has risen to 3.2 the
    // segment ends at -0.8 and the hit is at 0.5, which is the 2 m of clearance where it comes to
    // rest.
    ground.groundY = 1.2f;
    EXPECT_NEAR(SettledDirectionHeight(ground), (1.2f + 2.0f) / radius, 1e-4f);
}

TEST(Race3Controller, ANonCarTargetIgnoresInputsAndNeverTestsTheGround)
{
    Race3Config config;
    config.gasFar = {3.0f, 1, 1};
    Race3Controller controller(config);
    RecordingQuery recorder;
    RaceCameraVehicleState thing = CarWithWheelsOnSurface(0, 0);
    // The throttle, speed and lifted wheels set here are inputs a car would react to, so the
    // unchanged distance and the empty call list both depend on this flag.
    thing.isVehicleCar = false;
    thing.accelerate = 1.0f;
    thing.signedSpeed = 50.0f;
    thing.linearSpeed = {0.0f, -50.0f, 0.0f};
    controller.Reset(thing);
    CameraFrame frame;
    for (u32 t = 0; t <= 1000; t += 10) {
        thing.timeMs = t;
        frame = controller.Evaluate(thing, recorder.Query());
    }
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(Bits(frame.lens.parameter1), Bits(CIsqrt(2.2f * 2.2f + 4.5f * 4.5f)));
}

}  // namespace race3_controller_test
