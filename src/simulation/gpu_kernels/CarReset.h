#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmVec3.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"

// The car put back as a reset leaves it (at the race start and on every
// respawn), over the candidate's whole record: the presented frames and the
// wheels' presented snapshots travel with the passthrough. What a reset
// leaves alone (the limits, the integration switches, the feedback
// springs, the turbo's roulette and timing, the geared drive's burnout
// geometry, the engine's input limits) stays as it is.
namespace vantorel::simulation::gpu_kernels {

namespace car_reset_detail {

// A presented frame at rest: zeros, the identity pose, both event values 1.
VANTOREL_HOST_DEVICE inline void ResetFrame(CudaVehicleCarFrameState& frame)
{
    frame = CudaVehicleCarFrameState{};
    frame.corpusIso.SetIdentity();
}

// A physics frame carries the vehicle's current event values.
VANTOREL_HOST_DEVICE inline void TakeEventValues(CudaVehicleCarFrameState& frame, const CudaVehicleState& car)
{
    frame.vehicleEvent0Value = car.vehicleEvents[CSceneVehicle::EVehicleEvent_None].value;
    frame.waterSplashEventCounter = car.vehicleEvents[CSceneVehicle::EVehicleEvent_WaterSplash].value;
}

// A wheel snapshot at rest; its contact material outlives the reset.
VANTOREL_HOST_DEVICE inline void ResetWheelSnapshot(CudaSimulationWheel::SState& snapshot)
{
    const EPlugSurfaceMaterialId kept = snapshot.contactMaterial;
    snapshot = CudaSimulationWheel::SState{};
    snapshot.contactMaterial = kept;
    snapshot.visualRotation.SetIdentity();
}

// The wheel at rest with its damper at the tuning's rest absorb, its
// surface at the rest pose lowered by it. The surface's tree moves with it,
// which marks no update of the wheel's surface.
VANTOREL_HOST_DEVICE inline void ResetWheel(CudaWheelState& wheel, CudaWheelPassthroughState& passthrough,
                                            const CudaVehicleTuning& tuning)
{
    CudaSimulationWheel::SRealTimeState& state = wheel.realTime;
    state.maxReplacementY = 0.0f;
    state.damperVelocity = 0.0f;
    state.damperAbsorb = tuning.suspension.wheelRestDamperAbsorb;
    wheel.currentPose = wheel.restPose;
    wheel.currentPose.translation.y = wheel.currentPose.translation.y + -state.damperAbsorb;
    state.wheelAngularSpeed = 0.0f;
    state.wheelSpinAngle = 0.0f;
    state.contactPresent = false;
    state.contactFrame.SetIdentity();
    state.accumulatedContactNormal = GmVec3{};
    state.currentVisualSteerAngle = 0.0f;
    state.targetVisualSteerAngle = 0.0f;
    state.slipping = false;
    state.contactNormalSampleCount = 0;
    state.rejectedNormalContact = false;
    state.rejectedNormalContactPoint = GmVec3{};
    ResetWheelSnapshot(wheel.previousPhysics);
    ResetWheelSnapshot(wheel.currentPhysics);
    ResetWheelSnapshot(passthrough.previousAsync);
    ResetWheelSnapshot(passthrough.currentAsync);
}

VANTOREL_HOST_DEVICE inline void ResetContacts(scene_vehicle_car::SContacts& contacts)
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
    contacts.bodyContactPointSum = GmVec3{};
    contacts.bodyContactNormalSum = GmVec3{};
    contacts.bodyContactCount = 0;
    contacts.wheelContactCount = 0;
}

VANTOREL_HOST_DEVICE inline void ResetGearedDrive(scene_vehicle_car::SGearedDriveState& drive)
{
    drive.wheelSpeedOverrideActive = false;
    drive.burnoutStartTick = 0xFFFFFFFFu;
    drive.burnoutExitStartTick = 0xFFFFFFFFu;
    drive.frameIso.SetIdentity();
    drive.burnoutContactNormal = GmVec3{};
    drive.localSpeed = GmVec3{};
    drive.burnoutPhase = CSceneVehicleCarBurnoutPhase_Inactive;
    drive.engineState = CSceneVehicleCarEngineControlState_Steady;
    drive.inputWindowExceeded = false;
    drive.wheelDriveSpeedInhibited = false;
}

// Keeps the input maximum and the two low-speed feedback scales.
VANTOREL_HOST_DEVICE inline void ResetEngine(scene_vehicle_car::SEngine& engine)
{
    engine.useLowSpeedGateB = false;
    engine.engineInputMemory = 0.0f;
    engine.gearIndex = 1;
    engine.targetTransmissionInput = 0.0f;
    engine.lowSpeedFeedbackForce = 0.0f;
    engine.shiftCooldown = 0.0f;
    engine.slipRpmScale = 1.0f;
}

}  // namespace car_reset_detail

