#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

#include <cmath>

// Model 4 is CSceneVehicleCarHandlingModel_RadiusSteering (3).
// Radius steering: the car turns on a radius taken from its speed. A capped
// brake starts a drift whose angle follows the steering (direct input);
// releasing the steering captures the slip angle, which the steering then
// integrates until it crosses zero or the car stops sliding.

namespace dynamics = SceneVehicleCarDynamics;

void CSceneVehicleCar::ComputeForcesModel4(const LegacyForceRequest& request, int& outSlipFlag,
                                           float& outSurfaceFeedback)
{
    const CSceneVehicleCarTuning& tuning = GetVehicleTuning();
    for (SSimulationWheel& wheel : wheels_) {
        WheelAddForceToVehicle(wheel);
    }
    Model4ForceState state;
    state.wasRadiusSteeringActive = radiusSteering_.phase != CSceneVehicleCarRadiusSteeringPhase_Idle ? 1 : 0;
    if (request.hasGroundMaterial) {
        PrepareModel4GroundForces(tuning, request, state);
        ApplyModel4SteeringTorque(tuning, state);
        ComputeModel4Drive(tuning, request, state, outSlipFlag);
        UpdateModel4RadiusState(tuning, request, state);
        ApplyModel4LongitudinalForce(tuning, request, state, outSurfaceFeedback);
    }
    for (SSimulationWheel& wheel : wheels_) {
        wheel.realTimeState.slipping = state.slipSeen != 0;
    }
    slipMemory_.active = state.slipSeen != 0;
}

void CSceneVehicleCar::PrepareModel4GroundForces(const CSceneVehicleCarTuning& tuning,
                                                 const LegacyForceRequest& request, Model4ForceState& state)
{
    const CSceneVehicleCarRadiusSteeringTuning& radius = tuning.radiusSteering;
    const GmVec3& v = request.linearSpeed;
    state.speedMagnitude = CIsqrt(SceneVehicleMath::LengthSquared(v));
    SelectReverseGear(v);
    if (radiusSteering_.phase == CSceneVehicleCarRadiusSteeringPhase_DirectInput
        && std::fabs(controls_.currentSteering) < dynamics::ScalarEpsilon) {
        radiusSteering_.phase = CSceneVehicleCarRadiusSteeringPhase_CapturedSlipAngle;
        radiusSteering_.steerAngle = CIatan2(v.x, v.z);
    }
    switch (radiusSteering_.phase) {
    case CSceneVehicleCarRadiusSteeringPhase_DirectInput:
        state.steerAngle = -controls_.currentSteering * radius.steerAngleFromInputScale;
        break;
    case CSceneVehicleCarRadiusSteeringPhase_CapturedSlipAngle:
        state.steerAngle = radiusSteering_.steerAngle;
        break;
    default:
        state.steerAngle = 0.0f;
        break;
    }
    state.steerAngleSin = CIsin(state.steerAngle);
    state.steerAngleCos = CIcos(state.steerAngle);
    state.steeredSide = {state.steerAngleCos, 0.0f, -state.steerAngleSin};
    state.forwardSpeed = v.x * state.steerAngleSin + v.z * state.steerAngleCos;
    state.sideSpeedForExit = v.x;

    float steeredFriction = 0.0f;
    float xFriction = 0.0f;
    int steeredSlipping = 0;
    int xSlipping = 0;
    GetLateralFriction(v, state.steeredSide, request.materialVals, request.slopeAdherenceA,
                       state.wasRadiusSteeringActive, steeredFriction, steeredSlipping);
    GetLateralFriction(v, {1.0f, 0.0f, 0.0f}, request.materialVals, request.slopeAdherenceA,
                       state.wasRadiusSteeringActive, xFriction, xSlipping);
    AddVehicleCentralForce(SceneVehicleMath::Scale(state.steeredSide, steeredFriction * 0.5f));
    AddVehicleCentralForce({xFriction * 0.5f, 0.0f, 0.0f});
    const float wy = request.angularSpeed.y;
    AddVehicleTorque(
        {0.0f, -wy * radius.angularDampingLinear - std::fabs(wy) * wy * radius.angularDampingQuadratic, 0.0f});
}

void CSceneVehicleCar::GetLateralFriction(const GmVec3& linearSpeed, const GmVec3& direction,
                                          const CSceneVehicleMaterial::SBlendableVals& materialVals,
                                          float slopeAdherenceA, int alreadySlipping, float& outForce,
                                          int& outSlipping) const
{
    const CSceneVehicleCarRadiusSteeringTuning& radius = GetVehicleTuning().radiusSteering;
    const GmVec3& v = linearSpeed;
    const GmVec3& d = direction;
    const float side = (v.y * d.y + d.x * v.x) + v.z * d.z;
    const float requested = radius.lateralFrictionLinear * -side - side * std::fabs(side) * radius.lateralFrictionQuadratic;
    const float maximum = GetVehicleTuning().M4GetMaxFrictionForceFromSpeed(std::fabs(side))
                          * (materialVals.w * slopeAdherenceA)
                          * (alreadySlipping != 0 ? radius.slippingFrictionScale : 1.0f);
    if (maximum >= std::fabs(requested)) {
        outForce = requested;
        outSlipping = 0;
    } else {
        outForce = maximum * (requested < 0.0f ? -1.0f : 1.0f);
        outSlipping = 1;
    }
}

