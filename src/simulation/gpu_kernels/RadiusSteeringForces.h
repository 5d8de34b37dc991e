#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/vehicle/car/CarRadiusSteering.h"
#include "simulation/gpu_kernels/SlipResponseForces.h"
#include "simulation/gpu_kernels/TuningCurves.h"
#include "simulation/gpu_kernels/VehicleForceApplication.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"
#include "simulation/gpu_layouts/CudaVehicleStateRecords.h"

// The radius-steering handling's forces over the candidate's vehicle and body.
namespace vantorel::simulation::gpu_kernels {

namespace radius_steering_forces_detail {

struct Curves {
    const CudaVehicleTuning& tuning;
    const CudaTuningCurveKey* keys;
    VANTOREL_HOST_DEVICE float SteerRadius(float speed) const
    {
        return SpeedCurveValue(CurveOf(tuning, keys, CudaTuningCurveId::RadiusSteeringRadiusFromSpeed), speed);
    }
    VANTOREL_HOST_DEVICE float MaxFriction(float speed) const
    {
        return SpeedCurveValue(CurveOf(tuning, keys, CudaTuningCurveId::RadiusSteeringMaxFrictionFromSpeed), speed);
    }
    VANTOREL_HOST_DEVICE float Accel(float speed) const
    {
        return LinearSpeedCurveValue(CurveOf(tuning, keys, CudaTuningCurveId::SlipResponseAccelFromSpeed), speed);
    }
};

struct Body {
    CudaVehicleState& car;
    CudaDynamicBodyState& body;
    const CudaVehicleTuning& tuning;
    VANTOREL_HOST_DEVICE void AddCentralForce(const GmVec3& force) { AddVehicleCentralForce(car, body, force); }
    VANTOREL_HOST_DEVICE void AddTorque(const GmVec3& torque) { AddVehicleTorque(body, torque); }
    VANTOREL_HOST_DEVICE u32 WheelCount() const { return car.wheels.count; }
    VANTOREL_HOST_DEVICE CudaSimulationWheel::SRealTimeState& Wheel(u32 w) { return car.wheels.values[w].realTime; }
    VANTOREL_HOST_DEVICE void AddSuspensionForce(u32 w) { ApplySuspensionForce(car, body, car.wheels.values[w], tuning); }
    VANTOREL_HOST_DEVICE void SelectReverseGear(const GmVec3& speed) 
    {
        scene_vehicle_car::SelectReverseGear(car.controls, car.engine, car.reverseGearSpeedThreshold, speed);
    }
    VANTOREL_HOST_DEVICE float ActiveTurboScale() const { return scene_vehicle_car::ActiveTurboScale(car.turbo); }
    VANTOREL_HOST_DEVICE float FreeWheelingDrive(float accel) const 
    {
        return scene_vehicle_car::FreeWheelingDrive(car.turbo, accel);
    }
    VANTOREL_HOST_DEVICE scene_vehicle_car::OpposingLongitudinalResult
    OpposingForce(const VehicleMaterialValues& material, float forwardSpeed, int slipFlag) const
    {
        return scene_vehicle_car::OpposingLongitudinalForce(car.controls, tuning, material, forwardSpeed, slipFlag);
    }
    VANTOREL_HOST_DEVICE float LimitLongitudinalForce(const VehicleMaterialValues& material, float forwardSpeed,
                                                      float drive, float opposing) const
    {
        return scene_vehicle_car::LimitLongitudinalForce(tuning, tuning.gearedDrive.reverseSpeedNorm, material,
                                                         forwardSpeed, drive, opposing);
    }
    VANTOREL_HOST_DEVICE void AddLongitudinalPitchTorque(float longitudinal)
    {
        scene_vehicle_car::ApplyLongitudinalPitchTorque(*this, tuning, longitudinal);
    }
};

}  // namespace radius_steering_forces_detail

// The surface feedback of the step is returned.
VANTOREL_SHARED_DEVICE_BODY VANTOREL_HOST_DEVICE inline float
ComputeRadiusSteeringForces(CudaVehicleState& car, CudaDynamicBodyState& body, const VehicleForceFacts& facts,
                            const VehicleForceRequest& request, int& slipFlag)
{
    namespace d = radius_steering_forces_detail;
    const CudaVehicleTuning& tuning = *facts.tuning;
    d::Body target{car, body, tuning};
    float surfaceFeedback = 0.0f;
    scene_vehicle_car::ComputeRadiusSteeringForces(car, tuning.radiusSteering, d::Curves{tuning, facts.curveKeys},
                                                   target, request, slipFlag, surfaceFeedback);
    return surfaceFeedback;
}

}  // namespace vantorel::simulation::gpu_kernels
