#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmVec3.h"
#include "engine/vehicle/car/CarStandardLateralForces.h"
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
// rules the older models share, over the candidate's records.
struct Car {
    SlipResponseCandidate candidate;
    SlipResponseCurves ruleCurves;
    scene_vehicle_car::SControls& controls;
    const scene_vehicle_car::SEngine& engine;

    VANTOREL_HOST_DEVICE Car(CudaVehicleState& car, CudaDynamicBodyState& body, const VehicleForceFacts& facts)
        : candidate(car, body, facts),
          ruleCurves{*facts.tuning, facts.curveKeys},
          controls(car.controls),
          engine(car.engine)
    {
    }

    VANTOREL_HOST_DEVICE u32 WheelCount() const { return candidate.WheelCount(); }
    VANTOREL_HOST_DEVICE void AddSuspensionForce(u32 w) { candidate.ApplySuspension(w); }
    VANTOREL_HOST_DEVICE void ApplyWheelContactSideForce(u32 w, const VehicleForceRequest& request, int& slipFlag)
    {
        scene_vehicle_car::ApplyWheelContactSideForce(candidate, w, *candidate.facts.tuning, ruleCurves, request,
                                                      slipFlag);
    }
    VANTOREL_HOST_DEVICE void SelectReverseGear(const GmVec3& linearSpeed)
    {
        scene_vehicle_car::SelectReverseGear(candidate.controls, candidate.engine,
                                             candidate.reverseGearSpeedThreshold, linearSpeed);
    }
    VANTOREL_HOST_DEVICE void ApplyWheelSteeringTorque(u32 w, const VehicleForceRequest& request)
    {
        static_cast<void>(
            scene_vehicle_car::ApplyWheelSteeringTorque(candidate, w, *candidate.facts.tuning, ruleCurves, request));
    }
    VANTOREL_HOST_DEVICE float ActiveTurboScale() const { return scene_vehicle_car::ActiveTurboScale(candidate.turbo); }
    VANTOREL_HOST_DEVICE float FreeWheelingDrive(float accel) const
    {
        return scene_vehicle_car::FreeWheelingDrive(candidate.turbo, accel);
    }
    VANTOREL_HOST_DEVICE scene_vehicle_car::OpposingLongitudinalResult OpposingForce(
        const VehicleMaterialValues& material, float z, int slipFlag) const
    {
        return scene_vehicle_car::OpposingLongitudinalForce(candidate.controls, *candidate.facts.tuning, material, z,
                                                            slipFlag);
    }
    VANTOREL_HOST_DEVICE void MarkAllWheelsSlipping()
    {
        for (u32 w = 0; w < candidate.WheelCount(); ++w) {
            candidate.WheelState(w).slipping = true;
        }
    }
    VANTOREL_HOST_DEVICE float LimitLongitudinalForce(const VehicleMaterialValues& material, float z, float drive,
                                                      float opposing) const
    {
        return scene_vehicle_car::LimitLongitudinalForce(*candidate.facts.tuning, candidate.reverseSpeedNorm, material,
                                                         z, drive, opposing);
    }
    VANTOREL_HOST_DEVICE void AddCentralForce(const GmVec3& force) { candidate.AddCentralForce(force); }
    VANTOREL_HOST_DEVICE void AddTorque(const GmVec3& torque) { candidate.AddTorque(torque); }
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
