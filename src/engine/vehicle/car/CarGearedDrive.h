/*
 * Turns the car's controls, speed and wheel contacts into the forces and torques of one step.
 * ComputeGearedDriveForces is the entry: a circular drift takes over the whole step, otherwise the
 * contact pass runs over the wheels and, with ground material under the car, the ground pass adds
 * yaw, drive and braking. Model6ForceState carries the tick, water and slip results between the
 * passes, while the burnout phase, the reverse flag and the wheels' slipping flags live on in the
 * car from step to step. The order matters: the contact pass settles the slipping flags and the
 * slip flag that the ground pass reads, and the gear direction must be settled before the steering
 * torque and drive force.
 */
#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/PortableElementaryFunctions.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmVec3.h"
#include "engine/game/vehicle_definition/ReplayVehicleTuningSections.h"
#include "engine/resources/material/EPlugSurfaceMaterialId.h"
#include "engine/vehicle/CSceneVehicleMaterial.h"
#include "engine/vehicle/car/CSceneVehicleCarHandling.h"
#include "engine/vehicle/car/CSceneVehicleCarRecords.h"
#include "engine/vehicle/car/CarBurnout.h"
#include "engine/vehicle/car/CarDynamicsConstants.h"
#include "engine/vehicle/car/CarReferenceArithmetic.h"
#include "engine/vehicle/car/CarScalarRules.h"

