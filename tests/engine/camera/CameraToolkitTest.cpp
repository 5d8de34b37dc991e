/*
 * Tests the small building blocks that the camera controllers share: vector and easing arithmetic,
 * piecewise linear curves, the timed smoother, and the history that turns car frames into a camera
 * state and a steering duration. Many comparisons are on the bits of a float, so a change in the
 * order of operations can fail them even when the result looks equal. The smoother and the history
 * keep state between calls, so their tests feed times in sequence and probe one millisecond on
 * either side of a limit.
 */
#include "engine/camera/CameraMath.h"
#include "engine/camera/ControllerFrame.h"
#include "engine/camera/InputHistory.h"
#include "engine/camera/LinearCurve.h"
#include "engine/camera/SmoothReal2.h"

#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace camera_toolkit_test {

using namespace vantorel::camera::detail;
using gm_test::Bits;
using gm_test::FromBits;

TEST(CameraToolkit, ConstantsHaveTheirBinary32Encodings)
{
    EXPECT_EQ(Bits(Pi), 0x40490FDBu);
    EXPECT_EQ(Bits(MillisecondsToSeconds), 0x3A83126Fu);
    EXPECT_EQ(Bits(VectorNormalizeEpsilonSquared), 0x3727C5ACu);
    EXPECT_EQ(Bits(ActivityThreshold), 0x3DCCCCCDu);
    // Values at or above 0.99999 (0x3F7FFF58) are held there by the inverse easing.
    EXPECT_EQ(Bits(0.99999f), 0x3F7FFF58u);
    const float atLimit = SmoothedPosition(SmoothDirection::Rising, FromBits(0x3F7FFF58u));
    EXPECT_EQ(Bits(SmoothedPosition(SmoothDirection::Rising, 1.0f)), Bits(atLimit));
    // The next float below the limit must still give a different position, which places the edge
    // exactly at 0x3F7FFF58.
    EXPECT_NE(Bits(SmoothedPosition(SmoothDirection::Rising, FromBits(0x3F7FFF57u))), Bits(atLimit));
}

TEST(CameraToolkit, ClampTakesTheMaximumForNaN)
{
    // NaN compares false with everything, so this result depends on how the comparisons in Clamp
    // are written. Turning them round could let NaN through to the camera.
    EXPECT_EQ(Clamp(std::numeric_limits<float>::quiet_NaN(), -1.0f, 1.0f), 1.0f);
    EXPECT_EQ(Clamp(-3.0f, -1.0f, 1.0f), -1.0f);
    EXPECT_EQ(Clamp(0.25f, -1.0f, 1.0f), 0.25f);
}

TEST(CameraToolkit, DeltaTimeIsZeroBackwardsAndAtMostTwoHundred)
{
    // The current time comes first. Going backwards must give 0, because a plain unsigned
    // subtraction would wrap to a huge step; a gap of 4000 ms is cut to 200.
    EXPECT_EQ(DeltaTimeMs(1000, 1500), 0u);
    EXPECT_EQ(DeltaTimeMs(5000, 1000), 200u);
    EXPECT_EQ(DeltaTimeMs(1150, 1000), 150u);
}

TEST(CameraToolkit, RateLimitStepsTowardsTheTarget)
{
    EXPECT_EQ(RateLimit(0.0f, 1.0f, 0.25f), 0.25f);
    // The gap of 0.2 is smaller than the step of 0.25, so the value lands on the target and does
    // not overshoot.
    EXPECT_EQ(RateLimit(0.0f, 0.2f, 0.25f), 0.2f);
    EXPECT_EQ(RateLimit(1.0f, -1.0f, 0.5f), 0.5f);
}

TEST(CameraToolkit, NormalizeLeavesShortVectorsAlone)
{
    // The squared length, 1e-6, is below VectorNormalizeEpsilonSquared, about 1e-5, so the vector
    // comes back unscaled.
    gm_test::ExpectSameBits(Normalize({0.001f, 0.0f, 0.0f}), {0.001f, 0.0f, 0.0f});
    gm_test::ExpectSameBits(Normalize({0.0f, 3.0f, 4.0f}), {0.0f, 0.6f, 0.8f});
}

