#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmMath.h"
#include "engine/vehicle/car/CarAirControl.h"
#include "simulation/gpu_kernels/TuningCurves.h"
#include "simulation/gpu_kernels/VehicleForceApplication.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"
#include "simulation/gpu_layouts/CudaVehicleStateRecords.h"

// Air control over the candidate's vehicle record and body.
namespace vantorel::simulation::gpu_kernels {

VANTOREL_HOST_DEVICE inline void SetVehicleAngularSpeed(CudaDynamicBodyState& body, const GmVec3& localSpeed)
{
    body.current.angularSpeed = GmMath::TransformDirection(body.current.rotation, localSpeed);
}

namespace vehicle_air_control_detail {

// The candidate's body as the shared step moves it.
struct AirControlBody {
    CudaDynamicBodyState& body;
    VANTOREL_HOST_DEVICE void SetAngularSpeed(const GmVec3& localSpeed) { SetVehicleAngularSpeed(body, localSpeed); }
    VANTOREL_HOST_DEVICE void AddTorque(const GmVec3& localTorque) { AddVehicleTorque(body, localTorque); }
};

struct AirControlZScale {
    TuningCurveView curve;
    VANTOREL_HOST_DEVICE float operator()(float spin) const
    {
        u32 key = 0;
        return CurveValueOrArgument(curve, spin, key);
    }
};

}  // namespace vehicle_air_control_detail

// angularSpeed is the body's in the car's frame at the start of the force
// computation; resetMemory says a touching wheel kills the side speed.
VANTOREL_SHARED_DEVICE_BODY VANTOREL_HOST_DEVICE inline void ComputeAirControl(CudaVehicleState& car, CudaDynamicBodyState& body,
                                                   const CudaVehicleTuning& tuning, const CudaTuningCurveKey* keys,
                                                   const GmVec3& angularSpeed, u32 tick, bool groundContact,
                                                   bool resetMemory)
{
    namespace d = vehicle_air_control_detail;
    d::AirControlBody target{body};
    const d::AirControlZScale zScale{CurveOf(tuning, keys, CudaTuningCurveId::AirControlZScale)};
    scene_vehicle_car::ComputeAirControl(car.airControl, car.controls, tuning.handlingModel, tuning.bodyAirResponse,
                                         zScale, target, angularSpeed, tick, groundContact, resetMemory);
}

}  // namespace vantorel::simulation::gpu_kernels
