#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/math/GmVec3.h"
#include "engine/solid/CPlugPhysicalParameters.h"
#include "engine/vehicle/car/CSceneVehicleCarEnums.h"
#include "engine/vehicle/car/CSceneVehicleCarRecords.h"
#include "engine/vehicle/car/CSceneVehicleCarWheel.h"

// The parts of the car's reset (at the race start and on every respawn)
// that work on the car's own records, for the car and the GPU candidates
// alike. What a reset leaves alone (the limits, the integration switches,
// the feedback springs, the turbo's roulette and timing, the geared drive's
// burnout geometry, the engine's input limits) each step leaves as it is.
namespace scene_vehicle_car {

VANTOREL_HOST_DEVICE inline void ResetControlInputs(SControls& controls, SContacts& contacts)
{
    controls.lowSpeedGateA = 0.0f;
    controls.lowSpeedGateB = 0.0f;
    controls.steeringControl = 0.0f;
    controls.currentSteering = 0.0f;
    controls.specialContactResponseGate = 0.0f;
    contacts.specialContactImpulseCooldownUntil = 0;
    controls.forcedLowSpeedFriction = false;
}

VANTOREL_HOST_DEVICE inline void ResetTurbo(STurbo& turbo)
{
    turbo.progressRatio = 0.0f;
    turbo.type = ETurboType_Inactive;
    turbo.impulseScale = 0.0f;
}

VANTOREL_HOST_DEVICE inline void ResetAirControlMemory(SAirControl& airControl)
{
    airControl.refreshMemory = false;
    airControl.memoryTick = 0;
    airControl.memoryAngular = GmVec3::Zero();
}

VANTOREL_HOST_DEVICE inline void ResetRadiusSteering(SRadiusSteeringState& steering)
{
    steering.steerAngle = 0.0f;
    steering.phase = CSceneVehicleCarRadiusSteeringPhase_Idle;
    steering.previousSteerSign = 0.0f;
}

VANTOREL_HOST_DEVICE inline void ResetSlipMemory(SSlipMemoryState& memory)
{
    memory.steeringMemoryTick = 0xFFFFFFFFu;
    memory.active = false;
    memory.lastTick = 0xFFFFFFFFu;
    memory.startTick = 0xFFFFFFFFu;
}

VANTOREL_HOST_DEVICE inline void ResetGearedDrive(SGearedDriveState& drive)
{
    drive.wheelSpeedOverrideActive = false;
    drive.burnoutStartTick = 0xFFFFFFFFu;
    drive.burnoutExitStartTick = 0xFFFFFFFFu;
    drive.frameIso.SetIdentity();
    drive.burnoutContactNormal = GmVec3::Zero();
    drive.localSpeed = GmVec3::Zero();
    drive.burnoutPhase = CSceneVehicleCarBurnoutPhase_Inactive;
    drive.engineState = CSceneVehicleCarEngineControlState_Steady;
    drive.inputWindowExceeded = false;
    drive.wheelDriveSpeedInhibited = false;
}

// Impacts, their materials and buckets, and the contact counts and sums.
VANTOREL_HOST_DEVICE inline void ResetContacts(SContacts& contacts)
{
    contacts.bodyContactPresent = false;
    contacts.lateralSlowDownContactActive = false;
    contacts.lateralSlowDownLastTick = 0xFFFFFFFFu;
    contacts.frontWheelImpactState = CSceneVehicleCarImpactState_None;
    contacts.rearWheelImpactState = CSceneVehicleCarImpactState_None;
    contacts.bodyImpactState = CSceneVehicleCarImpactState_None;
    contacts.peakFrontWheelImpactState = CSceneVehicleCarImpactState_None;
    contacts.peakRearWheelImpactState = CSceneVehicleCarImpactState_None;
    contacts.peakBodyImpactState = CSceneVehicleCarImpactState_None;
    contacts.lastWheelContactMaterial = EPlugSurfaceMaterialId_Concrete;
    contacts.lastBodyContactMaterial = EPlugSurfaceMaterialId_Concrete;
    contacts.peakWheelImpactMaterial = EPlugSurfaceMaterialId_Concrete;
    contacts.peakBodyImpactMaterial = EPlugSurfaceMaterialId_Concrete;
    contacts.frontWheelImpactBucket = 0.0f;
    contacts.rearWheelImpactBucket = 0.0f;
    contacts.bodyImpactBucket = 0.0f;
    contacts.bodyContactPointSum = GmVec3::Zero();
    contacts.bodyContactNormalSum = GmVec3::Zero();
    contacts.bodyContactCount = 0;
    contacts.wheelContactCount = 0;
}

VANTOREL_HOST_DEVICE inline void ResetForceAccumulators(SForceAccumulators& accumulators)
{
    accumulators.force = GmVec3::Zero();
    accumulators.impulse = GmVec3::Zero();
}

// A wheel's presentation snapshot at rest; its contact material outlives
// the reset.
VANTOREL_HOST_DEVICE inline void ResetWheelSnapshot(SSimulationWheel::SState& snapshot)
{
    const EPlugSurfaceMaterialId kept = snapshot.contactMaterial;
    snapshot = SSimulationWheel::SState{};
    snapshot.contactMaterial = kept;
    snapshot.visualRotation.SetIdentity();
}

// The wheel's physics at rest with its damper at the rest absorb; the
// caller lowers the wheel's surface by that absorb.
VANTOREL_HOST_DEVICE inline void ResetWheelRealTimeState(SSimulationWheel::SRealTimeState& state,
                                                         float restDamperAbsorb)
{
    state.maxReplacementY = 0.0f;
    state.damperVelocity = 0.0f;
    state.damperAbsorb = restDamperAbsorb;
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
}

// The car's solid feels contacts as the grounded car does and no fluid.
// Either tuning record: the car's or a candidate's.
template <typename Tuning>
VANTOREL_HOST_DEVICE void ResetPhysicalParameters(CPlugPhysicalParameters& parameters, const Tuning& tuning)
{
    parameters.vehicleContactFeedbackScale = tuning.bodyAirResponse.groundedSolidFeedback1;
    parameters.linearFluidFriction = 0.0f;
}

}  // namespace scene_vehicle_car
