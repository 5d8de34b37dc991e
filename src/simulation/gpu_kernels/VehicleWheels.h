#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/vehicle/car/CarReferenceArithmetic.h"
#include "engine/vehicle/car/CarSteering.h"
#include "engine/vehicle/car/CarSuspension.h"
#include "engine/vehicle/car/CarWheelIntegration.h"
#include "engine/vehicle/car/CarWheelSpin.h"
#include "simulation/gpu_kernels/TuningCurves.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"
#include "simulation/gpu_layouts/CudaVehicleStateRecords.h"

// The car's wheels over a tick, over the candidate's wheel records: the
// suspension's travel and force, the wheel's spin from the car's speed and
// pedals, its spin angle and visual steering, in the reference's order of
// operations.
namespace vantorel::simulation::gpu_kernels {

namespace vehicle_wheels_detail {

VANTOREL_HOST_DEVICE inline bool IsFront(const CudaWheelState& wheel)
{
    return wheel.axle == static_cast<u32>(VehicleWheelAxle::Front);
}

}  // namespace vehicle_wheels_detail

// The suspension over dt, the wheel's surface placed by the new absorb.
VANTOREL_HOST_DEVICE inline void IntegrateSuspension(CudaWheelState& wheel, const CudaVehicleTuning& tuning, float dt)
{
    scene_vehicle_car::IntegrateSuspension(wheel.realTime, tuning.wheelForceMode, tuning.suspension, dt,
                                           [&wheel](float absorb) {
                                               wheel.currentPose = wheel.restPose;
                                               wheel.currentPose.translation.y =
                                                   wheel.currentPose.translation.y + -absorb;
                                           });
    // The wheel's collision shape follows its surface from now on.
    wheel.surfaceMovedByUpdate = 1;
}

// The suspension's vertical force on the car; false when the wheel has no
// contact or the mode has no spring force.
VANTOREL_HOST_DEVICE inline bool SuspensionForce(const CudaWheelState& wheel, const CudaVehicleTuning& tuning,
                                                 float& force)
{
    return scene_vehicle_car::SuspensionForce(wheel.realTime, tuning.wheelForceMode, tuning.suspension, force);
}

// The wheel's angular speed, as the car's own step.
VANTOREL_HOST_DEVICE inline void UpdateWheelSpinSpeed(CudaWheelState& wheel, const scene_vehicle_car::SControls& controls,
                                                      const scene_vehicle_car::SGearedDriveState& geared,
                                                      const CudaVehicleTuning& tuning, float forward, float dt)
{
    scene_vehicle_car::UpdateWheelSpinSpeed<scene_vehicle_car::ReferenceArithmetic>(
        wheel.realTime, wheel.rollingRadius, controls, geared,
        [&] { return tuning.gearedDrive.burnout.wheelAngularSpeedOverride; }, forward, dt);
}

// One wheel's visual update of the car's integration: its visual rotation
// and steer target, its spin speed, then its real-time state over dt.
// denominator is the visual steer's speed term.
VANTOREL_HOST_DEVICE inline void UpdateWheelVisualState(CudaWheelState& wheel, const scene_vehicle_car::SControls& controls,
                                                        const scene_vehicle_car::SGearedDriveState& geared,
                                                        const CudaVehicleTuning& tuning, const CudaTuningCurveKey* keys,
                                                        float forward, float dt, float denominator)
{
    CudaSimulationWheel::SRealTimeState& state = wheel.realTime;
    const TuningCurveView curve = CurveOf(tuning, keys, CudaTuningCurveId::WheelVisualSteerAngleFromSpeed);
    scene_vehicle_car::AimWheelVisual(state, wheel.restPose.rotation, vehicle_wheels_detail::IsFront(wheel),
                                      controls.currentSteering, forward, denominator,
                                      [&curve] { return curve.keyCount != 0; },
                                      [&curve](float speedKilometersPerHour) {
                                          u32 key = 0;
                                          return CurveValueOrArgument(curve, speedKilometersPerHour, key);
                                      });
    UpdateWheelSpinSpeed(wheel, controls, geared, tuning, forward, dt);
    scene_vehicle_car::IntegrateWheelRealTimeState(state, dt);
}

// The steering after the tuning's slew limit over dt.
VANTOREL_HOST_DEVICE inline void UpdateCurrentSteering(scene_vehicle_car::SControls& controls,
                                                       const CudaVehicleTuning& tuning, float dt)
{
    scene_vehicle_car::UpdateCurrentSteering(controls, tuning.steering.slewRate, dt);
}

}  // namespace vantorel::simulation::gpu_kernels