void CSceneVehicleCar::ApplyModel4SteeringTorque(const CSceneVehicleCarTuning& tuning, const Model4ForceState& state)
{
    const CSceneVehicleCarRadiusSteeringTuning& radius = tuning.radiusSteering;
    const float reverseSign = engine_.useLowSpeedGateB ? -1.0f : 1.0f;
    const float speed = state.speedMagnitude;
    const float steerAngle = radiusSteering_.steerAngle;
    const float steering = controls_.currentSteering;
    float torque = 0.0f;
    if (radiusSteering_.phase == CSceneVehicleCarRadiusSteeringPhase_CapturedSlipAngle
        && std::fabs(steerAngle) > dynamics::ScalarEpsilon
        && std::fabs(radius.capturedAngleRadiusScale) > dynamics::ScalarEpsilon) {
        const float turnRadius =
            tuning.M4GetSteerRadiusFromSpeed(std::fabs(speed)) / (radius.capturedAngleRadiusScale * std::fabs(steerAngle));
        if (turnRadius > dynamics::ScalarEpsilon) {
            const float angleSign = steerAngle > 0.0f ? 1.0f : -1.0f;
            torque = (-(angleSign * reverseSign) * speed * radius.steerTorqueSpeedScale * radius.angularDampingLinear)
                     / turnRadius;
        }
    } else if (std::fabs(steering) > dynamics::ScalarEpsilon) {
        const float turnRadius = tuning.M4GetSteerRadiusFromSpeed(std::fabs(speed))
                                 * (state.wasRadiusSteeringActive != 0 ? radius.inputSteerRadiusScale : 1.0f);
        if (turnRadius > dynamics::ScalarEpsilon) {
            const float steerSign = steering > 0.0f ? 1.0f : -1.0f;
            torque = (-(steerSign * reverseSign) * speed * radius.steerTorqueSpeedScale * radius.angularDampingLinear
                      * std::fabs(steering))
                     / turnRadius;
        }
    }
    if (torque != 0.0f) {
        AddVehicleTorque({0.0f, torque, 0.0f});
    }
}

void CSceneVehicleCar::ComputeModel4Drive(const CSceneVehicleCarTuning& tuning, const LegacyForceRequest& request,
                                          Model4ForceState& state, int outSlipFlag)
{
    const CSceneVehicleMaterial::SBlendableVals& material = request.materialVals;
    const float accel = tuning.GetAccelFromSpeed(state.forwardSpeed);
    const float reverse = engine_.useLowSpeedGateB ? -1.0f : 0.0f;
    state.driveForce = accel
                       * (material.y * controls_.lowSpeedGateA + material.y * reverse * controls_.lowSpeedGateB
                          + ActiveTurboScale());
    if (controls_.forcedLowSpeedFriction) {
        state.driveForce = FreeWheelingDrive(accel);
    }
    const OpposingLongitudinalResult opposing =
        ComputeLegacyOpposingForce(tuning, material, state.forwardSpeed, outSlipFlag);
    if (opposing.slipped) {
        state.slipSeen = 1;
    }
    state.opposingLongitudinalForce = opposing.force;
}

void CSceneVehicleCar::UpdateModel4RadiusState(const CSceneVehicleCarTuning& tuning, const LegacyForceRequest& request,
                                               Model4ForceState& state)
{
    const CSceneVehicleCarRadiusSteeringTuning& radius = tuning.radiusSteering;
    const float steering = controls_.currentSteering;
    if (state.wasRadiusSteeringActive == 0) {
        if (state.slipSeen != 0) {
            radiusSteering_.steerAngle = 0.0f;
            radiusSteering_.phase = CSceneVehicleCarRadiusSteeringPhase_DirectInput;
            radiusSteering_.previousSteerSign = steering > 0.0f ? 1.0f : -1.0f;
        }
        return;
    }
    float angle = radiusSteering_.steerAngle + radius.capturedAngleRate * steering * request.dt;
    if (std::fabs(angle) > radius.steerAngleLimit) {
        angle = dynamics::SignNonNegative(angle) * radius.steerAngleLimit;
    }
    radiusSteering_.steerAngle = angle;
    const float entrySign = radiusSteering_.previousSteerSign;
    const bool crossed = (entrySign > 0.0f && angle < 0.0f) || (entrySign < 0.0f && angle > 0.0f);
    const bool stoppedSliding = std::fabs(state.sideSpeedForExit) < radius.captureExitSideSpeedMax
                                && std::fabs(steering) < dynamics::ScalarEpsilon;
    if (stoppedSliding || crossed) {
        state.slipSeen = 0;
        radiusSteering_.steerAngle = 0.0f;
        radiusSteering_.phase = CSceneVehicleCarRadiusSteeringPhase_Idle;
    } else {
        state.slipSeen = 1;
    }
}

// Along the steered direction; no gravity-pitch compensation here.
void CSceneVehicleCar::ApplyModel4LongitudinalForce(const CSceneVehicleCarTuning& tuning,
                                                    const LegacyForceRequest& request, const Model4ForceState& state,
                                                    float& outSurfaceFeedback)
{
    outSurfaceFeedback = state.opposingLongitudinalForce;
    const float net = LimitLongitudinalForce(tuning, request.materialVals, state.forwardSpeed, state.driveForce,
                                             state.opposingLongitudinalForce);
    const float longitudinal = net * request.slopeAdherenceB;
    AddVehicleCentralForce({longitudinal * state.steerAngleSin, 0.0f, longitudinal * state.steerAngleCos});
    ApplyLongitudinalPitchTorque(tuning, longitudinal);
}
