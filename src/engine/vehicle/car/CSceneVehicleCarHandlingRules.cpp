#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CarStandardLateralForces.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

#include <cmath>

// The model selection and the rules the older handling models share.

namespace dynamics = SceneVehicleCarDynamics;

void CSceneVehicleCar::ComputeSelectedHandlingForces(const CSceneVehicleCarTuning& tuning,
                                                     const LegacyForceRequest& request, int& outSlipFlag,
                                                     float& outSurfaceFeedback)
{
    switch (tuning.handlingModel) {
    case CSceneVehicleCarHandlingModel_RadiusSteering:
        ComputeForcesModel4(request, outSlipFlag, outSurfaceFeedback);
        break;
    case CSceneVehicleCarHandlingModel_SlipResponse:
        ComputeForcesModel5(request, outSlipFlag, outSurfaceFeedback);
        break;
    case CSceneVehicleCarHandlingModel_GearedDrive:
        ComputeForcesModel6(request, outSlipFlag, outSurfaceFeedback);
        break;
    default:
        ComputeForcesModel3(request, outSlipFlag, outSurfaceFeedback);
        break;
    }
}

// Below the reverse threshold the brake selects reverse; above it only the
// accelerator leaves it.
void CSceneVehicleCar::SelectReverseGear(const GmVec3& linearSpeed)
{
    if (controls_.forcedLowSpeedFriction) {
        return;
    }
    const float speed = CIsqrt(SceneVehicleMath::LengthSquared(linearSpeed));
    if (!(speed < reverseGearSpeedThreshold_)) {
        if (IsPedalPressed(controls_.lowSpeedGateA)) {
            engine_.useLowSpeedGateB = false;
        }
        return;
    }
    engine_.useLowSpeedGateB = IsPedalPressed(controls_.lowSpeedGateB);
}

// The suspension of every wheel, then the side grip and roll of a touching one.
void CSceneVehicleCar::ApplyWheelContactSideForce(const CSceneVehicleCarTuning& tuning, SSimulationWheel& wheel,
                                                  const LegacyForceRequest& request, int& outSlipFlag)
{
    WheelAddForceToVehicle(wheel);
    const CSceneVehicleCarGearedDriveTuning& geared = tuning.gearedDrive;
    SSimulationWheel::SRealTimeState& state = wheel.realTimeState;
    if (!state.contactPresent || !(geared.lateralForceScale > 0.0f)) {
        return;
    }
    const float z = request.linearSpeed.z;
    const float grip = state.slipping ? geared.slippingSideFrictionScale : 1.0f;
    const float maxSide =
        WheelMaterialVals(wheel).w * request.slopeAdherenceA * tuning.GetMaxSideFrictionFromSpeed(z) * grip;

    const GmVec3 lateral = WheelContactSideAxis(wheel, request.visualSteerYaw);
    float side = -geared.lateralForceScale * 0.5f * SceneVehicleMath::Dot(request.linearSpeed, lateral);
    if (!(maxSide < std::fabs(side))) {
        state.slipping = false;
    } else {
        const float blend = geared.sideFrictionSlipBlend;
        side = (1.0f - blend) * (dynamics::SignNonNegative(side) * maxSide) + blend * side;
        state.slipping = true;
        outSlipFlag = 1;
    }

    const GmVec3 force = SceneVehicleMath::Scale(lateral, side);
    AddVehicleCentralForce(force);
    const float roll = -tuning.GetRolloverLateralFromSpeed(z) * request.slopeAdherenceA
                       * tuning.GetRolloverLateralCoefFromAngle(std::fabs(lateral.y));
    AddVehicleTorque({force.z * roll, 0.0f, -roll * force.x});
}