TEST(CameraToolkit, SlerpOfEqualVectorsIsTheLinearBlend)
{
    const GmVec3 v = {0.6f, 0.0f, 0.8f};
    // Equal vectors have no angle between them, and a slerp that divides by its sine would fail.
    // The expected value is spelled out as the blend so that its rounding matches bit for bit.
    gm_test::ExpectSameBits(SlerpVector(v, v, 0.3f), Add(Scale(v, 1.0f - 0.3f), Scale(v, 0.3f)));
    gm_test::ExpectSameBits(SlerpVector(v, {1.0f, 0.0f, 0.0f}, 0.0f), v);
    gm_test::ExpectSameBits(SlerpVector(v, {1.0f, 0.0f, 0.0f}, 1.0f), {1.0f, 0.0f, 0.0f});
}

TEST(CameraToolkit, SlerpTurnsAtAnEvenPace)
{
    // Halfway through a right angle both parts are sin 45°, about 0.7071. A plain linear blend
    // would give 0.5 and a vector that is too short.
    const GmVec3 halfway = SlerpVector({1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0.5f);
    EXPECT_NEAR(halfway.x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(halfway.z, std::sqrt(0.5f), 1e-6f);
}

TEST(CameraToolkit, SetDovAndUpWritesSideUpAndViewRows)
{
    GmMat3 r;
    // The view direction has length 2 and must come out as a unit row. The side row is up cross
    // view, here +Y cross +Z, which is +X.
    SetDovAndUp(r, {0.0f, 0.0f, 2.0f}, {0.0f, 1.0f, 0.0f});
    gm_test::ExpectSameBits(r.Row(GmAxis::X), {1.0f, 0.0f, 0.0f});
    gm_test::ExpectSameBits(r.Row(GmAxis::Y), {0.0f, 1.0f, 0.0f});
    gm_test::ExpectSameBits(r.Row(GmAxis::Z), {0.0f, 0.0f, 1.0f});
}

TEST(CameraToolkit, TrackingFrameFlattensTheHeading)
{
    // The climb of 0.6 is dropped and the remaining (0, 0, 0.8) is brought back to unit length,
    // while the up row stays world up.
    const GmMat3 frame = TrackingFrame({0.0f, 0.6f, 0.8f});
    gm_test::ExpectSameBits(frame.Row(GmAxis::X), {1.0f, 0.0f, 0.0f});
    gm_test::ExpectSameBits(frame.Row(GmAxis::Y), {0.0f, 1.0f, 0.0f});
    gm_test::ExpectSameBits(frame.Row(GmAxis::Z), {0.0f, 0.0f, 1.0f});
}

TEST(CameraToolkit, SpringStepUsesTheNewVelocity)
{
    float value = 0.0f;
    float velocity = 0.0f;
    // From rest the velocity becomes 10 * 0.1 = 1, and the value then moves by 0.1 * 1 in the same
    // step. With the old velocity the value would stay at 0.
    IntegrateSpring(1.0f, 10.0f, 5.0f, 0.1f, value, velocity);
    EXPECT_EQ(Bits(velocity), Bits(10.0f * 0.1f));
    EXPECT_EQ(Bits(value), Bits(0.1f * velocity));
}

TEST(LinearCurve, InterpolatesAndHoldsItsEnds)
{
    const LinearCurve curve{{0.0f, 0.0f}, {10.0f, 1.0f}};
    EXPECT_EQ(curve.Evaluate(5.0f), 0.5f);
    EXPECT_EQ(curve.Evaluate(-3.0f), 0.0f);
    EXPECT_EQ(curve.Evaluate(20.0f), 1.0f);
    // NaN ends up at the last point's value, and a curve without points gives 0.
    EXPECT_EQ(curve.Evaluate(std::numeric_limits<float>::quiet_NaN()), 1.0f);
    EXPECT_EQ(LinearCurve().Evaluate(5.0f), 0.0f);
}

TEST(LinearCurve, AStepTakesTheRightValue)
{
    const LinearCurve step{{0.0f, 1.0f}, {5.0f, 2.0f}, {5.0f, 7.0f}};
    // Two points share the position 5. Exactly there the earlier one decides and gives 2; beyond
    // it the last value, 7, holds.
    EXPECT_EQ(step.Evaluate(5.0f), 2.0f);
    EXPECT_EQ(step.Evaluate(6.0f), 7.0f);
}

// The first time at which the smoother, updated every millisecond from
// start, reaches target; 0 when it does not within limit.
u32 TimeToReach(SmoothReal2& smoother, bool active, u32 start, float target, u32 limit)
{
    // Each update advances the smoother, so the caller gets it back in the state it had on
    // reaching the target. A target met by the very first update also returns 0.
    for (u32 t = start; t <= start + limit; ++t) {
        if (smoother.Update(active, t) == target) {
            return t - start;
        }
    }
    return 0;
}

TEST(SmoothReal2, RisesFromRestInAbout998Milliseconds)
{
    SmoothReal2 smoother(1.0f, 1000, 1000);
    EXPECT_EQ(smoother.Update(true, 0), 0.0f);
    // The rise began with the update at 0 but the search starts at 1, hence the added millisecond.
    // The accepted 997 to 999 lies just short of the configured 1000.
    const u32 rise = TimeToReach(smoother, true, 1, 1.0f, 2000) + 1;
    EXPECT_GE(rise, 997u);
    EXPECT_LE(rise, 999u);
    EXPECT_EQ(smoother.Update(true, 5000), 1.0f);
}

TEST(SmoothReal2, FallsFromFullInAbout998Milliseconds)
{
    SmoothReal2 smoother(1.0f, 1000, 1000);
    smoother.Update(true, 0);
    ASSERT_EQ(smoother.Update(true, 1000), 1.0f);
    // The first inactive update, at 2000, is what starts the fall, so the count needs no
    // correction here.
    const u32 fall = TimeToReach(smoother, false, 2000, 0.0f, 2000);
    EXPECT_GE(fall, 997u);
    EXPECT_LE(fall, 999u);
}

TEST(SmoothReal2, ReleasedHalfwayFallsInHalfTheFallTime)
{
    // The easing maps 0.5 to itself, so a value of 0.5 is also halfway in time. Released at 500,
    // the fall has 500 of its 1000 ms left and ends at 1000, not at 1500.
    EXPECT_EQ(SmoothedPosition(SmoothDirection::Rising, 0.5f), 0.5f);
    SmoothReal2 smoother(1.0f, 1000, 1000);
    smoother.UpdateUsingFullTime(true, 0);
    ASSERT_EQ(smoother.UpdateUsingFullTime(true, 500), 0.5f);
    EXPECT_EQ(smoother.Update(false, 500), 0.5f);
    EXPECT_GT(smoother.Update(false, 999), 0.0f);
    EXPECT_EQ(smoother.Update(false, 1000), 0.0f);
}

TEST(SmoothReal2, ZeroDeltaStaysAtZero)
{
    SmoothReal2 smoother(0.0f, 1000, 1000);
    // Covers both directions, rising until 1500 and falling after. Dividing the value by a delta
    // of 0 would produce NaN, which fails this comparison.
    for (u32 t = 0; t < 3000; t += 100) {
        EXPECT_EQ(smoother.Update(t < 1500, t), 0.0f);
    }
}

TEST(SmoothReal2, FullTimeTransitionsIgnoreTheStartValue)
{
    SmoothReal2 smoother(2.0f, 400, 0);
    smoother.UpdateUsingFullTime(true, 0);
    EXPECT_EQ(smoother.UpdateUsingFullTime(true, 400), 2.0f);
    // A zero fall time completes the fall at once.
    EXPECT_EQ(smoother.UpdateUsingFullTime(false, 401), 0.0f);
}

TEST(SmoothReal2, HoldsWhileTimeIsBeforeTheTransitionStart)
{
    SmoothReal2 smoother(1.0f, 1000, 1000);
    smoother.Update(true, 1000);
    const float value = smoother.Update(true, 1500);
    // 200 is before the start at 1000, where an unsigned elapsed time would wrap and finish the
    // transition at once. Reset then clears the value but keeps the delta.
    EXPECT_EQ(smoother.Update(true, 200), value);
    smoother.Reset();
    EXPECT_EQ(smoother.Value(), 0.0f);
    EXPECT_EQ(smoother.Delta(), 1.0f);
}

vantorel::camera::RaceCameraVehicleState FrameAt(u32 timeMs)
{
    vantorel::camera::RaceCameraVehicleState frame;
    frame.timeMs = timeMs;
    return frame;
}

TEST(InputHistory, AirborneOnlyAfterTheValidationTime)
{
    InputHistory history;
    CameraState state = CameraState::Ground;
    // The wait starts with the first unsupported frame, at 1000. At 1200 exactly 200 ms have
    // passed, which is not yet enough; the state changes at 1201.
    for (u32 t = 1000; t <= 1200; t += 10) {
        state = history.UpdateState(FrameAt(t), state, true, 200);
        EXPECT_EQ(state, CameraState::Ground) << t;
    }
    EXPECT_EQ(history.UpdateState(FrameAt(1201), state, true, 200), CameraState::Airborne);
    // A supported wheel restarts the wait.
    EXPECT_EQ(history.UpdateState(FrameAt(1210), state, false, 200), CameraState::Ground);
    EXPECT_EQ(history.UpdateState(FrameAt(1220), state, true, 200), CameraState::Ground);
    // The wait now counts from 1220, so 1421 is the first millisecond beyond 200.
    EXPECT_EQ(history.UpdateState(FrameAt(1421), state, true, 200), CameraState::Airborne);
}

TEST(InputHistory, AirborneWinsOverBurningAndBurningRemembersItsStart)
{
    InputHistory history;
    vantorel::camera::RaceCameraVehicleState frame = FrameAt(100);
    frame.burning = true;
    EXPECT_EQ(history.UpdateState(frame, CameraState::Ground, false, 0), CameraState::Burning);
    EXPECT_EQ(history.burningStartMs, 100u);
    frame.timeMs = 150;
    EXPECT_EQ(history.UpdateState(frame, CameraState::Burning, false, 0), CameraState::Burning);
    // Staying in the burning state must not move its start to 150.
    EXPECT_EQ(history.burningStartMs, 100u);
    frame.timeMs = 160;
    // This first unsupported frame only starts the wait. Even a validation time of 0 needs more
    // than 0 ms, so the state changes at 161.
    history.UpdateState(frame, CameraState::Burning, true, 0);
    frame.timeMs = 161;
    EXPECT_EQ(history.UpdateState(frame, CameraState::Burning, true, 0), CameraState::Airborne);
}

TEST(InputHistory, SteeringDurationIsForgottenAfterAPause)
{
    InputHistory history;
    vantorel::camera::RaceCameraVehicleState frame = FrameAt(0);
    frame.steering = -0.5f;
    for (u32 t = 0; t <= 100; t += 10) {
        frame.timeMs = t;
        history.UpdateSteering(frame, 10, 150);
    }
    EXPECT_TRUE(history.steering);
    // Eleven updates, from 0 to 100, add 10 ms each.
    EXPECT_EQ(history.steeringDurationMs, 110u);
    EXPECT_EQ(history.steeringSign, -0.5f);
    // 0.05 is below ActivityThreshold, about 0.1, so it counts as no steering and the pause begins
    // at 110.
    frame.steering = 0.05f;
    frame.timeMs = 110;
    history.UpdateSteering(frame, 10, 150);
    EXPECT_FALSE(history.steering);
    EXPECT_EQ(history.steeringEndMs, 110u);
    // At 260 the pause is exactly 150 ms and the duration is kept; one millisecond later it is
    // cleared.
    frame.timeMs = 260;
    history.UpdateSteering(frame, 10, 150);
    EXPECT_EQ(history.steeringDurationMs, 110u);
    frame.timeMs = 261;
    history.UpdateSteering(frame, 10, 150);
    EXPECT_EQ(history.steeringDurationMs, 0u);
}

}  // namespace camera_toolkit_test
