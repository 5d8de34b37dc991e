/*
 * Starts, advances and ends the geared drive's burnouts, all through the phase, start ticks and
 * circle data kept in SGearedDriveState. The two TryEnter functions pick a phase;
 * AdvanceBurnoutPhases moves a timed spin into its exit fade and then to inactive, while
 * ApplyCircularBurnoutForces both drives a circular drift and decides when it stops. The fade
 * functions only read the state and turn elapsed ticks into factors. They subtract the start tick
 * unchecked, so AdvanceBurnoutPhases should already have run for the same tick.
 */
#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/Binary32Narrowing.h"
#include "engine/core/binary32/PortableElementaryFunctions.h"
#include "engine/core/binary32/PortableExp.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmVec3.h"
#include "engine/vehicle/car/CSceneVehicleCarRecords.h"
#include "engine/vehicle/car/CarDynamicsConstants.h"
#include "engine/vehicle/car/CarScalarRules.h"

// The burnout state machine of the geared drive: a timed spin on the spot,
// a circular drift (donut) around a centre fixed in the world, and the fade
// out of both.
//
// car holds the car's records (controls, gearedDrive, contacts); burnout is
// the tuning's burnout group in whichever record the caller holds. curves
// reads BurnoutRadius, LateralSpeedFromBurnoutRadius, DonutRollover and
// BurnoutRollover. body moves the car: AddCentralForce, AddTorque,
// WheelCount, Wheel(i) (the wheel's real-time state), AddSuspensionForce(i),
// BodyCenterOfMass and WaterBoxLocal, both in the car's frame.
namespace scene_vehicle_car {

namespace burnout_detail {

// The body stands upright enough for a burnout.
inline constexpr float UprightFrameY = 0.75f;
inline constexpr float Pi = vantorel::BitCast<float>(0x40490FDBu);

// Zero counts as positive, so the result is a usable direction even for a centred input.
VANTOREL_HOST_DEVICE inline float SignNonNegative(float v)
{
    return v < 0.0f ? -1.0f : 1.0f;
}

// The comparison is strict: a pedal exactly at the threshold is not pressed.
VANTOREL_HOST_DEVICE inline bool IsPedalPressed(float pedal)
{
    return pedal > SceneVehicleCarDynamics::LowSpeedGateThreshold;
}

VANTOREL_HOST_DEVICE inline float FromUnsigned(u32 value)
{
    return Binary32::NarrowDouble(static_cast<double>(value));
}

// The angle between two unit vectors, a hair inside acos's domain.
VANTOREL_HOST_DEVICE inline float Angle(const GmVec3& a, const GmVec3& b)
{
    // Rounding can push the dot product of two equal unit vectors just over 1, where acos has no
    // value. The shrink turns 1 into 0.99999, so even parallel vectors report about 0.0045 radians
    // rather than 0.
    const float dot = GmMath::Dot(a, b);
    return binary32_portable::Acos(Binary32::NarrowDouble(static_cast<double>(dot) * (1.0 - 1.0e-5)));
}

VANTOREL_HOST_DEVICE inline GmVec3 TransformPoint(const GmIso4& iso, const GmVec3& p)
{
    return GmMath::Add(GmMath::TransformDirection(iso.rotation, p), iso.translation);
}

// Takes a world point into the frame of iso. The drift needs it because its centre stays put in
// the world while the car moves around it.
VANTOREL_HOST_DEVICE inline GmVec3 InverseTransformPoint(const GmIso4& iso, const GmVec3& p)
{
    GmIso4 inverse;
    inverse.SetInverse(iso);
    GmVec3 local;
    local.SetMult(p, inverse);
    return local;
}

// A phase of no duration is taken at its start, as the exit acceleration
// takes it, rather than as 0 / 0.
VANTOREL_HOST_DEVICE inline float BurnoutPhase(u32 elapsedTicks, u32 durationTicks)
{
    if (durationTicks == 0) {
        return 0.0f;
    }
    // Maps the elapsed share of the duration onto 0 to pi: 25 of 100 ticks give pi / 4.
    return (FromUnsigned(elapsedTicks) * Pi) / FromUnsigned(durationTicks);
}

// Blends from 1 at fade 0 to scale at fade 1: a scale of 0.5 with a fade of 0.5 gives 0.75.
VANTOREL_HOST_DEVICE inline float BurnoutFadeResult(float scale, float fade)
{
    return (scale - 1.0f) * fade + 1.0f;
}

// The yaw torque that turns the car back towards its place on the circle,
// or damps its yaw rate when it already turns that way.
template <typename Burnout>
VANTOREL_HOST_DEVICE float ReturnTorque(const Burnout& burnout, float angleNorm, float yawRate)
{
    if (angleNorm <= 0.0f) {
        if (!(yawRate > 0.0f)) {
            const float d = angleNorm + 1.0f;
            return -burnout.angleReturnQuadratic * yawRate * (d * d);
        }
        return -burnout.angularDampingLinear * yawRate;
    }
    // The quadratic factor weakens as the angle nears a half turn: angleNorm 0.25 gives d * d =
    // 0.5625, while 0.75 gives only 0.0625. A yaw rate of 0 lands here too and yields no torque.
    if (!(yawRate < 0.0f)) {
        const float d = angleNorm - 1.0f;
        return -burnout.angleReturnQuadratic * yawRate * (d * d);
    }
    return -burnout.angularDampingLinear * yawRate;
}

// Acts only when the rate along the circle and the angle have opposite signs, with an angle of 0
// grouped with the negative ones. Matching signs or a rate of 0 give no damping.
template <typename Burnout>
VANTOREL_HOST_DEVICE float TangentDamping(const Burnout& burnout, float angleNorm, float tangentRate)
{
    if ((angleNorm <= 0.0f && tangentRate > 0.0f) || (angleNorm > 0.0f && tangentRate < 0.0f)) {
        return -burnout.tangentAngularDamping * tangentRate;
    }
    return 0.0f;
}

}  // namespace burnout_detail

// Contact is not consulted, so wheels in the air are marked as well.
template <typename Body>
VANTOREL_HOST_DEVICE void MarkAllWheelsSlipping(Body& body)
{
    const u32 count = body.WheelCount();
    for (u32 w = 0; w < count; ++w) {
        body.Wheel(w).slipping = true;
    }
}

// Returns whether a timed spin still runs.
template <typename Burnout, typename Body>
VANTOREL_HOST_DEVICE int AdvanceBurnoutPhases(SGearedDriveState& drive, const Burnout& burnout, Body& body, u32 tick)
{
    int slipSeen = 0;
    if (drive.burnoutPhase == CSceneVehicleCarBurnoutPhase_TimedSpin) {
        // A tick before the start counts as expired and is tested first, because the unsigned
        // difference would wrap.
        if (tick < drive.burnoutStartTick || tick - drive.burnoutStartTick >= burnout.durationTicks) {
            drive.burnoutExitStartTick = tick;
            drive.burnoutPhase = CSceneVehicleCarBurnoutPhase_ExitFade;
        } else {
            slipSeen = 1;
        }
    }
    // Not an else branch: a spin that has just expired begins its fade in the same call, and with
    // an exit duration of 0 it becomes inactive at once.
    if (drive.burnoutPhase == CSceneVehicleCarBurnoutPhase_ExitFade) {
        if (tick < drive.burnoutExitStartTick || tick - drive.burnoutExitStartTick >= burnout.exitDurationTicks) {
            drive.burnoutPhase = CSceneVehicleCarBurnoutPhase_Inactive;
            drive.wheelSpeedOverrideActive = false;
            return slipSeen;
        }
        MarkAllWheelsSlipping(body);
    }
    return slipSeen;
}

// The sine rises and falls within one phase, so the factor leaves 1, reaches the scale halfway and
// returns to 1 without a jump at either end. For a spin of 100 ticks and a scale of 0.5, tick 50
// gives 0.5. Outside both timed phases the drive is unscaled.
template <typename Burnout>
VANTOREL_HOST_DEVICE float BurnoutDriveFade(const SGearedDriveState& drive, const Burnout& burnout, u32 tick)
{
    namespace d = burnout_detail;
    switch (drive.burnoutPhase) {
    case CSceneVehicleCarBurnoutPhase_TimedSpin:
        return d::BurnoutFadeResult(
            burnout.driveFadeScale, binary32_portable::Sin(d::BurnoutPhase(tick - drive.burnoutStartTick, burnout.durationTicks)));
    case CSceneVehicleCarBurnoutPhase_ExitFade:
        return d::BurnoutFadeResult(
            burnout.exitAccelFadeScale,
            binary32_portable::Sin(d::BurnoutPhase(tick - drive.burnoutExitStartTick, burnout.exitDurationTicks)));
    default:
        return 1.0f;
    }
}

template <typename Burnout>
VANTOREL_HOST_DEVICE float BurnoutSideForceFade(const SGearedDriveState& drive, const Burnout& burnout, u32 tick)
{
    namespace d = burnout_detail;
    if (drive.burnoutPhase != CSceneVehicleCarBurnoutPhase_TimedSpin) {
        return 1.0f;
    }
    // Doubling the duration limits the phase to a quarter turn, so the cosine falls from 1 to 0
    // over the spin and the factor climbs from the scale to 1. With a scale of 0.4 it starts at
    // 0.4 and is about 0.58 halfway.
    return d::BurnoutFadeResult(
        burnout.sideForceFadeScale,
        binary32_portable::Cos(d::BurnoutPhase(tick - drive.burnoutStartTick, burnout.durationTicks * 2u)));
}

// The integer quotient stays 0 while the fade runs, so the bonus is the full
// scale throughout. An exit of no duration counts as its first step rather
// than dividing by zero.
template <typename Burnout>
VANTOREL_HOST_DEVICE float BurnoutExitAcceleration(const SGearedDriveState& drive, const Burnout& burnout, u32 tick)
{
    if (drive.burnoutPhase != CSceneVehicleCarBurnoutPhase_ExitFade) {
        return 0.0f;
    }
    const u32 elapsed = tick - drive.burnoutExitStartTick;
    const u32 quotient = burnout.exitDurationTicks != 0 ? elapsed / burnout.exitDurationTicks : 0u;
    // A quotient of 0 gives (0 - 1) squared, which is 1.
    const float d = burnout_detail::FromUnsigned(quotient) - 1.0f;
    return (d * d) * burnout.exitBonusAccelScale;
}

// From the centre of mass to the front face of the water box.
VANTOREL_HOST_DEVICE inline GmVec3 BuildBurnoutRadiusSeed(const GmBoxAligned& box, const GmVec3& bodyCenter)
{
    // Only the length of this vector is used, as the base radius. With both centres level and
    // aligned, a box centre 0.2 ahead of the centre of mass and a half extent of 1.8 give 2.0.
    return {box.center.x - bodyCenter.x, box.center.y - bodyCenter.y,
            (box.center.z - bodyCenter.z) + box.halfExtents.z};
}

// Assumes success by setting the phase first, then lets each check revoke it. The circle's centre
// is stored in the world frame, so later steps can measure the moving car against it.
template <typename Burnout, typename Curves, typename Body>
VANTOREL_HOST_DEVICE void EnterCircularBurnout(SGearedDriveState& drive, const Burnout& burnout, const Curves& curves,
                                               Body& body, const GmVec3& linearSpeed, float visualSteerYaw)
{
    namespace d = burnout_detail;
    drive.burnoutPhase = CSceneVehicleCarBurnoutPhase_CircularDrift;
    drive.burnoutDirection = d::SignNonNegative(visualSteerYaw);

    GmVec3 normalSum = GmVec3{};
    const u32 count = body.WheelCount();
    for (u32 w = 0; w < count; ++w) {
        if (body.Wheel(w).contactPresent) {
            normalSum = GmMath::Add(normalSum, body.Wheel(w).accumulatedContactNormal);
        }
    }
    const float normalLengthSquared = GmMath::LengthSquared(normalSum);
    // With no touching wheel, or normals that cancel out, there is no plane to circle in: the
    // drift is refused and the up axis is stored so that the normal stays a unit vector.
    if (normalLengthSquared > VectorEpsilonSquared) {
        drive.burnoutContactNormal = GmMath::Scale(normalSum, 1.0f / binary32_portable::Sqrt(normalLengthSquared));
    } else {
        drive.burnoutContactNormal = {0.0f, 1.0f, 0.0f};
        drive.burnoutPhase = CSceneVehicleCarBurnoutPhase_Inactive;
    }

    const GmVec3 bodyCenter = body.BodyCenterOfMass();
    drive.burnoutBaseRadius =
        binary32_portable::Sqrt(GmMath::LengthSquared(BuildBurnoutRadiusSeed(body.WaterBoxLocal(), bodyCenter)));
    // Despite its name, tangent points from the car towards the centre. With the normal (0, 1, 0),
    // a speed along +z and direction 1, the cross product points along +x; direction -1 puts the
    // centre on the other side.
    const GmVec3 toward = GmMath::Scale(GmMath::Cross(drive.burnoutContactNormal, linearSpeed), drive.burnoutDirection);
    const GmVec3 tangent = GmMath::NormalizeOr(toward, toward, VectorEpsilonSquared);

    // From here the stored normal is in the world frame. This must follow the cross product above,
    // which pairs it with a speed in the car's frame.
    drive.burnoutContactNormal = GmMath::TransformDirection(drive.frameIso.rotation, drive.burnoutContactNormal);
    if (drive.burnoutContactNormal.y < d::UprightFrameY) {
        drive.burnoutPhase = CSceneVehicleCarBurnoutPhase_Inactive;
        drive.burnoutContactNormal = {0.0f, 1.0f, 0.0f};
    }

    // Driving straight ahead puts the centre a quarter turn to the side, so the value is about
    // 1.57 or -1.57 depending on the steering. Sliding sideways moves it away from that, and the
    // limits bound how far.
    const float signedAngle = d::Angle({0.0f, 0.0f, 1.0f}, tangent) * d::SignNonNegative(visualSteerYaw);
    if (signedAngle > burnout.angleLimitPositive || signedAngle < -burnout.angleLimitNegative) {
        drive.burnoutPhase = CSceneVehicleCarBurnoutPhase_Inactive;
    } else {
        // Reaching this branch does not undo an earlier refusal; the circle is then stored but the
        // phase stays inactive.
        drive.burnoutTargetRadius = curves.BurnoutRadius(linearSpeed.z) + drive.burnoutBaseRadius;
        drive.burnoutCenter =
            GmMath::Add(d::TransformPoint(drive.frameIso, bodyCenter),
                        GmMath::Scale(GmMath::TransformDirection(drive.frameIso.rotation, tangent),
                                      drive.burnoutTargetRadius));
    }
    // Derived last, so that it reflects a refusal by any of the checks above.
    drive.wheelSpeedOverrideActive = drive.burnoutPhase == CSceneVehicleCarBurnoutPhase_CircularDrift;
}

// Both pedals on an upright car: a spin on the spot when slow, a donut when
// a little faster and steering.
template <typename Car, typename Burnout, typename Curves, typename Body>
VANTOREL_HOST_DEVICE void TryEnterForwardBurnout(Car& car, const Burnout& burnout, const Curves& curves, Body& body,
                                                 const GmVec3& linearSpeed, float visualSteerYaw, float frameY,
                                                 u32 tick, bool hasGroundMaterial)
{
    namespace d = burnout_detail;
    const SControls& controls = car.controls;
    SGearedDriveState& drive = car.gearedDrive;
    if (controls.forcedLowSpeedFriction || !hasGroundMaterial || !d::IsPedalPressed(controls.lowSpeedGateA)
        || !d::IsPedalPressed(controls.lowSpeedGateB)) {
        return;
    }
    const float z = linearSpeed.z;
    // Rolling backwards also counts as slow. The current phase is not tested, so a call that
    // qualifies during a spin restarts its clock.
    if (z < burnout.donutSpeedLow && frameY > d::UprightFrameY) {
        drive.burnoutPhase = CSceneVehicleCarBurnoutPhase_TimedSpin;
        drive.wheelSpeedOverrideActive = true;
        drive.burnoutStartTick = tick;
    }
    // Both bounds are strict: at exactly donutSpeedLow neither kind of burnout starts. Steering is
    // required because its sign chooses the side of the circle.
    if (burnout.donutSpeedLow < z && z < burnout.donutSpeedHigh && !(GmMath::Abs(visualSteerYaw) < ScalarEpsilon)) {
        EnterCircularBurnout(drive, burnout, curves, body, linearSpeed, visualSteerYaw);
    }
}

// Accelerating hard against a backwards roll.
template <typename Car, typename Burnout>
VANTOREL_HOST_DEVICE void TryEnterReverseBurnout(Car& car, const Burnout& burnout, float forceDivisor,
                                                 const GmVec3& linearSpeed, float drive, float frameY, u32 tick)
{
    namespace d = burnout_detail;
    const float z = linearSpeed.z;
    if (car.controls.forcedLowSpeedFriction || !(z < 0.0f) || !d::IsPedalPressed(car.controls.lowSpeedGateA)) {
        return;
    }
    // Here drive is the drive value passed in, not the state record. Since z is negative, the two
    // signs cancel: a drive of 2, a divisor of 3 and z = -4 give 24 to compare with the threshold.
    // A drive pushing backwards gives a negative product.
    if (burnout.reverseForceThreshold < (-drive * forceDivisor) * z && frameY > d::UprightFrameY) {
        car.gearedDrive.burnoutStartTick = tick;
        car.gearedDrive.burnoutPhase = CSceneVehicleCarBurnoutPhase_TimedSpin;
        car.gearedDrive.wheelSpeedOverrideActive = true;
    }
}

// The forces of a donut: the car is held on a circle around the burnout
// centre, kept sliding sideways at the speed its radius asks and yawed
// towards the centre. Any exit condition ends the drift.
template <typename Car, typename Burnout, typename Curves, typename Body>
VANTOREL_HOST_DEVICE void ApplyCircularBurnoutForces(Car& car, const Burnout& burnout, const Curves& curves,
                                                     Body& body, const GmVec3& linearSpeed, const GmVec3& angularSpeed,
                                                     float visualSteerYaw, bool hasGroundMaterial, int waterActive)
{
    namespace d = burnout_detail;
    namespace k = SceneVehicleCarDynamics;
    SGearedDriveState& drive = car.gearedDrive;
    const SControls& controls = car.controls;
    if (drive.burnoutPhase != CSceneVehicleCarBurnoutPhase_CircularDrift) {
        return;
    }
    // Holding a drift is slightly more lenient than starting one: a pedal exactly at the threshold
    // keeps it going but would not begin it. Steering over to the other side ends it, because the
    // centre was placed for the original direction.
    const bool drifting = !(controls.lowSpeedGateA < k::LowSpeedGateThreshold)
                          && !(controls.lowSpeedGateB < k::LowSpeedGateThreshold)
                          && !(GmMath::Abs(visualSteerYaw) < ScalarEpsilon)
                          && drive.burnoutDirection == d::SignNonNegative(visualSteerYaw)
                          && !car.contacts.lateralSlowDownContactActive && !car.contacts.bodyContactPresent
                          && hasGroundMaterial && waterActive == 0 && !controls.forcedLowSpeedFriction;
    if (!drifting) {
        drive.burnoutPhase = CSceneVehicleCarBurnoutPhase_Inactive;
        return;
    }

    const u32 count = body.WheelCount();
    GmVec3 normalSum = GmVec3{};
    // Unlike on entry, contactPresent is not tested; if the sum is too short, the car's up axis is
    // used.
    for (u32 w = 0; w < count; ++w) {
        normalSum = GmMath::Add(normalSum, body.Wheel(w).accumulatedContactNormal);
    }
    const GmVec3 averageNormal = GmMath::NormalizeOr(normalSum, {0.0f, 1.0f, 0.0f}, VectorEpsilonSquared);
    const GmVec3 worldNormal = GmMath::TransformDirection(drive.frameIso.rotation, averageNormal);
    // The normal stored on entry is in the world frame, so this measures how far the ground has
    // tilted since the drift began. Ending here applies no drift forces in this step.
    if (GmMath::Abs(d::Angle(worldNormal, drive.burnoutContactNormal)) > burnout.angleLimit) {
        drive.burnoutPhase = CSceneVehicleCarBurnoutPhase_Inactive;
        return;
    }

    const GmVec3 bodyCenter = body.BodyCenterOfMass();
    // Points from the centre of mass to the circle's centre, in the car's frame like the speeds it
    // is combined with.
    const GmVec3 radial = GmMath::Subtract(d::InverseTransformPoint(drive.frameIso, drive.burnoutCenter), bodyCenter);
    const float radiusSquared = (radial.y * radial.y + radial.x * radial.x) + radial.z * radial.z;
    const float radius = binary32_portable::Sqrt(radiusSquared);
    const GmVec3 radialDir = radiusSquared > VectorEpsilonSquared ? GmMath::Scale(radial, 1.0f / radius) : radial;
    // With the normal up and the centre along +x, this points along -z, so a car driving forwards
    // at 10 has a tangent speed of -10.
    const GmVec3 tangent = GmMath::Cross(averageNormal, radialDir);
    const float tangentSpeed = GmMath::Dot(linearSpeed, tangent);
    const float radialSpeed = GmMath::Dot(linearSpeed, radialDir);
    // This and the later exits only change the phase; the forces further down are still applied in
    // this step.
    if (GmMath::Abs(tangentSpeed) > burnout.tangentSpeedMax) {
        drive.burnoutPhase = CSceneVehicleCarBurnoutPhase_Inactive;
    }

    if (radius > drive.burnoutBaseRadius || radius < burnout.radiusMin) {
        // On the target radius with no radial speed the exponent is 0 and the force is the plain v
        // * v / r of circular motion, such as 5 for a speed of 10 at radius 20. With positive
        // scales, drifting outwards strengthens the pull and already moving towards the centre
        // weakens it.
        const float exponent = (radius - drive.burnoutTargetRadius) * burnout.radiusCorrectionScale
                               - radialSpeed * burnout.radiusCorrectionSpeedScale;
        const float tangentSpeedSquared =
            Binary32::NarrowDouble(static_cast<double>(tangentSpeed) * static_cast<double>(tangentSpeed));
        body.AddCentralForce(
            GmMath::Scale(radialDir, (tangentSpeedSquared / radius) * binary32_portable::Exp(exponent)));
    } else {
        drive.burnoutPhase = CSceneVehicleCarBurnoutPhase_Inactive;
    }

    // The wheels are cleared of slipping here, in contrast to the exit fade, which marks them.
    for (u32 w = 0; w < count; ++w) {
        body.AddSuspensionForce(w);
        body.Wheel(w).slipping = false;
    }

    // The wanted speed carries the sign that forward motion has along tangent. If the curve asks
    // for 10 and the tangent speed is -8, the difference is -2, which pushes along -tangent and so
    // speeds the car up for a positive scale.
    const float lateral =
        burnout.lateralCorrectionScale
        * ((-d::SignNonNegative(visualSteerYaw) * curves.LateralSpeedFromBurnoutRadius(radius)) - tangentSpeed);
    body.AddCentralForce(GmMath::Scale(tangent, lateral));

    const float angle = d::Angle({0.0f, 0.0f, 1.0f}, radialDir);
    const double pi = static_cast<double>(d::Pi);
    const float angleNorm = Binary32::NarrowDouble(static_cast<double>(angle) / pi);
    const double signedAngle = static_cast<double>(drive.burnoutDirection) * static_cast<double>(angleNorm) * pi;
    // An exponent field of all ones means infinity or NaN. The test is explicit because NaN fails
    // both limit comparisons and would otherwise pass as within range.
    const bool finite = (vantorel::BitCast<u32>(angleNorm) & 0x7F800000u) != 0x7F800000u;
    if (!finite || signedAngle < -static_cast<double>(burnout.angleLimitNegative)
        || signedAngle > static_cast<double>(burnout.angleLimitPositive)) {
        drive.burnoutPhase = CSceneVehicleCarBurnoutPhase_Inactive;
    } else {
        const float returnTorque = d::ReturnTorque(burnout, angleNorm, angularSpeed.y);
        const float tangentDamping = d::TangentDamping(burnout, angleNorm, tangentSpeed / radius);
        body.AddTorque({0.0f, (burnout.angleTorqueScale * angleNorm + returnTorque) + tangentDamping, 0.0f});
    }

    // For a positive curve value, the torque about z has the opposite sign to the side speed, with
    // a side speed of 0 treated as positive. The torque about x takes its sign from the curve
    // itself.
    body.AddTorque({0.0f, 0.0f, curves.DonutRollover(GmMath::Abs(linearSpeed.x)) * -d::SignNonNegative(linearSpeed.x)});
    body.AddTorque({curves.BurnoutRollover(linearSpeed.z), 0.0f, 0.0f});
}

}  // namespace scene_vehicle_car
