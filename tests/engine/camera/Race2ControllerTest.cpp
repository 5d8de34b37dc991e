/*
 * Drives Race2Controller through synthetic car frames and checks the camera it returns: distance,
 * height, field of view and roll. Each test adjusts a default Race2Config, mostly through its
 * smoothers, builds frames with Drive or CarAt, and passes them to RunFrames, which resets the
 * controller and evaluates the frames in order. The controller carries state from frame to frame,
 * so results depend on the frame times, and the tests either run long enough to settle or choose
 * times around a limit.
 */
#include "engine/camera/CameraMath.h"
#include "engine/camera/Race2Controller.h"
#include "engine/camera/RaceController.h"

#include "CameraTestFrames.h"
#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace race2_controller_test {

using namespace vantorel::camera::detail;
using namespace camera_test;
using gm_test::Bits;

// Returns a reference into the config, so assigning to the result changes that smoother in place.
SmoothRealConfig& Smoother(Race2Config& config, Race2Smoother which)
{
    return config.smoothers[static_cast<u32>(which)];
}

// Runs a controller over the frames from a reset at the first one.
std::vector<CameraFrame> RunFrames(Controller& controller, const std::vector<RaceCameraVehicleState>& frames)
{
    // The frames must not be empty. The first one is used for the reset and then evaluated again,
    // so no time has passed for the first result. The reset also lets one controller be used for
    // several runs.
    controller.Reset(frames.front());
    std::vector<CameraFrame> out;
    for (const RaceCameraVehicleState& frame : frames) {
        out.push_back(controller.Evaluate(frame, {}));
    }
    return out;
}

// A car driving along +Z at speed for count frames of 10 ms.
std::vector<RaceCameraVehicleState> Drive(u32 count, float speed, float steering = 0.0f)
{
    std::vector<RaceCameraVehicleState> frames;
    for (u32 i = 0; i < count; ++i) {
        // The position advances by what the speed covers in 10 ms, for example 0.3 per frame at
        // 30, so movement and reported speed agree.
        RaceCameraVehicleState car = CarAt(i * 10, {0.0f, 0.0f, speed * 0.01f * static_cast<float>(i)});
        car.signedSpeed = speed;
        car.linearSpeed = {0.0f, 0.0f, speed};
        car.steering = steering;
        car.accelerate = 1.0f;
        frames.push_back(car);
    }
    return frames;
}

TEST(Race2Controller, DefaultSettingsFollowLikeTheRaceCameraWithoutItsCone)
{
    Race2Controller race2{Race2Config{}};
    RaceController race{RaceConfig{}};
    const std::vector<RaceCameraVehicleState> frames = Drive(50, 30.0f, 0.8f);
    const std::vector<CameraFrame> a = RunFrames(race2, frames);
    const std::vector<CameraFrame> b = RunFrames(race, frames);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // The two controllers must agree to the last bit in position and rotation; the field of
        // view is only checked against the constant 75.
        gm_test::ExpectSameBits(a[i].transform, b[i].transform);
        EXPECT_EQ(Bits(a[i].lens.fieldOfViewDegrees), Bits(75.0f));
    }
    EXPECT_EQ(race2.Profile(), vantorel::camera::RaceCameraProfile::Race2);
}

TEST(Race2Controller, GasWidensTheDistanceBandThroughTheSpring)
{
    Race2Config config;
    Smoother(config, Race2Smoother::GasDistance) = {2.0f, 500, 500};
    Race2Controller controller(config);
    // Driving away, the camera is dragged along at the band's largest distance, 5 + 2.
    const std::vector<RaceCameraVehicleState> frames = Drive(600, 10.0f);
    const std::vector<CameraFrame> out = RunFrames(controller, frames);
    const float settled = HorizontalDistance(out.back().transform.translation, frames.back().transform.position);
    EXPECT_NEAR(settled, 7.0f, 1e-3f);
}

