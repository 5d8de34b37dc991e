#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmVec3.h"
#include "engine/vehicle/car/CarStandardLateralForces.h"
#include "simulation/gpu_kernels/LegacyHandlingCandidate.h"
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

// The candidate as the standard and lateral composition sees it: the
// shared older-model rules, and the side force and steering torque with the
// tuning's curves.
struct Car : LegacyHandlingCandidate {
    SlipResponseCurves ruleCurves;

    VANTOREL_HOST_DEVICE Car(CudaVehicleState& car, CudaDynamicBodyState& carBody, const VehicleForceFacts& forceFacts)
        : LegacyHandlingCandidate(car, carBody, forceFacts), ruleCurves{*forceFacts.tuning, forceFacts.curveKeys}
    {
    }

    VANTOREL_HOST_DEVICE SlipResponseCandidate& Candidate() { return *this; }
    VANTOREL_HOST_DEVICE void ApplyWheelContactSideForce(u32 w, const VehicleForceRequest& request, int& slipFlag)
    {
        scene_vehicle_car::ApplyWheelContactSideForce(Candidate(), w, *facts.tuning, ruleCurves, request, slipFlag);
    }
    VANTOREL_HOST_DEVICE void ApplyWheelSteeringTorque(u32 w, const VehicleForceRequest& request)
    {
        static_cast<void>(
            scene_vehicle_car::ApplyWheelSteeringTorque(Candidate(), w, *facts.tuning, ruleCurves, request));
    }
    VANTOREL_HOST_DEVICE void MarkAllWheelsSlipping()
    {
        for (u32 w = 0; w < WheelCount(); ++w) {
            WheelState(w).slipping = true;
        }
    }
};

}  // namespace standard_lateral_forces_detail

// Returns the surface feedback of the lateral car's brake, 0 otherwise.
VANTOREL_HOST_DEVICE inline float ComputeStandardLateralForces(CudaVehicleState& car, CudaDynamicBodyState& body,
                                                               const VehicleForceFacts& facts,
                                                               const VehicleForceRequest& request, int& slipFlag)
{
    namespace d = standard_lateral_forces_detail;
    d::Car adapter(car, body, facts);
    float surfaceFeedback = 0.0f;
    scene_vehicle_car::ComputeStandardLateralForces(adapter, *facts.tuning, d::Curves{facts}, request, slipFlag,
                                                    surfaceFeedback);
    return surfaceFeedback;
}

}  // namespace vantorel::simulation::gpu_kernels