CSceneVehicleCar::SteeringTorqueResult CSceneVehicleCar::ApplyWheelSteeringTorque(const CSceneVehicleCarTuning& tuning,
                                                                const SSimulationWheel& wheel,
                                                                const LegacyForceRequest& request)
{
    const CSceneVehicleCarGearedDriveTuning& geared = tuning.gearedDrive;
    const GmVec3& v = request.linearSpeed;
    const float halfSpan = HalfWheelSpan(wheel);
    const float speed = CIsqrt(SceneVehicleMath::LengthSquared(v));
    const float assistFullSpeed = tuning.steering.assistFullSpeed;
    const float ramp =
        !(assistFullSpeed < speed) ? CIsin((speed / assistFullSpeed) * SceneVehicleMath::HalfPi) : 1.0f;

    SteeringTorqueResult result;
    const float maxSide = tuning.GetMaxSideFrictionFromSpeed(v.z) * request.materialVals.w;
    float side = -geared.lateralForceScale * 0.5f * (v.x + request.angularSpeed.y * halfSpan);
    if (maxSide < std::fabs(side)) {
        result.clipped = true;
        result.sideLimit = maxSide;
        result.sideRequested = std::fabs(side);
        const float blend = geared.driveSideFrictionSlipBlend;
        side = dynamics::SignNonNegative(side) * ((1.0f - blend) * maxSide + blend * std::fabs(side));
    }

    float torque = geared.sideForceToDriveTorqueScale * side;
    if (wheel.IsFront()) {
        const float reverseSign = engine_.useLowSpeedGateB ? -1.0f : 1.0f;
        const float slipScale = wheel.realTimeState.slipping ? geared.slippingSteerTorqueScale : 1.0f;
        torque = torque
                 - reverseSign * ramp * controls_.currentSteering * tuning.GetSteerDriveTorqueFromSpeed(v.z) * slipScale;
    }
    AddVehicleTorque({0.0f, torque * halfSpan, 0.0f});
    return result;
}

// Rolling backwards, only a free-wheeling car is braked, by the accelerator.
CSceneVehicleCar::OpposingLongitudinalResult CSceneVehicleCar::ComputeLegacyOpposingForce(
    const CSceneVehicleCarTuning& tuning, const CSceneVehicleMaterial::SBlendableVals& materialVals, float forwardSpeed,
    int slipFlag) const
{
    const CSceneVehicleCarGearedDriveTuning& geared = tuning.gearedDrive;
    const float z = forwardSpeed;
    const float cap = materialVals.z * (slipFlag == 0 ? geared.forwardAccelCap : geared.forwardAccelCapWhenSlipping);
    const bool freeWheeling = controls_.forcedLowSpeedFriction;
    OpposingLongitudinalResult result;
    if (z > 0.0f) {
        result.force = (geared.forwardAccelBase + geared.forwardAccelSpeedCoef * z) * controls_.lowSpeedGateB;
        if (cap < result.force) {
            result.force = cap;
            result.slipped = true;
        }
    }
    if (z < 0.0f && freeWheeling) {
        result.force = (geared.forwardAccelBase - geared.forwardAccelSpeedCoef * z) * controls_.lowSpeedGateA;
        if (cap < result.force) {
            result.force = cap;
            result.slipped = true;
        }
        result.force = -result.force;
    }
    if (freeWheeling && std::fabs(z) < 1.0f) {
        result.force = result.force * std::fabs(z);
    }
    return result;
}

float CSceneVehicleCar::LimitLongitudinalForce(const CSceneVehicleCarTuning& tuning,
                                               const CSceneVehicleMaterial::SBlendableVals& materialVals,
                                               float forwardSpeed, float drive, float opposing)
{
    const CSceneVehicleCarGearedDriveTuning& geared = tuning.gearedDrive;
    float net = drive - opposing;
    if (tuning.engineSpeedNorm * materialVals.x < forwardSpeed) {
        net = -geared.speedLimitForce;
    }
    if (forwardSpeed < -(geared.transmission.reverseSpeedNorm * materialVals.x)) {
        net = geared.speedLimitForce;
    }
    return net;
}

void CSceneVehicleCar::ApplyGravityPitchCompensation(const CSceneVehicleCarTuning& tuning, const GmVec3& currentForce)
{
    AddVehicleCentralForce(scene_vehicle_car::GravityPitchCompensationForce(tuning, currentForce));
}

void CSceneVehicleCar::ApplyLongitudinalPitchTorque(const CSceneVehicleCarTuning& tuning, float longitudinal)
{
    AddVehicleTorque(scene_vehicle_car::LongitudinalPitchTorque(tuning, longitudinal));
}
