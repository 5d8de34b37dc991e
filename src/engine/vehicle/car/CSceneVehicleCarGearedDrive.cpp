#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

#include <cmath>

// The geared drive's side, drive and braking forces, its reverse gear and
// its dirt slide.

namespace dynamics = SceneVehicleCarDynamics;

// Applies the wheel's yaw torque; the side force is returned, not applied.
CSceneVehicleCar::GearedWheelSideForceResult CSceneVehicleCar::ComputeGearedWheelSideForce(
    const CSceneVehicleCarTuning& tuning, const SSimulationWheel& wheel,
    const CSceneVehicleMaterial::SBlendableVals& materialVals, const GmVec3& linearSpeed, const GmVec3& angularSpeed,
    float steerRamp, float /*dt*/)
{
    const CSceneVehicleCarGearedDriveTuning& geared = tuning.gearedDrive;
    const float halfSpan = HalfWheelSpan(wheel);
    const float wheelSideSpeed = linearSpeed.x + angularSpeed.y * halfSpan;
    const float maxStatic = tuning.GetMaxSideFrictionFromSpeed(linearSpeed.z) * materialVals.w;
    float requested = -geared.lateralForceScale * 0.5f * wheelSideSpeed;

    GearedWheelSideForceResult result;
    if (std::fabs(requested) > maxStatic) {
        const float blend = geared.driveSideFrictionSlipBlend;
        const float clipped = (1.0f - blend) * maxStatic + blend * std::fabs(requested);
        result.sideLimit = maxStatic;
        result.sideRequested = std::fabs(requested);
        requested = dynamics::SignNonNegative(requested) * clipped;
        result.slipped = true;
    }

    float torque = geared.sideForceToDriveTorqueScale * requested;
    if (wheel.IsFront()) {
        float assist = steerRamp * controls_.currentSteering * tuning.GetSteerDriveTorqueFromSpeed(linearSpeed.z);
        if (engine_.useLowSpeedGateB) {
            assist = -assist;
        }
        if (wheel.realTimeState.slipping) {
            assist = assist * geared.slippingSteerTorqueScale;
        }
        torque = torque - assist;
    }
    AddVehicleTorque({0.0f, torque * halfSpan, 0.0f});
    result.force = requested;
    return result;
}

// A magnitude: the caller applies it against the direction of travel.
CSceneVehicleCar::OpposingLongitudinalResult CSceneVehicleCar::ComputeOpposingLongitudinalForce(
    const CSceneVehicleCarTuning& tuning, const CSceneVehicleMaterial::SBlendableVals& materialVals,
    const GmVec3& linearSpeed, float driveForce, float frameY, u32 tick, int slipFlag)
{
    const CSceneVehicleCarGearedDriveTuning& geared = tuning.gearedDrive;
    const float z = linearSpeed.z;
    OpposingLongitudinalResult result;
    float cap = 0.0f;
    if (z > 0.0f) {
        result.force = (geared.forwardAccelBase + geared.forwardAccelSpeedCoef * z) * controls_.lowSpeedGateB
                       * ComputeSlippingWheelDriveScale(tuning);
        cap = materialVals.z * (slipFlag != 0 ? geared.forwardAccelCapWhenSlipping : geared.forwardAccelCap);
    } else if (z < 0.0f && IsPedalPressed(controls_.lowSpeedGateA)) {
        TryEnterReverseBurnout(tuning, linearSpeed, driveForce, frameY, tick);
        result.force = (geared.forwardAccelBase - geared.forwardAccelSpeedCoef * z) * controls_.lowSpeedGateA
                       * ComputeSlippingWheelDriveScale(tuning);
        cap = materialVals.z
              * (slipFlag != 0 ? geared.forwardAccelCapWhenSlippingReverse : geared.forwardAccelCapReverse);
    } else {
        return result;
    }
    if (cap < result.force) {
        result.force = cap;
        MarkAllWheelsSlipping();
        result.slipped = true;
    }
    return result;
}

