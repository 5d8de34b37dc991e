#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

#include <cmath>

// Model 6 is CSceneVehicleCarHandlingModel_GearedDrive (5).
// The geared drive: side grip modulated by the suspension, a yaw torque fed
// back from the body's force of the previous step, dirt slides, burnouts and
// donuts, and drive through the geared engine's curves.

namespace dynamics = SceneVehicleCarDynamics;

void CSceneVehicleCar::ComputeForcesModel6(const LegacyForceRequest& request, int& outSlipFlag,
                                           float& outSurfaceFeedback)
{
    const CSceneVehicleCarTuning& tuning = GetVehicleTuning();
    CaptureBurnoutReferenceFrame();
    Model6ForceState state;
    state.frameY = gearedDrive_.frameIso.rotation.basisY.y;
    state.waterActive = ApplyWaterForces(request.currentForce);
    controls_.noGroundFrictionGuard = state.waterActive != 0;
    state.dirtSlideSurface = AllWheelsContactMaterial(dynamics::DirtSlideMaterial) != 0;

    if (gearedDrive_.burnoutPhase == CSceneVehicleCarBurnoutPhase_CircularDrift) {
        HandleModel6CircularBurnout(tuning, request, state.waterActive);
        return;
    }

    state.tick = EngineTick();
    state.slipSeen = AdvanceBurnoutPhases(tuning, state.tick);
    ApplyModel6ContactForces(tuning, request, state, outSlipFlag);
    if (!request.hasGroundMaterial) {
        if (gearedDrive_.burnoutPhase == CSceneVehicleCarBurnoutPhase_TimedSpin) {
            gearedDrive_.burnoutPhase = CSceneVehicleCarBurnoutPhase_ExitFade;
            gearedDrive_.burnoutExitStartTick = state.tick;
        }
        slipMemory_.active = state.slipSeen != 0;
        gearedDrive_.localSpeed = request.linearSpeed;
        return;
    }
    ApplyModel6GroundForces(tuning, request, state, outSlipFlag, outSurfaceFeedback);
}

// A drift that ends for any reason carries on as a timed spin.
void CSceneVehicleCar::HandleModel6CircularBurnout(const CSceneVehicleCarTuning& tuning,
                                                   const LegacyForceRequest& request, int waterActive)
{
    ApplyCircularBurnoutForces(tuning, request.currentForce, request.linearSpeed, request.angularSpeed,
                               request.visualSteerYaw, request.hasGroundMaterial, waterActive);
    if (gearedDrive_.burnoutPhase != CSceneVehicleCarBurnoutPhase_CircularDrift) {
        gearedDrive_.burnoutPhase = CSceneVehicleCarBurnoutPhase_TimedSpin;
        gearedDrive_.burnoutStartTick = EngineTick();
    }
    gearedDrive_.localSpeed = request.linearSpeed;
}

void CSceneVehicleCar::ApplyModel6ContactForces(const CSceneVehicleCarTuning& tuning,
                                                const LegacyForceRequest& request, Model6ForceState& state,
                                                int& outSlipFlag)
{
    const GmVec3 bodyCenter = BodyCenterOfMass();
    state.wheelCount = WheelGetCount();
    for (SSimulationWheel& wheel : wheels_) {
        WheelAddForceToVehicle(wheel);
        ApplyModel6ContactWheel(tuning, request, state, wheel, bodyCenter, outSlipFlag);
    }
}

// Unlike models 3 and 5, a side-force scale of exactly 0 still runs this step.
void CSceneVehicleCar::ApplyModel6ContactWheel(const CSceneVehicleCarTuning& tuning, const LegacyForceRequest& request,
                                               const Model6ForceState& state, SSimulationWheel& wheel,
                                               const GmVec3& bodyCenter, int& outSlipFlag)
{
    const CSceneVehicleCarGearedDriveTuning& geared = tuning.gearedDrive;
    SSimulationWheel::SRealTimeState& wheelState = wheel.realTimeState;
    if (!wheelState.contactPresent || !(geared.lateralForceScale >= 0.0f)) {
        return;
    }
    const CSceneVehicleMaterial::SBlendableVals material = WheelMaterialVals(wheel);
    const GmVec3 lever = SceneVehicleMath::Subtract(wheelState.latestContactPoint, bodyCenter);
    const GmVec3 sideAxis = WheelContactSideAxis(wheel, request.visualSteerYaw);

    // The previous step's total force, as the feedback tail stored it divided.
    GmVec3 force = SceneVehicleMath::Scale(gearedDrive_.scaledCurrentForce, -tuning.feedback.forceDivisor);
    if (CIsqrt(SceneVehicleMath::LengthSquared(force)) < geared.currentForceTorqueMin) {
        force = SceneVehicleMath::Zero();
    }
    GmVec3 torque = SceneVehicleMath::Scale(SceneVehicleMath::Cross(lever, force), -1.0f);
    torque.x = torque.x * geared.currentTorqueXScale;
    torque.y = 0.0f;
    torque.z = torque.z * geared.currentTorqueZScale;
    AddVehicleTorque(torque);

    const GmVec3& v = request.linearSpeed;
    if (gearedDrive_.burnoutPhase == CSceneVehicleCarBurnoutPhase_TimedSpin) {
        AddVehicleTorque({tuning.M6GetBurnoutRolloverFromSpeed(v.z), 0.0f, 0.0f});
    }

    const float fade = BurnoutSideForceFade(tuning, state.tick);
    const float modulation = tuning.M6GetModulationFromDamperAbsorbVal(wheelState.damperAbsorb);
    const float grip = wheelState.slipping ? geared.slippingSideFrictionScale : 1.0f;
    const float brakeGrip =
        wheelState.slipping && IsPedalPressed(controls_.lowSpeedGateB) ? geared.lowSpeedBSlippingGripScale : 1.0f;
    const float maxSideFriction = tuning.GetMaxSideFrictionFromSpeed(v.z);
    const float maxStatic =
        material.w * request.slopeAdherenceA * maxSideFriction * grip * brakeGrip * modulation;

    float requested = -geared.lateralForceScale * 0.5f * SceneVehicleMath::Dot(v, sideAxis) * fade;
    if (!(maxStatic < std::fabs(requested))) {
        wheelState.slipping = false;
    } else {
        const float blend = geared.sideFrictionSlipBlend;
        requested = (1.0f - blend) * (dynamics::SignNonNegative(requested) * maxStatic) + blend * requested;
        wheelState.slipping = true;
        outSlipFlag = 1;
    }

    ApplyModel6DirtSlide(tuning, request, state);
    AddVehicleCentralForce(SceneVehicleMath::Scale(sideAxis, requested));
}

