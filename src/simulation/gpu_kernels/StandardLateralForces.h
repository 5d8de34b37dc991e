#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmVec3.h"
#include "engine/vehicle/car/CarStandardLateralForces.h"
#include "simulation/gpu_kernels/SlipResponseDrive.h"
#include "simulation/gpu_kernels/SlipResponseForces.h"
#include "simulation/gpu_kernels/TuningCurves.h"
#include "simulation/gpu_kernels/VehicleForceApplication.h"
#include "simulation/gpu_layouts/CudaVehicleStateRecords.h"

// The standard and lateral handlings' forces over the candidate's vehicle
// and body: the engine's steps, with the rules the older models share.
namespace vantorel::simulation::gpu_kernels {

namespace standard_lateral_forces_detail {

struct Curves {
    const VehicleForceFacts& facts;

    VANTOREL_HOST_DEVICE float Accel(float z) const
    {
        return LinearSpeedCurveValue(Of(CudaTuningCurveId::SlipResponseAccelFromSpeed), z);
    }
    VANTOREL_HOST_DEVICE float MaxSideFriction(float z) const
    {
        return SpeedCurveValue(Of(CudaTuningCurveId::MaxSideFrictionFromSpeed), z);
    }
    VANTOREL_HOST_DEVICE float SteerSlowDown(float z) const
    {
        return LinearSpeedCurveValue(Of(CudaTuningCurveId::SteerSlowDownFromSpeed), z);
    }
    VANTOREL_HOST_DEVICE TuningCurveView Of(CudaTuningCurveId id) const
    {
        return CurveOf(*facts.tuning, facts.curveKeys, id);
    }
};

struct Car {
    CudaVehicleState& car;
    CudaDynamicBodyState& body;
    const VehicleForceFacts& facts;
    scene_vehicle_car::SControls& controls;
    const scene_vehicle_car::SEngine& engine;

    VANTOREL_HOST_DEVICE u32 WheelCount() const { return car.wheels.count; }
    VANTOREL_HOST_DEVICE void AddSuspensionForce(u32 w)
    {
        ApplySuspensionForce(car, body, car.wheels.values[w], *facts.tuning);
    }
    VANTOREL_HOST_DEVICE void ApplyWheelContactSideForce(u32 w, const VehicleForceRequest& request, int& slipFlag)
    {
        gpu_kernels::ApplyWheelContactSideForce(car, body, car.wheels.values[w], facts, request, slipFlag);
    }
    VANTOREL_HOST_DEVICE void SelectReverseGear(const GmVec3& linearSpeed)
    {
        gpu_kernels::SelectReverseGear(car, linearSpeed);
    }
    VANTOREL_HOST_DEVICE void ApplyWheelSteeringTorque(u32 w, const VehicleForceRequest& request)
    {
        gpu_kernels::ApplyWheelSteeringTorque(car, body, car.wheels.values[w], facts, request);
    }
    VANTOREL_HOST_DEVICE float ActiveTurboScale() const { return gpu_kernels::ActiveTurboScale(car); }
    VANTOREL_HOST_DEVICE float FreeWheelingDrive(float accel) const
    {
        return gpu_kernels::FreeWheelingDrive(car, accel);
    }
    VANTOREL_HOST_DEVICE gpu_kernels::OpposingForce OpposingForce(const VehicleMaterialValues& material, float z,
                                                                  int slipFlag) const
    {
        return OpposingLongitudinalForce(car, *facts.tuning, material, z, slipFlag);
    }
    VANTOREL_HOST_DEVICE void MarkAllWheelsSlipping()
    {
        for (u32 w = 0; w < car.wheels.count; ++w) {
            car.wheels.values[w].realTime.slipping = true;
        }
    }
    VANTOREL_HOST_DEVICE float LimitLongitudinalForce(const VehicleMaterialValues& material, float z, float drive,
                                                      float opposing) const
    {
        return gpu_kernels::LimitLongitudinalForce(*facts.tuning, material, z, drive, opposing);
    }
    VANTOREL_HOST_DEVICE void AddCentralForce(const GmVec3& force) { AddVehicleCentralForce(car, body, force); }
    VANTOREL_HOST_DEVICE void AddTorque(const GmVec3& torque) { AddVehicleTorque(body, torque); }
};

}  // namespace standard_lateral_forces_detail

// Returns the surface feedback of the lateral car's brake, 0 otherwise.
VANTOREL_HOST_DEVICE inline float ComputeStandardLateralForces(CudaVehicleState& car, CudaDynamicBodyState& body,
                                                               const VehicleForceFacts& facts,
                                                               const VehicleForceRequest& request, int& slipFlag)
{
    namespace d = standard_lateral_forces_detail;
    d::Car adapter{car, body, facts, car.controls, car.engine};
    float surfaceFeedback = 0.0f;
    scene_vehicle_car::ComputeStandardLateralForces(adapter, *facts.tuning, d::Curves{facts}, request, slipFlag,
                                                    surfaceFeedback);
    return surfaceFeedback;
}

}  // namespace vantorel::simulation::gpu_kernels
