/*
 * Gives the slip response candidate the method names that the older handling rules call. Each
 * method forwards to a base method or a shared rule in scene_vehicle_car, adding the controls,
 * engine, turbo or tuning values that rule needs. No state is added and the base constructors are
 * inherited, so a derived body is built just like the base.
 */
#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmVec3.h"
#include "engine/vehicle/car/CarHandlingRules.h"
#include "simulation/gpu_kernels/SlipResponseForces.h"
#include "simulation/gpu_layouts/CudaVehicleStateRecords.h"

// The candidate as the older handling models (standard, lateral, radius
// steering) see it: the rules they share, over the candidate's records.
namespace vantorel::simulation::gpu_kernels {

struct LegacyHandlingCandidate : SlipResponseCandidate {
    using SlipResponseCandidate::SlipResponseCandidate;

    VANTOREL_HOST_DEVICE void AddSuspensionForce(u32 w) { ApplySuspension(w); }
    // Not const, unlike the queries below, so a const candidate can be asked for its forces but
    // cannot select a gear.
    VANTOREL_HOST_DEVICE void SelectReverseGear(const GmVec3& linearSpeed)
    {
        scene_vehicle_car::SelectReverseGear(controls, engine, reverseGearSpeedThreshold, linearSpeed);
    }
    VANTOREL_HOST_DEVICE float ActiveTurboScale() const { return scene_vehicle_car::ActiveTurboScale(turbo); }
    VANTOREL_HOST_DEVICE float FreeWheelingDrive(float accel) const
    {
        return scene_vehicle_car::FreeWheelingDrive(turbo, accel);
    }
    // The slip flag comes in by value, so this query cannot change the caller's flag.
    VANTOREL_HOST_DEVICE scene_vehicle_car::OpposingLongitudinalResult OpposingForce(
        const VehicleMaterialValues& material, float forwardSpeed, int slipFlag) const
    {
        return scene_vehicle_car::OpposingLongitudinalForce(controls, *facts.tuning, material, forwardSpeed, slipFlag);
    }
    VANTOREL_HOST_DEVICE float LimitLongitudinalForce(const VehicleMaterialValues& material, float forwardSpeed,
                                                      float drive, float opposing) const
    {
        return scene_vehicle_car::LimitLongitudinalForce(*facts.tuning, reverseSpeedNorm, material, forwardSpeed,
                                                         drive, opposing);
    }
};

}  // namespace vantorel::simulation::gpu_kernels
