#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmVec3.h"
#include "engine/vehicle/car/CarResetSteps.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"

// The car put back as a reset leaves it (at the race start and on every
// respawn), over the candidate's whole record: the steps over the car's own
// records are the car's (CarResetSteps.h); the presented frames and the
// wheels, which the candidate keeps in its own records, are reset here, and
// the wheels' presented snapshots travel with the passthrough.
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

// The wheel at rest with its damper at the tuning's rest absorb, its
// surface at the rest pose lowered by it. The surface's tree moves with it,
// which marks no update of the wheel's surface.
VANTOREL_HOST_DEVICE inline void ResetWheel(CudaWheelState& wheel, CudaWheelPassthroughState& passthrough,
                                            const CudaVehicleTuning& tuning)
{
    CudaSimulationWheel::SRealTimeState& state = wheel.realTime;
    scene_vehicle_car::ResetWheelRealTimeState(state, tuning.suspension.wheelRestDamperAbsorb);
    wheel.currentPose = wheel.restPose;
    wheel.currentPose.translation.y = wheel.currentPose.translation.y + -state.damperAbsorb;
    scene_vehicle_car::ResetWheelSnapshot(wheel.previousPhysics);
    scene_vehicle_car::ResetWheelSnapshot(wheel.currentPhysics);
    scene_vehicle_car::ResetWheelSnapshot(passthrough.previousAsync);
    scene_vehicle_car::ResetWheelSnapshot(passthrough.currentAsync);
}

}  // namespace car_reset_detail

// The car's reset, in the reference's order.
VANTOREL_HOST_DEVICE inline void ResetCandidateCar(CudaCandidateState& state, const CudaVehicleTuning& tuning)
{
    namespace d = car_reset_detail;
    namespace c = scene_vehicle_car;
    CudaVehicleState& car = state.vehicle;
    CudaVehiclePassthroughState& passthrough = state.vehiclePassthrough;
    c::ResetControlInputs(car.controls, car.contacts);
    car.water.splashPending = false;

    d::ResetFrame(passthrough.asyncCurrent);
    d::ResetFrame(passthrough.asyncPrevious);
    d::ResetFrame(car.frameHistory.physicsPrevious);
    d::ResetFrame(car.frameHistory.physicsCurrent);
    d::TakeEventValues(car.frameHistory.physicsCurrent, car);
    d::TakeEventValues(car.frameHistory.physicsPrevious, car);

    c::ResetTurbo(car.turbo);
    c::ResetAirControlMemory(car.airControl);
    c::ResetRadiusSteering(car.radiusSteering);
    c::ResetSlipMemory(car.slipMemory);
    c::ResetGearedDrive(car.gearedDrive);
    c::ResetContacts(car.contacts);
    car.controls.noGroundFrictionGuard = false;
    car.lastComputeForcesTick = 0;
    c::ResetForceAccumulators(car.forceAccumulators);
    car.feedback.surfaceAccumulator = 0.0f;

    for (u32 w = 0; w < car.wheels.count && w < CudaWheelCapacity; ++w) {
        d::ResetWheel(car.wheels.values[w], passthrough.wheels[w], tuning);
    }
    car.engine.Reset();
    for (GmSpring<float>& spring : car.dynaPartSprings) {
        spring.ClearVals();
    }
    c::ResetPhysicalParameters(state.body.physicalParameters, tuning);
}

}  // namespace vantorel::simulation::gpu_kernels