TEST(Race2Controller, OnlyTheSmallestCompetingDistanceCounts)
{
    Race2Config config;
    // The smaller value, -3, must win alone. Adding both would give 5 - 4 = 1 instead of 2.
    Smoother(config, Race2Smoother::BrakeDistance) = {-1.0f, 100, 100};
    Smoother(config, Race2Smoother::GearDistance) = {-3.0f, 100, 100};
    Race2Controller controller(config);
    std::vector<RaceCameraVehicleState> frames = Drive(600, 10.0f);
    for (RaceCameraVehicleState& frame : frames) {
        // Drive holds the accelerator down, so it is released here to leave braking and the gear
        // change as the only inputs.
        frame.accelerate = 0.0f;
        frame.brake = 1.0f;
        frame.gearChanged = true;
    }
    const std::vector<CameraFrame> out = RunFrames(controller, frames);
    // Dragged along at the band's largest distance, 5 - 3.
    EXPECT_NEAR(HorizontalDistance(out.back().transform.translation, frames.back().transform.position), 2.0f,
                1e-3f);
}

TEST(Race2Controller, TurboWidensTheFieldOfViewAtItsRate)
{
    Race2Config config;
    // The smoother reaches its full 10 degrees within 1 ms, so from the second frame on only the
    // rate limits the widening.
    Smoother(config, Race2Smoother::TurboFieldOfView) = {10.0f, 1, 1};
    config.fieldOfViewRate = 40.0f;
    Race2Controller controller(config);
    std::vector<RaceCameraVehicleState> frames = Drive(4, 10.0f);
    for (RaceCameraVehicleState& frame : frames) {
        frame.turbo = 1.0f;
    }
    // A pause of 500 ms counts as 200 ms.
    frames[2].timeMs = 510;
    frames[3].timeMs = 720;
    const std::vector<CameraFrame> out = RunFrames(controller, frames);
    // The short step is 40 * 0.01 = 0.4 degrees and the long one 40 * 0.2 = 8. The field of view
    // goes from 75 to 75.4 and 83.4, and the last step stops at 85 because a full 8 would pass it.
    const float shortStep = 40.0f * (10.0f * MillisecondsToSeconds);
    const float longStep = 40.0f * (200.0f * MillisecondsToSeconds);
    EXPECT_EQ(Bits(out[0].lens.fieldOfViewDegrees), Bits(75.0f));
    EXPECT_EQ(Bits(out[1].lens.fieldOfViewDegrees), Bits(75.0f + shortStep));
    // The steps are summed before 75 is added, since another grouping could round differently and
    // fail the bit comparison.
    EXPECT_EQ(Bits(out[2].lens.fieldOfViewDegrees), Bits(75.0f + (shortStep + longStep)));
    EXPECT_EQ(Bits(out[3].lens.fieldOfViewDegrees), Bits(85.0f));
}

// The camera height at 62 ms of a car that left the ground at 0 ms and
// counts as airborne from 10 ms.
float FlightHeightAt62(u32 flyingCameraMoveDelayMs)
{
    Race2Config config;
    Smoother(config, Race2Smoother::FlyingHeight) = {100.0f, 1, 1};
    // With a validation time of 0 the frame at 0 ms starts the wait and the one at 10 ms ends it.
    // The move delay therefore counts from 10, and 60, 61 and 62 are 50, 51 and 52 ms into the
    // flight.
    config.airborneValidationMs = 0;
    config.flyingCameraMoveDelayMs = flyingCameraMoveDelayMs;
    // A high rate and a 1 ms smoother make the rise visible in the very next frame.
    config.heightRate = 1000.0f;
    Race2Controller controller(config);
    std::vector<RaceCameraVehicleState> frames;
    for (u32 t : {0u, 10u, 20u, 60u, 61u, 62u}) {
        RaceCameraVehicleState car = CarAt(t);
        car.wheelContact = {false, false, false, false};
        frames.push_back(car);
    }
    return RunFrames(controller, frames).back().transform.translation.y;
}