float CSceneVehicleCar::ComputeGearedDriveForce(const CSceneVehicleCarTuning& tuning,
                                                const CSceneVehicleMaterial::SBlendableVals& materialVals,
                                                const GmVec3& linearSpeed, u32 tick, int waterActive,
                                                float slipAccelMix) const
{
    const float z = linearSpeed.z;
    const bool reverse = engine_.useLowSpeedGateB;
    const float slipAccel = tuning.M5GetSlippingAccelFromSpeed(z);
    const float gearAccel = reverse ? tuning.M6GetRearGearAccelFromSpeed(z) : tuning.M5GetAccelFromSpeed(z);
    const float blended = gearedDrive_.engineState == CSceneVehicleCarEngineControlState_GearShift
                              ? 0.0f
                              : (1.0f - slipAccelMix) * slipAccel + gearAccel * slipAccelMix;
    const float turbo = IsTurboActive() ? gearAccel * turbo_.impulseScale : 0.0f;
    const float rearSign = reverse ? -1.0f : 0.0f;
    const float steerSlowdown = tuning.steering.slowDownScale * std::fabs(controls_.currentSteering)
                                * tuning.M5GetSteerSlowDownFromSpeed(z) * (reverse ? -1.0f : 1.0f);
    const float exitAcceleration = BurnoutExitAcceleration(tuning, tick);
    const float driveFade = BurnoutDriveFade(tuning, tick);
    const float pedals =
        controls_.lowSpeedGateA * materialVals.y + rearSign * materialVals.y * controls_.lowSpeedGateB;
    float drive = (exitAcceleration + driveFade * (turbo + pedals * blended)) - steerSlowdown;
    if (waterActive != 0) {
        drive = drive * 0.5f;
    }
    if (controls_.forcedLowSpeedFriction) {
        drive = FreeWheelingDrive(gearAccel);
    }
    return drive;
}

// Later rules override earlier ones.
void CSceneVehicleCar::UpdateGearDirection(const GmVec3& linearSpeed)
{
    bool& reverse = engine_.useLowSpeedGateB;
    if (gearedDrive_.burnoutPhase != CSceneVehicleCarBurnoutPhase_Inactive) {
        reverse = false;
        return;
    }
    const float z = linearSpeed.z;
    const float x = linearSpeed.x;
    const bool accelerating = IsPedalPressed(controls_.lowSpeedGateA);
    const bool braking = IsPedalPressed(controls_.lowSpeedGateB);
    if (braking && z < reverseGearSpeedThreshold_ && std::fabs(x) < 2.0f) {
        reverse = true;
    }
    if (accelerating && (z > 0.0f || std::fabs(x) > 2.0f)) {
        reverse = false;
    }
    if (controls_.lowSpeedGateA < dynamics::LowSpeedGateThreshold
        && controls_.lowSpeedGateB < dynamics::LowSpeedGateThreshold) {
        reverse = !(z > 0.0f || std::fabs(z) < 2.0f);
    }
    if (z > 0.0f && IsTurboActive()) {
        reverse = false;
    }
}

int CSceneVehicleCar::CanApplyDirtSlideForces() const
{
    const float brake = controls_.lowSpeedGateB;
    return brake < dynamics::LowSpeedGateThreshold || brake == dynamics::LowSpeedGateThreshold ? 1 : 0;
}

// Products left to right, the division last.
CSceneVehicleCar::DirtSlideForces CSceneVehicleCar::BuildDirtSlideForces(const CSceneVehicleCarTuning& tuning, const GmVec3& linearSpeed,
                                                      const GmVec3& unitSpeed) const
{
    const CSceneVehicleCarGearedDriveTuning& geared = tuning.gearedDrive;
    const float accelerator = controls_.lowSpeedGateA;
    const float ux = std::fabs(unitSpeed.x);
    const float xGate = ux * dynamics::DirtSlideAbsXScale + 1.0f;
    const float d = std::fabs(linearSpeed.z) + 1.0f;
    const float denominator = d * d;
    const float sideDenominator = geared.dirtSlideGateScale * accelerator + 1.0f;

    DirtSlideForces forces;
    forces.front.x = (geared.dirtSlideSideForceScale * unitSpeed.x) / sideDenominator;
    forces.front.z = geared.dirtSlideForwardGateScale * accelerator * dynamics::DirtSlideFrontRearRatio * ux * xGate
                     * geared.dirtSlideForwardForceScale / denominator;
    forces.rear.x = -forces.front.x;
    forces.rear.z =
        geared.dirtSlideForwardGateScale * accelerator * ux * xGate * geared.dirtSlideForwardForceScale / denominator;
    return forces;
}