// Wheels 0 and 1 count as front, 2 and 3 as rear.
void CSceneVehicleCar::ApplyModel6DirtSlide(const CSceneVehicleCarTuning& tuning, const LegacyForceRequest& request,
                                            const Model6ForceState& state)
{
    const GmVec3& v = request.linearSpeed;
    if (!state.dirtSlideSurface || !(v.z > dynamics::DirtSlideSpeedGate)) {
        return;
    }
    if (IsPedalPressed(controls_.lowSpeedGateB)) {
        const float scale = -dynamics::DirtSlideSlowdownScale;
        AddVehicleCentralForce({scale * v.x, scale * v.y, scale * v.z});
    }
    if (controls_.forcedLowSpeedFriction || !IsPedalPressed(controls_.lowSpeedGateA) || CanApplyDirtSlideForces() == 0) {
        return;
    }
    const GmVec3 unit = SceneVehicleMath::NormalizeOr(v, {0.0f, 0.0f, 1.0f}, dynamics::VectorEpsilonSquared);
    const DirtSlideForces forces = BuildDirtSlideForces(tuning, v, unit);
    for (u32 i = 0; i < WheelGetCount(); ++i) {
        const SSimulationWheel& wheel = wheels_[i];
        if (!wheel.realTimeState.slipping || i >= SimulationWheelCount) {
            continue;
        }
        AddVehicleForce(i < 2 ? forces.front : forces.rear, wheel.forceApplicationPoint);
    }
}

void CSceneVehicleCar::ApplyModel6GroundForces(const CSceneVehicleCarTuning& tuning, const LegacyForceRequest& request,
                                               Model6ForceState& state, int& outSlipFlag, float& outSurfaceFeedback)
{
    const CSceneVehicleCarGearedDriveTuning& geared = tuning.gearedDrive;
    const GmVec3& v = request.linearSpeed;
    const u32 tick = state.tick;
    if (!controls_.forcedLowSpeedFriction && IsPedalPressed(controls_.lowSpeedGateB)
        && controls_.lowSpeedGateA < dynamics::LowSpeedGateThreshold
        && gearedDrive_.burnoutPhase == CSceneVehicleCarBurnoutPhase_TimedSpin) {
        gearedDrive_.burnoutPhase = CSceneVehicleCarBurnoutPhase_ExitFade;
        gearedDrive_.burnoutExitStartTick = tick;
    }
    TryEnterForwardBurnout(tuning, v, request.visualSteerYaw, state.frameY, tick, request.hasGroundMaterial);
    UpdateGearDirection(v);

    const float rollRatio = (v.x * v.x) / (std::fabs(v.z) + 1.0f);
    AddVehicleTorque({0.0f, 0.0f, -dynamics::SignNonNegative(v.x) * tuning.M6GetRolloverLateralFromSpeedRatio(rollRatio)});

    const float ramp = tuning.GearedSteerAssistRamp(v);
    for (u32 i = 0; i < state.wheelCount; ++i) {
        const GearedWheelSideForceResult side =
            ComputeGearedWheelSideForce(tuning, wheels_[i], request.materialVals, v, request.angularSpeed, ramp, request.dt);
        state.sideForceLimitTotal = state.sideForceLimitTotal + side.sideLimit;
        state.requestedSideForceTotal = state.requestedSideForceTotal + side.sideRequested;
        state.slipSeen |= side.slipped ? 1 : 0;
    }

    UpdateSlipMemory(tick, state.slipSeen);
    const float mix =
        ComputeSlipAccelerationBlend(tuning, tick, state.sideForceLimitTotal, state.requestedSideForceTotal);
    const float drive = ComputeGearedDriveForce(tuning, request.materialVals, v, tick, state.waterActive, mix);
    const OpposingLongitudinalResult opposing =
        ComputeOpposingLongitudinalForce(tuning, request.materialVals, v, drive, state.frameY, tick, outSlipFlag);
    state.slipSeen |= opposing.slipped ? 1 : 0;
    outSurfaceFeedback = opposing.force;

    // Beyond the speed limits a force against the limit is made stronger, not replaced.
    float net = drive - dynamics::SignNonNegative(v.z) * opposing.force;
    if (v.z > tuning.engineSpeedNorm * request.materialVals.x) {
        net = !(net < 0.0f) ? -geared.speedLimitForce : net - geared.speedLimitForce;
    }
    if (v.z < -geared.transmission.reverseSpeedNorm * request.materialVals.x) {
        net = !(net > 0.0f) ? geared.speedLimitForce : net + geared.speedLimitForce;
    }
    AddVehicleCentralForce({0.0f, 0.0f, net * request.slopeAdherenceB});
    ApplyGravityPitchCompensation(tuning, request.currentForce);
    slipMemory_.active = state.slipSeen != 0;
    gearedDrive_.localSpeed = v;
}