TEST(Race2Controller, FlightHeightWaitsForMoreThanTheFlyingMoveDelay)
{
    // With a delay of 50 ms the move starts at 61 ms and the height rises
    // from the next frame; with 51 ms it starts only at 62 ms.
    EXPECT_GT(FlightHeightAt62(50), 3.0f);
    EXPECT_EQ(FlightHeightAt62(51), 3.0f);
}

TEST(Race2Controller, ANonCarTargetKeepsItsStateAndIgnoresInputs)
{
    Race2Config config;
    Smoother(config, Race2Smoother::GasDistance) = {2.0f, 100, 100};
    Race2Controller controller(config);
    // The car stands at the origin with the accelerator held for about a second, ten times the
    // smoother's rise. The distance still has to stay at 5, without the extra 2.
    std::vector<RaceCameraVehicleState> frames = Drive(100, 0.0f);
    for (RaceCameraVehicleState& frame : frames) {
        frame.isVehicleCar = false;
    }
    const std::vector<CameraFrame> out = RunFrames(controller, frames);
    EXPECT_NEAR(HorizontalDistance(out.back().transform.translation, Vector3{}), 5.0f, 1e-5f);
}

Race2Config RollingConfig(bool rollFromInput)
{
    Race2Config config;
    config.rollFromInput = rollFromInput;
    Smoother(config, Race2Smoother::LeftRoll) = {1.0f, 100, 100};
    Smoother(config, Race2Smoother::RightRoll) = {1.0f, 100, 100};
    // The curve is flat, so the roll is 10 degrees at any speed, and the smoothers' full value of
    // 1 applies all of it.
    config.rollFromSpeedCurve = {{0.0f, 10.0f}, {100.0f, 10.0f}};
    return config;
}

// The camera's roll: how far its side row leaves the horizontal plane.
float Roll(const CameraFrame& frame)
{
    // The row has unit length, so its y is the sine of the angle to the horizontal: 10 degrees
    // gives about 0.1736.
    return frame.transform.rotation.Row(GmAxis::X).y;
}

TEST(Race2Controller, SustainedSteeringRollsAgainstTheTurn)
{
    Race2Controller rolling(RollingConfig(true));
    const std::vector<CameraFrame> left = RunFrames(rolling, Drive(120, 40.0f, 0.8f));
    EXPECT_EQ(Roll(left[20]), 0.0f);  // before the roll trigger
    // A positive steering value rolls by a negative angle, which lifts the side row.
    EXPECT_NEAR(Roll(left.back()), std::sin(10.0 * M_PI / 180.0), 1e-5);
    // The same controller is reused, and the reset in RunFrames keeps the first run's roll out of
    // this one.
    const std::vector<CameraFrame> right = RunFrames(rolling, Drive(120, 40.0f, -0.8f));
    EXPECT_NEAR(Roll(right.back()), -std::sin(10.0 * M_PI / 180.0), 1e-5);
}

TEST(Race2Controller, WithoutRollFromInputSteeringNeverRolls)
{
    Race2Controller still(RollingConfig(false));
    // The frames and smoothers are those of the rolling case, so rollFromInput alone makes the
    // difference. The roll must be exactly 0 in every frame, not just small.
    for (const CameraFrame& frame : RunFrames(still, Drive(120, 40.0f, 0.8f))) {
        EXPECT_EQ(Roll(frame), 0.0f);
    }
}

TEST(Race2Controller, BelowTheOrientationSpeedSteeringNeverRolls)
{
    Race2Controller slow(RollingConfig(true));
    // Only the speed differs from the rolling case, 19 instead of 40, with rollFromInput still on.
    for (const CameraFrame& frame : RunFrames(slow, Drive(120, 19.0f, 0.8f))) {
        EXPECT_EQ(Roll(frame), 0.0f);
    }
}

}  // namespace race2_controller_test
