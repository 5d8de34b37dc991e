/*
 * Computes the forces and torques of one step for a car that turns by radius and can drift at an
 * angle to its own frame. ComputeRadiusSteeringForces runs the step, and the helpers share its
 * Model4ForceState: the ground preparation fills in the steered frame and speeds, the torque and
 * drive steps read them, and the longitudinal force is applied last along that same frame. The
 * drift's phase and angle persist between steps in car.radiusSteering, so their update comes after
 * the drive has reported slip and changes the steering of the next step, not of this one.
 */
#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/PortableElementaryFunctions.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmVec3.h"
#include "engine/vehicle/car/CSceneVehicleCarHandling.h"
#include "engine/vehicle/car/CSceneVehicleCarRecords.h"
#include "engine/vehicle/car/CarReferenceArithmetic.h"
#include "engine/vehicle/car/CarScalarRules.h"

// Radius steering: the car turns on a radius taken from its speed. A capped
// brake starts a drift whose angle follows the steering (direct input);
// releasing the steering captures the slip angle, which the steering then
// integrates until it crosses zero or the car stops sliding.
//
// car holds the car's records (controls, engine, radiusSteering,
// slipMemory); radius is the tuning's radius-steering group in whichever
// record the caller holds. curves reads the tuning's curves at a speed in
// m/s: SteerRadius, MaxFriction, and Accel (the slip-response accel curve,
// which this model reads as a step function). body moves the car and
// reaches the steps this model shares with the older ones: AddCentralForce,
// AddTorque, WheelCount, Wheel(i) (the wheel's real-time state),
// AddSuspensionForce(i), SelectReverseGear, ActiveTurboScale,
// FreeWheelingDrive, OpposingForce, LimitLongitudinalForce and
// AddLongitudinalPitchTorque. Arithmetic gives the square root, sine and
// cosine of the steered frame.
namespace scene_vehicle_car {

namespace radius_steering_detail {

// Zero, including negative zero, counts as positive, so the result is never 0 and can scale a
// limit directly.
VANTOREL_HOST_DEVICE inline float SignNonNegative(float v)
{
    return v < 0.0f ? -1.0f : 1.0f;
}

}  // namespace radius_steering_detail

// Friction along one direction: the speed along it sets a requested force, which is then capped by
// what the surface can hold. The force is signed along direction, and outSlipping tells whether
// the cap was reached.
template <typename Radius, typename Curves>
VANTOREL_HOST_DEVICE void RadiusSteeringLateralFriction(const Radius& radius, const Curves& curves,
                                                        const GmVec3& linearSpeed, const GmVec3& direction,
                                                        const CSceneVehicleMaterial::SBlendableVals& materialVals,
                                                        float slopeAdherenceA, int alreadySlipping, float& outForce,
                                                        int& outSlipping)
{
    const GmVec3& v = linearSpeed;
    const GmVec3& d = direction;
    const float side = (v.y * d.y + d.x * v.x) + v.z * d.z;
    // Linear plus quadratic resistance, signed against the motion. With a side speed of 2, a
    // linear factor of 3 and a quadratic one of 0.5, the request is -6 - 2 = -8.
    const float requested =
        radius.lateralFrictionLinear * -side - side * GmMath::Abs(side) * radius.lateralFrictionQuadratic;
    // The cap follows the side speed, the material and the slope; a car already drifting when the
    // step began has it scaled again.
    const float maximum = curves.MaxFriction(GmMath::Abs(side)) * (materialVals.w * slopeAdherenceA)
                          * (alreadySlipping != 0 ? radius.slippingFrictionScale : 1.0f);
    // A request exactly at the cap still grips. Past it the force keeps the request's sign but
    // takes the cap's size: a request of -8 against a cap of 5 gives -5 and slipping.
    if (maximum >= GmMath::Abs(requested)) {
        outForce = requested;
        outSlipping = 0;
    } else {
        outForce = maximum * (requested < 0.0f ? -1.0f : 1.0f);
        outSlipping = 1;
    }
}

// Settles the steered angle before anything reads it, then applies lateral friction and yaw
// damping. It must run first on the ground, since the later steps use the speeds, sine and cosine
// stored here.
template <typename Arithmetic = ReferenceArithmetic, typename Car, typename Radius, typename Curves, typename Body>
VANTOREL_HOST_DEVICE void PrepareRadiusSteeringGroundForces(Car& car, const Radius& radius, const Curves& curves,
                                                            Body& body, const LegacyForceRequest& request,
                                                            Model4ForceState& state)
{
    SRadiusSteeringState& steering = car.radiusSteering;
    const GmVec3& v = request.linearSpeed;
    state.speedMagnitude = Arithmetic::Sqrt(GmMath::LengthSquared(v));
    body.SelectReverseGear(v);
    if (steering.phase == CSceneVehicleCarRadiusSteeringPhase_DirectInput
        && GmMath::Abs(car.controls.currentSteering) < ScalarEpsilon) {
        // The phase changes ahead of the switch below, so the captured angle already steers this
        // step.
        steering.phase = CSceneVehicleCarRadiusSteeringPhase_CapturedSlipAngle;
        // The angle is measured from the car's z axis towards x: a velocity of (1, 0, 1) gives
        // about 0.785. The steered forward direction then lines up with the horizontal velocity,
        // leaving almost no speed along steeredSide.
        steering.steerAngle = binary32_portable::Atan2(v.x, v.z);
    }
    switch (steering.phase) {
    case CSceneVehicleCarRadiusSteeringPhase_DirectInput:
        // Direct input steers from the controls alone; the stored angle is still integrated by
        // UpdateRadiusSteeringState, but is not read here.
        state.steerAngle = -car.controls.currentSteering * radius.steerAngleFromInputScale;
        break;
    case CSceneVehicleCarRadiusSteeringPhase_CapturedSlipAngle:
        state.steerAngle = steering.steerAngle;
        break;
    default:
        state.steerAngle = 0.0f;
        break;
    }
    state.steerAngleSin = Arithmetic::Sin(state.steerAngle);
    state.steerAngleCos = Arithmetic::Cos(state.steerAngle);
    // Perpendicular to the steered forward direction (sin, 0, cos). At angle 0 it is the car's own
    // x axis.
    state.steeredSide = {state.steerAngleCos, 0.0f, -state.steerAngleSin};
    state.forwardSpeed = v.x * state.steerAngleSin + v.z * state.steerAngleCos;
    // Taken along the car's x axis rather than steeredSide, because the drift ends when the body
    // itself stops sliding sideways.
    state.sideSpeedForExit = v.x;

    float steeredFriction = 0.0f;
    float xFriction = 0.0f;
    int steeredSlipping = 0;
    int xSlipping = 0;
    RadiusSteeringLateralFriction(radius, curves, v, state.steeredSide, request.materialVals, request.slopeAdherenceA,
                                  state.wasRadiusSteeringActive, steeredFriction, steeredSlipping);
    RadiusSteeringLateralFriction(radius, curves, v, {1.0f, 0.0f, 0.0f}, request.materialVals,
                                  request.slopeAdherenceA, state.wasRadiusSteeringActive, xFriction, xSlipping);
    // Half of the friction acts across the steered direction and half across the car. At angle 0
    // both directions coincide and the halves add up to one full lateral force.
    body.AddCentralForce(GmMath::Scale(state.steeredSide, steeredFriction * 0.5f));
    body.AddCentralForce({xFriction * 0.5f, 0.0f, 0.0f});
    const float wy = request.angularSpeed.y;
    body.AddTorque(
        {0.0f, -wy * radius.angularDampingLinear - GmMath::Abs(wy) * wy * radius.angularDampingQuadratic, 0.0f});
}

// Yaw torque towards the turn radius, from the captured angle while there is a usable one,
// otherwise from the steering input.
template <typename Car, typename Radius, typename Curves, typename Body>
VANTOREL_HOST_DEVICE void ApplyRadiusSteeringTorque(const Car& car, const Radius& radius, const Curves& curves,
                                                    Body& body, const Model4ForceState& state)
{
    const float reverseSign = car.engine.useLowSpeedGateB ? -1.0f : 1.0f;
    const float speed = state.speedMagnitude;
    const float steerAngle = car.radiusSteering.steerAngle;
    const float steering = car.controls.currentSteering;
    float torque = 0.0f;
    // A captured angle or scale near zero would make the division below blow up, so such a case
    // falls through to the steering input.
    if (car.radiusSteering.phase == CSceneVehicleCarRadiusSteeringPhase_CapturedSlipAngle
        && GmMath::Abs(steerAngle) > ScalarEpsilon && GmMath::Abs(radius.capturedAngleRadiusScale) > ScalarEpsilon) {
        // A larger angle tightens the turn: with a curve radius of 40 and a scale of 2, an angle
        // of 0.5 gives 40 and an angle of 1 gives 20.
        const float turnRadius =
            curves.SteerRadius(GmMath::Abs(speed)) / (radius.capturedAngleRadiusScale * GmMath::Abs(steerAngle));
        if (turnRadius > ScalarEpsilon) {
            const float angleSign = steerAngle > 0.0f ? 1.0f : -1.0f;
            // Scaling by the linear damping factor makes the torque balance that damping at a yaw
            // rate of speed times steerTorqueSpeedScale over the radius. At speed 20, scale 1 and
            // radius 40, that is 0.5 in size when the quadratic damping is zero.
            torque = (-(angleSign * reverseSign) * speed * radius.steerTorqueSpeedScale * radius.angularDampingLinear)
                     / turnRadius;
        }
    } else if (GmMath::Abs(steering) > ScalarEpsilon) {
        const float turnRadius = curves.SteerRadius(GmMath::Abs(speed))
                                 * (state.wasRadiusSteeringActive != 0 ? radius.inputSteerRadiusScale : 1.0f);
        if (turnRadius > ScalarEpsilon) {
            const float steerSign = steering > 0.0f ? 1.0f : -1.0f;
            // Partial steering keeps the same radius and weakens the torque instead, so half input
            // gives half the torque.
            torque = (-(steerSign * reverseSign) * speed * radius.steerTorqueSpeedScale * radius.angularDampingLinear
                      * GmMath::Abs(steering))
                     / turnRadius;
        }
    }
    if (torque != 0.0f) {
        body.AddTorque({0.0f, torque, 0.0f});
    }
}

template <typename Car, typename Curves, typename Body>
VANTOREL_HOST_DEVICE void ComputeRadiusSteeringDrive(const Car& car, const Curves& curves, Body& body,
                                                     const LegacyForceRequest& request, Model4ForceState& state,
                                                     int slipFlag)
{
    const CSceneVehicleMaterial::SBlendableVals& material = request.materialVals;
    const float accel = curves.Accel(state.forwardSpeed);
    const float reverse = car.engine.useLowSpeedGateB ? -1.0f : 0.0f;
    // Outside reverse the second gate is multiplied by zero and adds nothing; in reverse it pushes
    // backwards. The turbo is added before the accel factor, so it fades with the curve too.
    state.driveForce = accel
                       * (material.y * car.controls.lowSpeedGateA + material.y * reverse * car.controls.lowSpeedGateB
                          + body.ActiveTurboScale());
    // Replaces the whole drive force, turbo included.
    if (car.controls.forcedLowSpeedFriction) {
        state.driveForce = body.FreeWheelingDrive(accel);
    }
    const OpposingLongitudinalResult opposing = body.OpposingForce(material, state.forwardSpeed, slipFlag);
    if (opposing.slipped) {
        state.slipSeen = 1;
    }
    state.opposingLongitudinalForce = opposing.force;
}

// Starts, advances or ends the drift. It reads the slip reported by the drive step, then
// overwrites slipSeen while a drift is active.
template <typename Car, typename Radius>
VANTOREL_HOST_DEVICE void UpdateRadiusSteeringState(Car& car, const Radius& radius, const LegacyForceRequest& request,
                                                    Model4ForceState& state)
{
    SRadiusSteeringState& steering = car.radiusSteering;
    const float input = car.controls.currentSteering;
    if (state.wasRadiusSteeringActive == 0) {
        if (state.slipSeen != 0) {
            steering.steerAngle = 0.0f;
            steering.phase = CSceneVehicleCarRadiusSteeringPhase_DirectInput;
            // Remembers the side the drift was entered on, for the crossing test below. Steering
            // of exactly zero counts as negative.
            steering.previousSteerSign = input > 0.0f ? 1.0f : -1.0f;
        }
        return;
    }
    float angle = steering.steerAngle + radius.capturedAngleRate * input * request.dt;
    if (GmMath::Abs(angle) > radius.steerAngleLimit) {
        angle = radius_steering_detail::SignNonNegative(angle) * radius.steerAngleLimit;
    }
    steering.steerAngle = angle;
    const float entrySign = steering.previousSteerSign;
    // An angle of exactly zero is not a crossing. Entered with sign 1, an angle going from 0.005
    // to -0.005 ends the drift, as does a captured angle clearly on the opposite side.
    const bool crossed = (entrySign > 0.0f && angle < 0.0f) || (entrySign < 0.0f && angle > 0.0f);
    const bool stoppedSliding =
        GmMath::Abs(state.sideSpeedForExit) < radius.captureExitSideSpeedMax && GmMath::Abs(input) < ScalarEpsilon;
    // Ending the drift clears even a slip reported in this same step; otherwise the drift counts
    // as slipping whether or not the drive step saw any.
    if (stoppedSliding || crossed) {
        state.slipSeen = 0;
        steering.steerAngle = 0.0f;
        steering.phase = CSceneVehicleCarRadiusSteeringPhase_Idle;
    } else {
        state.slipSeen = 1;
    }
}

// Along the steered direction; no gravity-pitch compensation here.
template <typename Body>
VANTOREL_HOST_DEVICE void ApplyRadiusSteeringLongitudinalForce(Body& body, const LegacyForceRequest& request,
                                                               const Model4ForceState& state,
                                                               float& outSurfaceFeedback)
{
    // Reports the opposing force as computed, before the limit and the slope are applied.
    outSurfaceFeedback = state.opposingLongitudinalForce;
    const float net = body.LimitLongitudinalForce(request.materialVals, state.forwardSpeed, state.driveForce,
                                                  state.opposingLongitudinalForce);
    const float longitudinal = net * request.slopeAdherenceB;
    body.AddCentralForce({longitudinal * state.steerAngleSin, 0.0f, longitudinal * state.steerAngleCos});
    body.AddLongitudinalPitchTorque(longitudinal);
}

template <typename Arithmetic = ReferenceArithmetic, typename Car, typename Radius, typename Curves, typename Body>
VANTOREL_HOST_DEVICE void ComputeRadiusSteeringForces(Car& car, const Radius& radius, const Curves& curves,
                                                      Body& body, const LegacyForceRequest& request,
                                                      int& outSlipFlag, float& outSurfaceFeedback)
{
    const u32 wheelCount = body.WheelCount();
    for (u32 w = 0; w < wheelCount; ++w) {
        body.AddSuspensionForce(w);
    }
    Model4ForceState state;
    // Sampled once before the phase can change, so the whole step agrees on whether a drift was
    // under way.
    state.wasRadiusSteeringActive = car.radiusSteering.phase != CSceneVehicleCarRadiusSteeringPhase_Idle ? 1 : 0;
    // Without ground material the drift's phase and angle are left as they were and
    // outSurfaceFeedback is not written, so the caller's value stands.
    if (request.hasGroundMaterial) {
        PrepareRadiusSteeringGroundForces<Arithmetic>(car, radius, curves, body, request, state);
        ApplyRadiusSteeringTorque(car, radius, curves, body, state);
        ComputeRadiusSteeringDrive(car, curves, body, request, state, outSlipFlag);
        UpdateRadiusSteeringState(car, radius, request, state);
        ApplyRadiusSteeringLongitudinalForce(body, request, state, outSurfaceFeedback);
    }
    // The wheels share one slip state, the car's, rather than each being judged alone.
    for (u32 w = 0; w < wheelCount; ++w) {
        body.Wheel(w).slipping = state.slipSeen != 0;
    }
    car.slipMemory.active = state.slipSeen != 0;
}

}  // namespace scene_vehicle_car
