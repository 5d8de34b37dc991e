#include "engine/physics/world/CHmsItem.h"
#include "engine/solid/CPlugSolid.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

// What a reset leaves alone is listed with the fields it touches: the limits,
// integration switches, feedback springs, the turbo's roulette and timing,
// the geared drive's burnout geometry, the engine's input limits and the
// bindings all survive it.
void CSceneVehicleCar::VehicleReset()
{
    controls_.lowSpeedGateA = 0.0f;
    controls_.lowSpeedGateB = 0.0f;
    controls_.steeringControl = 0.0f;
    controls_.currentSteering = 0.0f;
    controls_.specialContactResponseGate = 0.0f;
    contacts_.specialContactImpulseCooldownUntil = 0;
    controls_.forcedLowSpeedFriction = false;

    CSceneVehicle::VehicleReset();

    frameHistory_.asyncCurrent.Reset();
    frameHistory_.asyncPrevious.Reset();
    frameHistory_.physicsPrevious.Reset();
    frameHistory_.physicsCurrent.Reset();
    for (SVehicleCarState* physics : {&frameHistory_.physicsCurrent, &frameHistory_.physicsPrevious}) {
        physics->vehicleEvent0Value = VehicleEventValue(EVehicleEvent_None);
        physics->waterSplashEventCounter = VehicleEventValue(EVehicleEvent_WaterSplash);
    }

    turbo_.progressRatio = 0.0f;
    turbo_.type = ETurboType_Inactive;
    turbo_.impulseScale = 0.0f;

    airControl_.refreshMemory = false;
    airControl_.memoryTick = 0;
    airControl_.memoryAngular = GmVec3::Zero();

    radiusSteering_.steerAngle = 0.0f;
    radiusSteering_.phase = CSceneVehicleCarRadiusSteeringPhase_Idle;
    radiusSteering_.previousSteerSign = 0.0f;

    slipMemory_.steeringMemoryTick = 0xFFFFFFFFu;

    slipMemory_.active = false;
    slipMemory_.lastTick = 0xFFFFFFFFu;
    slipMemory_.startTick = 0xFFFFFFFFu;
    gearedDrive_.wheelSpeedOverrideActive = false;
    gearedDrive_.burnoutStartTick = 0xFFFFFFFFu;
    gearedDrive_.burnoutExitStartTick = 0xFFFFFFFFu;
    gearedDrive_.frameIso.SetIdentity();
    gearedDrive_.burnoutContactNormal = GmVec3::Zero();
    gearedDrive_.localSpeed = GmVec3::Zero();
    gearedDrive_.burnoutPhase = CSceneVehicleCarBurnoutPhase_Inactive;
    gearedDrive_.engineState = CSceneVehicleCarEngineControlState_Steady;
    gearedDrive_.inputWindowExceeded = false;
    gearedDrive_.wheelDriveSpeedInhibited = false;

    contacts_.bodyContactPresent = false;
    contacts_.lateralSlowDownContactActive = false;
    contacts_.lateralSlowDownLastTick = 0xFFFFFFFFu;
    controls_.noGroundFrictionGuard = false;
    contacts_.frontWheelImpactState = CSceneVehicleCarImpactState_None;
    contacts_.rearWheelImpactState = CSceneVehicleCarImpactState_None;
    contacts_.bodyImpactState = CSceneVehicleCarImpactState_None;
    contacts_.peakFrontWheelImpactState = CSceneVehicleCarImpactState_None;
    contacts_.peakRearWheelImpactState = CSceneVehicleCarImpactState_None;
    contacts_.peakBodyImpactState = CSceneVehicleCarImpactState_None;
    contacts_.lastWheelContactMaterial = EPlugSurfaceMaterialId_Concrete;
    contacts_.lastBodyContactMaterial = EPlugSurfaceMaterialId_Concrete;
    contacts_.peakWheelImpactMaterial = EPlugSurfaceMaterialId_Concrete;
    contacts_.peakBodyImpactMaterial = EPlugSurfaceMaterialId_Concrete;
    contacts_.frontWheelImpactBucket = 0.0f;
    contacts_.rearWheelImpactBucket = 0.0f;
    contacts_.bodyImpactBucket = 0.0f;
    lastComputeForcesTick_ = 0;

    forceAccumulators_.force = GmVec3::Zero();
    forceAccumulators_.impulse = GmVec3::Zero();
    contacts_.bodyContactPointSum = GmVec3::Zero();
    contacts_.bodyContactNormalSum = GmVec3::Zero();
    contacts_.bodyContactCount = 0;
    contacts_.wheelContactCount = 0;
    feedback_.surfaceAccumulator = 0.0f;

    for (SSimulationWheel& wheel : wheels_) {
        WheelReset(wheel);
    }

    engine_.Reset();

    for (SDynaPart& part : dynaParts_) {
        part.Reset();
    }

    const CHmsItem* item = HmsItem();
    CPlugSolid* solid = item != nullptr ? item->Solid() : nullptr;
    const CSceneVehicleCarTuning* tuning = ActiveTuning();
    if (solid != nullptr && tuning != nullptr) {
        CPlugPhysicalParameters& parameters = solid->Physical().Parameters();
        parameters.vehicleContactFeedbackScale = tuning->bodyAirResponse.groundedSolidFeedback1;
        parameters.linearFluidFriction = 0.0f;
    }
}

// Without a tuning the rest absorb is the tuning default, 0.
void CSceneVehicleCar::WheelReset(SSimulationWheel& wheel)
{
    const CSceneVehicleCarTuning* tuning = ActiveTuning();
    SSimulationWheel::SRealTimeState& state = wheel.realTimeState;
    state.maxReplacementY = 0.0f;
    state.damperVelocity = 0.0f;
    state.damperAbsorb = tuning != nullptr ? tuning->suspension.wheelRestDamperAbsorb : 0.0f;
    wheel.surfaceHandler.ResetCurrentPose();
    wheel.surfaceHandler.OffsetCurrentY(-state.damperAbsorb);
    wheel.surfaceHandler.UpdateSurface();
    state.wheelAngularSpeed = 0.0f;
    state.wheelSpinAngle = 0.0f;
    state.contactPresent = false;
    state.contactFrame.SetIdentity();
    state.accumulatedContactNormal = GmVec3::Zero();
    state.currentVisualSteerAngle = 0.0f;
    state.targetVisualSteerAngle = 0.0f;
    state.slipping = false;
    state.contactNormalSampleCount = 0;
    state.rejectedNormalContact = false;
    state.rejectedNormalContactPoint = GmVec3::Zero();
    wheel.previousPhysicsState.Reset();
    wheel.currentPhysicsState.Reset();
    wheel.previousAsyncState.Reset();
    wheel.asyncState.Reset();
}