// The car's reset, in the reference's order.
VANTOREL_HOST_DEVICE inline void ResetCandidateCar(CudaCandidateState& state, const CudaVehicleTuning& tuning)
{
    namespace d = car_reset_detail;
    CudaVehicleState& car = state.vehicle;
    CudaVehiclePassthroughState& passthrough = state.vehiclePassthrough;
    car.controls.lowSpeedGateA = 0.0f;
    car.controls.lowSpeedGateB = 0.0f;
    car.controls.steeringControl = 0.0f;
    car.controls.currentSteering = 0.0f;
    car.controls.specialContactResponseGate = 0.0f;
    car.contacts.specialContactImpulseCooldownUntil = 0;
    car.controls.forcedLowSpeedFriction = false;
    car.water.splashPending = false;

    d::ResetFrame(passthrough.asyncCurrent);
    d::ResetFrame(passthrough.asyncPrevious);
    d::ResetFrame(car.frameHistory.physicsPrevious);
    d::ResetFrame(car.frameHistory.physicsCurrent);
    d::TakeEventValues(car.frameHistory.physicsCurrent, car);
    d::TakeEventValues(car.frameHistory.physicsPrevious, car);

    car.turbo.progressRatio = 0.0f;
    car.turbo.type = scene_vehicle_car::ETurboType_Inactive;
    car.turbo.impulseScale = 0.0f;

    car.airControl.refreshMemory = false;
    car.airControl.memoryTick = 0;
    car.airControl.memoryAngular = GmVec3{};

    car.radiusSteering.steerAngle = 0.0f;
    car.radiusSteering.phase = CSceneVehicleCarRadiusSteeringPhase_Idle;
    car.radiusSteering.previousSteerSign = 0.0f;

    car.slipMemory.steeringMemoryTick = 0xFFFFFFFFu;
    car.slipMemory.active = false;
    car.slipMemory.lastTick = 0xFFFFFFFFu;
    car.slipMemory.startTick = 0xFFFFFFFFu;
    d::ResetGearedDrive(car.gearedDrive);

    d::ResetContacts(car.contacts);
    car.controls.noGroundFrictionGuard = false;
    car.lastComputeForcesTick = 0;
    car.forceAccumulators.force = GmVec3{};
    car.forceAccumulators.impulse = GmVec3{};
    car.feedback.surfaceAccumulator = 0.0f;

    for (u32 w = 0; w < car.wheels.count && w < CudaWheelCapacity; ++w) {
        d::ResetWheel(car.wheels.values[w], passthrough.wheels[w], tuning);
    }
    d::ResetEngine(car.engine);
    for (GmSpring<float>& spring : car.dynaPartSprings) {
        spring.ClearVals();
    }

    CPlugPhysicalParameters& physical = state.body.physicalParameters;
    physical.vehicleContactFeedbackScale = tuning.bodyAirResponse.groundedSolidFeedback1;
    physical.linearFluidFriction = 0.0f;
}

}  // namespace vantorel::simulation::gpu_kernels