// The geared drive: side grip modulated by the suspension, a yaw torque fed
// back from the body's force of the previous step, dirt slides, burnouts and
// donuts, and drive through the geared engine's curves.
//
// car holds the car's records (controls, engine, gearedDrive, slipMemory,
// turbo, contacts) and reverseGearSpeedThreshold; tuning is the car's tuning
// in whichever record the caller holds. curves reads the tuning's curves:
// MaxSideFriction, DamperModulation (at the damper's absorb),
// SteerDriveTorque, RolloverLateralFromSpeedRatio, SlippingAccel (scaled),
// Accel, RearGearAccel, SteerSlowDown, and the burnouts' (CarBurnout.h).
// body moves the car and reads what lies outside these records: besides the
// burnouts' needs, IsFrontWheel(i), AddForceAt(i, force) at the wheel's
// force point, WheelMaterial(i), WheelContactSideAxis(i, steerYaw),
// CaptureReferenceFrame (the body's pose into gearedDrive.frameIso),
// ApplyWaterForces, UpdateSlipMemory and SlipAccelerationBlend.
// Arithmetic gives the square root and sine of the per-step terms.
namespace scene_vehicle_car {

namespace geared_drive_detail {

using burnout_detail::IsPedalPressed;
using burnout_detail::SignNonNegative;

inline constexpr float HalfPi = burnout_detail::Pi * 0.5f;
// Below this speed the geared drive gives no steering assist.
inline constexpr float SteerAssistMinSpeed = 0.7f;
// Wheels 0 and 1 count as front, 2 and 3 as rear; no others take the dirt slide.
inline constexpr u32 DirtSlideWheelCount = 4;

template <typename Geared>
VANTOREL_HOST_DEVICE float ReverseSpeedNorm(const Geared& geared)
{
    // The tuning comes in two layouts, with the value nested under transmission or directly in the
    // record; the choice falls at compile time, so each layout needs just its own member.
    if constexpr (requires { geared.transmission.reverseSpeedNorm; }) {
        return geared.transmission.reverseSpeedNorm;
    } else {
        return geared.reverseSpeedNorm;
    }
}

VANTOREL_HOST_DEVICE inline bool IsTurboActive(const STurbo& turbo)
{
    return turbo.type != ETurboType_Inactive;
}

}  // namespace geared_drive_detail

// wheels gives WheelCount and Wheel(i), the wheel's real-time state.
template <typename Wheels>
VANTOREL_HOST_DEVICE bool AllWheelsContactMaterial(const Wheels& wheels, EPlugSurfaceMaterialId materialId)
{
    const u32 count = wheels.WheelCount();
    for (u32 w = 0; w < count; ++w) {
        if (!wheels.Wheel(w).contactPresent || wheels.Wheel(w).contactMaterial != materialId) {
            return false;
        }
    }
    // Also reached when there are no wheels at all, so zero wheels count as all touching the
    // material.
    return true;
}

// The scale compounds: with a per-wheel scale of 0.5, two slipping wheels give 0.25. It reads the
// flags as the contact pass of the same step left them, so calling it before that pass would use
// stale slip.
template <typename Geared, typename Wheels>
VANTOREL_HOST_DEVICE float SlippingWheelDriveScale(const Geared& geared, const Wheels& wheels)
{
    float scale = 1.0f;
    const u32 count = wheels.WheelCount();
    for (u32 w = 0; w < count; ++w) {
        if (wheels.Wheel(w).slipping) {
            scale = scale * geared.perSlippingWheelAccelScale;
        }
    }
    return scale;
}

// A quarter sine wave over the full speed, sideways and vertical parts included: with
// assistFullSpeed 7, a speed of 3.5 gives sin(pi/4), about 0.71. The ramp does not start from 0
// but jumps in at the minimum speed, where the same tuning already gives about 0.16.
template <typename Arithmetic = ReferenceArithmetic, typename Steering>
VANTOREL_HOST_DEVICE float GearedSteerAssistRamp(const Steering& steering, const GmVec3& linearSpeed)
{
    namespace d = geared_drive_detail;
    const float speed = Arithmetic::Sqrt(GmMath::LengthSquared(linearSpeed));
    if (speed < d::SteerAssistMinSpeed) {
        return 0.0f;
    }
    // This also guards the division below: whatever speed passed the minimum exceeds an
    // assistFullSpeed of zero, so it returns here.
    if (speed > steering.assistFullSpeed) {
        return 1.0f;
    }
    return Arithmetic::Sin((speed / steering.assistFullSpeed) * d::HalfPi);
}

// Later rules override earlier ones. Inline: a call costs as much as the rules.
template <typename Arithmetic = ReferenceArithmetic, typename Car>
VANTOREL_HOT_INLINE VANTOREL_HOST_DEVICE inline void UpdateGearDirection(Car& car, const GmVec3& linearSpeed)
{
    namespace d = geared_drive_detail;
    // A reference into the engine record, so when none of the rules below applies the direction of
    // the previous step stays in force.
    bool& reverse = car.engine.useLowSpeedGateB;
    if (car.gearedDrive.burnoutPhase != CSceneVehicleCarBurnoutPhase_Inactive) {
        reverse = false;
        return;
    }
    const SControls& controls = car.controls;
    const float z = linearSpeed.z;
    const float x = linearSpeed.x;
    const bool accelerating = d::IsPedalPressed(controls.lowSpeedGateA);
    const bool braking = d::IsPedalPressed(controls.lowSpeedGateB);
    // Reverse needs a car that is slow enough forwards and barely moving sideways; a brake held at
    // higher speed only brakes.
    if (braking && z < car.reverseGearSpeedThreshold && Arithmetic::Abs(x) < 2.0f) {
        reverse = true;
    }
    // With both pedals pressed this rule wins over the one above as long as the car still moves
    // forwards or slides sideways faster than 2.
    if (accelerating && (z > 0.0f || Arithmetic::Abs(x) > 2.0f)) {
        reverse = false;
    }
    // With both pedals released the direction follows the motion, and the condition comes down to
    // z <= -2: rolling back at 1 selects forward, rolling back at 3 selects reverse.
    if (controls.lowSpeedGateA < SceneVehicleCarDynamics::LowSpeedGateThreshold
        && controls.lowSpeedGateB < SceneVehicleCarDynamics::LowSpeedGateThreshold) {
        reverse = !(z > 0.0f || Arithmetic::Abs(z) < 2.0f);
    }
    if (z > 0.0f && d::IsTurboActive(car.turbo)) {
        reverse = false;
    }
}

// Products left to right, the division last.
template <typename Geared>
VANTOREL_HOST_DEVICE DirtSlideForces BuildDirtSlideForces(const Geared& geared, float accelerator,
                                                          const GmVec3& linearSpeed, const GmVec3& unitSpeed)
{
    namespace k = SceneVehicleCarDynamics;
    const float ux = GmMath::Abs(unitSpeed.x);
    // The forward forces grow faster than the sideways share: ux * xGate is 0.1 * 3 = 0.3 at a
    // share of 0.1, but 0.2 * 5 = 1 at 0.2. Without sideways motion they vanish.
    const float xGate = ux * k::DirtSlideAbsXScale + 1.0f;
    // The added 1 keeps the divisor from reaching zero, and squaring it makes the forward forces
    // fall off quickly with speed: 9 gives 100, 19 gives 400.
    const float d = GmMath::Abs(linearSpeed.z) + 1.0f;
    const float denominator = d * d;
    // More accelerator weakens the side forces: with a gate scale of 1, an accelerator of 1 halves
    // them.
    const float sideDenominator = geared.dirtSlideGateScale * accelerator + 1.0f;

    DirtSlideForces forces;
    forces.front.x = (geared.dirtSlideSideForceScale * unitSpeed.x) / sideDenominator;
    forces.front.z = geared.dirtSlideForwardGateScale * accelerator * k::DirtSlideFrontRearRatio * ux * xGate
                     * geared.dirtSlideForwardForceScale / denominator;
    // Equal and opposite to the front, so as many slipping front as rear wheels turn the car
    // without pushing it sideways overall.
    forces.rear.x = -forces.front.x;
    forces.rear.z =
        geared.dirtSlideForwardGateScale * accelerator * ux * xGate * geared.dirtSlideForwardForceScale / denominator;
    return forces;
}

// The dirt slide's forces need the brake released.
VANTOREL_HOST_DEVICE inline bool MayApplyDirtSlide(float brake)
{
    // Together the two tests mean at most the threshold, the threshold itself included.
    return brake < SceneVehicleCarDynamics::LowSpeedGateThreshold
           || brake == SceneVehicleCarDynamics::LowSpeedGateThreshold;
}

// Called from the contact pass once for each wheel it handles, and each call covers the whole car.
// The slowdown is therefore added once per handled wheel, and each slipping wheel gets its slide
// force that many times; moving the call out of that loop would change the totals.
template <typename Car, typename Geared, typename Body>
VANTOREL_HOST_DEVICE void ApplyGearedDirtSlide(const Car& car, const Geared& geared, Body& body,
                                               const LegacyForceRequest& request, const Model6ForceState& state)
{
    namespace d = geared_drive_detail;
    namespace k = SceneVehicleCarDynamics;
    const SControls& controls = car.controls;
    const GmVec3& v = request.linearSpeed;
    if (!state.dirtSlideSurface || !(v.z > k::DirtSlideSpeedGate)) {
        return;
    }
    // This comes before the free-wheeling test below, so a car that is free-wheeling is still
    // slowed.
    if (d::IsPedalPressed(controls.lowSpeedGateB)) {
        const float scale = -k::DirtSlideSlowdownScale;
        body.AddCentralForce({scale * v.x, scale * v.y, scale * v.z});
    }
    // The slide forces need the accelerator pressed and the brake practically released, so they do
    // not combine with the slowdown above unless a brake value passes both of its tests.
    if (controls.forcedLowSpeedFriction || !d::IsPedalPressed(controls.lowSpeedGateA)
        || !MayApplyDirtSlide(controls.lowSpeedGateB)) {
        return;
    }
    const GmVec3 unit = GmMath::NormalizeOr(v, {0.0f, 0.0f, 1.0f}, VectorEpsilonSquared);
    const DirtSlideForces forces = BuildDirtSlideForces(geared, controls.lowSpeedGateA, v, unit);
    const u32 count = body.WheelCount();
    for (u32 w = 0; w < count; ++w) {
        // The slipping flags are read live: during the contact pass, wheels already handled show
        // this step's result and the later ones still their earlier flag.
        if (!body.Wheel(w).slipping || w >= d::DirtSlideWheelCount) {
            continue;
        }
        body.AddForceAt(w, w < 2 ? forces.front : forces.rear);
    }
}

// Every wheel's suspension, then for a touching one the feedback torque of
// the previous step's force and its side grip. Unlike models 3 and 5, a
// side-force scale of exactly 0 still runs this step. What does not change
// from wheel to wheel is computed once, at the first wheel in contact.
template <typename Arithmetic = ReferenceArithmetic, typename Car, typename Tuning, typename Curves, typename Body>
VANTOREL_HOST_DEVICE void ApplyGearedContactForces(Car& car, const Tuning& tuning, const Curves& curves, Body& body,
                                                   const LegacyForceRequest& request, const Model6ForceState& state,
                                                   int& outSlipFlag)
{
    namespace d = geared_drive_detail;
    const auto& geared = GearedDriveScalars(tuning.gearedDrive);
    const SGearedDriveState& drive = car.gearedDrive;
    const GmVec3& v = request.linearSpeed;
    const GmVec3 bodyCenter = body.BodyCenterOfMass();
    bool sharedTermsComputed = false;
    GmVec3 force;
    float fade = 0.0f;
    float maxSideFriction = 0.0f;
    for (u32 w = 0; w < state.wheelCount; ++w) {
        body.AddSuspensionForce(w);
        SSimulationWheel::SRealTimeState& wheel = body.Wheel(w);
        // A skipped wheel keeps the slipping flag it came with. A negative lateralForceScale skips
        // more than the side grip: the feedback torque, the burnout's torque and the dirt slide go
        // with it, leaving the suspension alone.
        if (!wheel.contactPresent || !(geared.lateralForceScale >= 0.0f)) {
            continue;
        }
        const CSceneVehicleMaterial::SBlendableVals material = body.WheelMaterial(w);
        const GmVec3 lever = GmMath::Subtract(wheel.latestContactPoint, bodyCenter);
        const GmVec3 sideAxis = body.WheelContactSideAxis(w, request.visualSteerYaw);
        if (!sharedTermsComputed) {
            // The previous step's total force, as the feedback tail stored it divided.
            force = GmMath::Scale(drive.scaledCurrentForce, -tuning.feedback.forceDivisor);
            // A feedback force below the tuning's minimum is dropped whole rather than faded, so a
            // nearly balanced car gets no torque from it.
            if (Arithmetic::Sqrt(GmMath::LengthSquared(force)) < geared.currentForceTorqueMin) {
                force = GmVec3{};
            }
            fade = BurnoutSideForceFade(drive, tuning.gearedDrive.burnout, state.tick);
            maxSideFriction = curves.MaxSideFriction(v.z);
            sharedTermsComputed = true;
        }
        // The force was loaded with a minus sign above and this second one cancels it, so the
        // torque is lever x body force. With the contact 1 below the centre of mass and a forward
        // force of 10, the x component is -10 before scaling.
        GmVec3 torque = GmMath::Scale(GmMath::Cross(lever, force), -1.0f);
        torque.x = torque.x * geared.currentTorqueXScale;
        // Only the x and z components are fed back; turning about the vertical axis is left to
        // ComputeGearedWheelSideForce.
        torque.y = 0.0f;
        torque.z = torque.z * geared.currentTorqueZScale;
        body.AddTorque(torque);
        // Added per touching wheel, so the total grows with the number of wheels on the ground.
        if (drive.burnoutPhase == CSceneVehicleCarBurnoutPhase_TimedSpin) {
            body.AddTorque({curves.BurnoutRollover(v.z), 0.0f, 0.0f});
        }

        const float modulation = curves.DamperModulation(wheel.damperAbsorb);
        // Reads the flag from before this wheel's own update below. With a scale under 1, a wheel
        // that already slips has a lower limit and must ask for less force before it grips again.
        const float grip = wheel.slipping ? geared.slippingSideFrictionScale : 1.0f;
        const float brakeGrip =
            wheel.slipping && d::IsPedalPressed(car.controls.lowSpeedGateB) ? geared.lowSpeedBSlippingGripScale : 1.0f;
        const float maxStatic = material.w * request.slopeAdherenceA * maxSideFriction * grip * brakeGrip * modulation;

        // The minus sign makes the force act against the wheel's sideways speed. The burnout fade
        // shrinks this request but not the limit it is compared with.
        float requested = -geared.lateralForceScale * 0.5f * GmMath::Dot(v, sideAxis) * fade;
        if (!(maxStatic < Arithmetic::Abs(requested))) {
            wheel.slipping = false;
        } else {
            const float blend = geared.sideFrictionSlipBlend;
            // Past the limit the force moves from the clipped value towards the full request. With
            // a limit of 100, a request of -300 and a blend of 0.25 it is 0.75 * -100 + 0.25 *
            // -300 = -150; a blend of 0 would clip it at -100.
            requested = (1.0f - blend) * (d::SignNonNegative(requested) * maxStatic) + blend * requested;
            wheel.slipping = true;
            // Only raised here, never cleared, and kept apart from state.slipSeen;
            // ComputeGearedOpposingForce picks its braking cap by it.
            outSlipFlag = 1;
        }

        ApplyGearedDirtSlide(car, geared, body, request, state);
        // Acts at the centre, so it shifts the car without turning it; the matching yaw torque is
        // added by the ground pass.
        body.AddCentralForce(GmMath::Scale(sideAxis, requested));
    }
}

// Applies the wheel's yaw torque; the side force is returned, not applied.
template <typename Arithmetic = ReferenceArithmetic, typename Car, typename Geared, typename Curves, typename Body>
VANTOREL_HOST_DEVICE GearedWheelSideForceResult ComputeGearedWheelSideForce(
    const Car& car, const Geared& geared, const Curves& curves, Body& body, u32 w,
    const CSceneVehicleMaterial::SBlendableVals& materialVals, const GmVec3& linearSpeed, const GmVec3& angularSpeed,
    float steerRamp)
{
    namespace d = geared_drive_detail;
    const bool front = body.IsFrontWheel(w);
    const float span = car.gearedDrive.wheelLongitudinalSpan;
    // Signed, positive at the front and negative at the rear, which serves both the side speed and
    // the torque arm below.
    const float halfSpan = (front ? span : -span) * 0.5f;
    // Turning adds to the side speed at one end and takes from it at the other: with x 1, a yaw
    // rate of 2 and a span of 3, the front sees 4 and the rear -2.
    const float wheelSideSpeed = linearSpeed.x + angularSpeed.y * halfSpan;
    const float maxStatic = curves.MaxSideFriction(linearSpeed.z) * materialVals.w;
    float requested = -geared.lateralForceScale * 0.5f * wheelSideSpeed;

    GearedWheelSideForceResult result;
    // The limit and request are filled in only for a wheel past its limit, so the caller's totals
    // describe slipping wheels rather than the whole car.
    if (Arithmetic::Abs(requested) > maxStatic) {
        const float blend = geared.driveSideFrictionSlipBlend;
        const float clipped = (1.0f - blend) * maxStatic + blend * Arithmetic::Abs(requested);
        result.sideLimit = maxStatic;
        result.sideRequested = Arithmetic::Abs(requested);
        requested = d::SignNonNegative(requested) * clipped;
        result.slipped = true;
    }

    // Starts from the side force's own turning effect; at the front the driver's steering is then
    // subtracted, with its sign flipped in reverse gear.
    float torque = geared.sideForceToDriveTorqueScale * requested;
    if (front) {
        float assist = steerRamp * car.controls.currentSteering * curves.SteerDriveTorque(linearSpeed.z);
        if (car.engine.useLowSpeedGateB) {
            assist = -assist;
        }
        if (body.Wheel(w).slipping) {
            assist = assist * geared.slippingSteerTorqueScale;
        }
        torque = torque - assist;
    }
    // The rear's negative arm turns an equal torque value the other way, so front and rear side
    // forces of the same sign work against each other in yaw.
    body.AddTorque({0.0f, torque * halfSpan, 0.0f});
    result.force = requested;
    return result;
}

// A magnitude: the caller applies it against the direction of travel.
template <typename Car, typename Tuning, typename Body>
VANTOREL_HOST_DEVICE OpposingLongitudinalResult ComputeGearedOpposingForce(
    Car& car, const Tuning& tuning, Body& body, const CSceneVehicleMaterial::SBlendableVals& materialVals,
    const GmVec3& linearSpeed, float driveForce, float frameY, u32 tick, int slipFlag)
{
    namespace d = geared_drive_detail;
    const auto& geared = GearedDriveScalars(tuning.gearedDrive);
    const SControls& controls = car.controls;
    const float z = linearSpeed.z;
    OpposingLongitudinalResult result;
    float cap = 0.0f;
    if (z > 0.0f) {
        // Braking grows with speed: with a base of 10 and a coefficient of 0.5, a speed of 20
        // under full brake gives 20 before the slip scale and the cap.
        result.force = (geared.forwardAccelBase + geared.forwardAccelSpeedCoef * z) * controls.lowSpeedGateB
                       * SlippingWheelDriveScale(geared, body);
        cap = materialVals.z * (slipFlag != 0 ? geared.forwardAccelCapWhenSlipping : geared.forwardAccelCap);
    } else if (z < 0.0f && d::IsPedalPressed(controls.lowSpeedGateA)) {
        TryEnterReverseBurnout(car, tuning.gearedDrive.burnout, tuning.feedback.forceDivisor, linearSpeed, driveForce, frameY,
                               tick);
        // z is negative here, so subtracting the coefficient term also makes the force grow with
        // speed.
        result.force = (geared.forwardAccelBase - geared.forwardAccelSpeedCoef * z) * controls.lowSpeedGateA
                       * SlippingWheelDriveScale(geared, body);
        cap = materialVals.z
              * (slipFlag != 0 ? geared.forwardAccelCapWhenSlippingReverse : geared.forwardAccelCapReverse);
    } else {
        // Standing still, or rolling back without accelerator, meets no opposing force. A brake
        // pressed while rolling back in reverse gear acts as drive instead, through
        // ComputeGearedDriveForce.
        return result;
    }
    // Unlike the side force this is a hard cut with no blend. Marking the wheels comes after the
    // slip scale was read, so it lowers the grip of the next contact pass and not the force
    // computed here.
    if (cap < result.force) {
        result.force = cap;
        MarkAllWheelsSlipping(body);
        result.slipped = true;
    }
    return result;
}

template <typename Arithmetic = ReferenceArithmetic, typename Car, typename Tuning, typename Curves>
VANTOREL_HOST_DEVICE float ComputeGearedDriveForce(const Car& car, const Tuning& tuning, const Curves& curves,
                                                   const CSceneVehicleMaterial::SBlendableVals& materialVals,
                                                   const GmVec3& linearSpeed, u32 tick, int waterActive,
                                                   float slipAccelMix)
{
    namespace d = geared_drive_detail;
    const SControls& controls = car.controls;
    const SGearedDriveState& drive = car.gearedDrive;
    const float z = linearSpeed.z;
    const bool reverse = car.engine.useLowSpeedGateB;
    const bool turboActive = d::IsTurboActive(car.turbo);
    const float slipAccel = curves.SlippingAccel(z);
    const float gearAccel = reverse ? curves.RearGearAccel(z) : curves.Accel(z);
    // A gear shift cuts the engine's share to zero but not the turbo's, which is taken from
    // gearAccel directly. Otherwise the mix leads from the slipping curve at 0 to the gear's curve
    // at 1: 4 and 10 at a mix of 0.25 give 3 + 2.5 = 5.5.
    const float blended = drive.engineState == CSceneVehicleCarEngineControlState_GearShift
                              ? 0.0f
                              : (1.0f - slipAccelMix) * slipAccel + gearAccel * slipAccelMix;
    const float turbo = turboActive ? gearAccel * car.turbo.impulseScale : 0.0f;
    // Zero in forward gear, where the brake must add no drive and acts through the opposing force
    // alone; in reverse it turns the brake pedal into the backward throttle.
    const float rearSign = reverse ? -1.0f : 0.0f;
    // The sign flips in reverse so that subtracting it below still works against the drive.
    const float steerSlowdown = tuning.steering.slowDownScale * Arithmetic::Abs(controls.currentSteering)
                                * curves.SteerSlowDown(z) * (reverse ? -1.0f : 1.0f);
    const float exitAcceleration = BurnoutExitAcceleration(drive, tuning.gearedDrive.burnout, tick);
    const float driveFade = BurnoutDriveFade(drive, tuning.gearedDrive.burnout, tick);
    const float pedals = controls.lowSpeedGateA * materialVals.y + rearSign * materialVals.y * controls.lowSpeedGateB;
    // The burnout's fade scales engine and turbo together, while its exit acceleration and the
    // steering slowdown stay at full strength.
    float force = (exitAcceleration + driveFade * (turbo + pedals * blended)) - steerSlowdown;
    if (waterActive != 0) {
        force = force * 0.5f;
    }
    // This replaces the result after the fade and the water's halving, so neither reduces the
    // turbo here.
    if (controls.forcedLowSpeedFriction) {
        // A free-wheeling car keeps the turbo's share only.
        force = turboActive ? gearAccel * car.turbo.impulseScale : 0.0f;
    }
    return force;
}

template <typename Arithmetic = ReferenceArithmetic, typename Car, typename Tuning, typename Curves, typename Body>
VANTOREL_HOST_DEVICE void ApplyGearedGroundForces(Car& car, const Tuning& tuning, const Curves& curves, Body& body,
                                                  const LegacyForceRequest& request, Model6ForceState& state,
                                                  int& outSlipFlag, float& outSurfaceFeedback)
{
    namespace d = geared_drive_detail;
    const auto& geared = GearedDriveScalars(tuning.gearedDrive);
    SGearedDriveState& drive = car.gearedDrive;
    const SControls& controls = car.controls;
    const GmVec3& v = request.linearSpeed;
    const u32 tick = state.tick;
    // Braking with the accelerator released ends a timed spin, and the tick stored here is the
    // start from which the exit is timed.
    if (!controls.forcedLowSpeedFriction && d::IsPedalPressed(controls.lowSpeedGateB)
        && controls.lowSpeedGateA < SceneVehicleCarDynamics::LowSpeedGateThreshold
        && drive.burnoutPhase == CSceneVehicleCarBurnoutPhase_TimedSpin) {
        drive.burnoutPhase = CSceneVehicleCarBurnoutPhase_ExitFade;
        drive.burnoutExitStartTick = tick;
    }
    // Must come before UpdateGearDirection, which forces forward gear as soon as a burnout phase
    // is active.
    TryEnterForwardBurnout(car, tuning.gearedDrive.burnout, curves, body, v, request.visualSteerYaw, state.frameY, tick,
                           request.hasGroundMaterial);
    UpdateGearDirection<Arithmetic>(car, v);

    // The added 1 keeps the ratio finite for a car sliding purely sideways: x 4 and z 7 give 16 /
    // 8 = 2.
    const float rollRatio = (v.x * v.x) / (Arithmetic::Abs(v.z) + 1.0f);
    body.AddTorque({0.0f, 0.0f, -d::SignNonNegative(v.x) * curves.RolloverLateralFromSpeedRatio(rollRatio)});

    const float ramp = GearedSteerAssistRamp<Arithmetic>(tuning.steering, v);
    for (u32 w = 0; w < state.wheelCount; ++w) {
        // The returned side force goes unused, since the contact pass has already pushed the car
        // sideways; this loop contributes the yaw torques and the slip totals, for wheels in the
        // air as well.
        const GearedWheelSideForceResult side = ComputeGearedWheelSideForce<Arithmetic>(
            car, geared, curves, body, w, request.materialVals, v, request.angularSpeed, ramp);
        state.sideForceLimitTotal = state.sideForceLimitTotal + side.sideLimit;
        state.requestedSideForceTotal = state.requestedSideForceTotal + side.sideRequested;
        state.slipSeen |= side.slipped ? 1 : 0;
    }

    // Has to see the side slip before the blend is asked for. Slip found by the opposing force
    // comes later, so it reaches slipMemory.active but not this step's mix.
    body.UpdateSlipMemory(tick, state.slipSeen);
    const float mix = body.SlipAccelerationBlend(tick, state.sideForceLimitTotal, state.requestedSideForceTotal);
    const float driveForce =
        ComputeGearedDriveForce<Arithmetic>(car, tuning, curves, request.materialVals, v, tick, state.waterActive, mix);
    const OpposingLongitudinalResult opposing = ComputeGearedOpposingForce(
        car, tuning, body, request.materialVals, v, driveForce, state.frameY, tick, outSlipFlag);
    state.slipSeen |= opposing.slipped ? 1 : 0;
    outSurfaceFeedback = opposing.force;

    // Beyond the speed limits a force against the limit is made stronger, not replaced.
    float net = driveForce - d::SignNonNegative(v.z) * opposing.force;
    if (v.z > tuning.engineSpeedNorm * request.materialVals.x) {
        // With a limit force of 20, a net drive of 5 becomes -20, while a net force of -5 that
        // already slows the car becomes -25.
        net = !(net < 0.0f) ? -geared.speedLimitForce : net - geared.speedLimitForce;
    }
    if (v.z < -d::ReverseSpeedNorm(tuning.gearedDrive) * request.materialVals.x) {
        net = !(net > 0.0f) ? geared.speedLimitForce : net + geared.speedLimitForce;
    }
    body.AddCentralForce({0.0f, 0.0f, net * request.slopeAdherenceB});
    // Against the body's pitch under gravity.
    body.AddCentralForce(
        {0.0f, 0.0f, (-geared.forceZScale * request.currentForce.z) / tuning.bodyAirResponse.groundedSolidFeedback1});
    car.slipMemory.active = state.slipSeen != 0;
    drive.localSpeed = v;
}

// The model's forces of one force computation at tick.
template <typename Arithmetic = ReferenceArithmetic, typename Car, typename Tuning, typename Curves, typename Body>
VANTOREL_HOST_DEVICE void ComputeGearedDriveForces(Car& car, const Tuning& tuning, const Curves& curves, Body& body,
                                                   const LegacyForceRequest& request, u32 tick, int& outSlipFlag,
                                                   float& outSurfaceFeedback)
{
    SGearedDriveState& drive = car.gearedDrive;
    // Must run first, because the orientation read into frameY just below comes from the frame it
    // stores.
    body.CaptureReferenceFrame();
    Model6ForceState state;
    // The vertical part of the body's up axis: 1 for an upright car, 0 on its side, -1 upside
    // down.
    state.frameY = drive.frameIso.rotation.basisY.y;
    state.waterActive = body.ApplyWaterForces(request.currentForce) ? 1 : 0;
    car.controls.noGroundFrictionGuard = state.waterActive != 0;
    state.dirtSlideSurface = AllWheelsContactMaterial(body, SceneVehicleCarDynamics::DirtSlideMaterial);

    if (drive.burnoutPhase == CSceneVehicleCarBurnoutPhase_CircularDrift) {
        // A drift that ends for any reason carries on as a timed spin.
        ApplyCircularBurnoutForces(car, tuning.gearedDrive.burnout, curves, body, request.linearSpeed,
                                   request.angularSpeed, request.visualSteerYaw, request.hasGroundMaterial,
                                   state.waterActive);
        if (drive.burnoutPhase != CSceneVehicleCarBurnoutPhase_CircularDrift) {
            drive.burnoutPhase = CSceneVehicleCarBurnoutPhase_TimedSpin;
            drive.burnoutStartTick = tick;
        }
        drive.localSpeed = request.linearSpeed;
        // The contact and ground passes are skipped in a drift step, the one in which the drift
        // ends included, and outSurfaceFeedback keeps the value the caller gave it.
        return;
    }

    state.tick = tick;
    // Seeds slipSeen, so slip reported by the burnout phases counts even when no wheel passes its
    // limit later.
    state.slipSeen = AdvanceBurnoutPhases(drive, tuning.gearedDrive.burnout, body, tick);
    state.wheelCount = body.WheelCount();
    ApplyGearedContactForces<Arithmetic>(car, tuning, curves, body, request, state, outSlipFlag);
    if (!request.hasGroundMaterial) {
        // A timed spin cannot go on without ground; it moves to its exit fade at once, as it does
        // when the driver brakes.
        if (drive.burnoutPhase == CSceneVehicleCarBurnoutPhase_TimedSpin) {
            drive.burnoutPhase = CSceneVehicleCarBurnoutPhase_ExitFade;
            drive.burnoutExitStartTick = tick;
        }
        car.slipMemory.active = state.slipSeen != 0;
        drive.localSpeed = request.linearSpeed;
        return;
    }
    ApplyGearedGroundForces<Arithmetic>(car, tuning, curves, body, request, state, outSlipFlag, outSurfaceFeedback);
}

}  // namespace scene_vehicle_car
