/*
 * Runs the engine's radius steering rule on one candidate's records. ComputeRadiusSteeringForces
 * builds a Body over the car, body and facts, pairs it with a Curves view of the tuning, and lets
 * the rule work through both. Unlike the geared drive, it takes neither a tick nor a water zone.
 */
#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/vehicle/car/CarRadiusSteering.h"
#include "simulation/gpu_kernels/LegacyHandlingCandidate.h"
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
        // Read with LinearSpeedCurveValue, while the two lookups above use SpeedCurveValue. The
        // geared drive reads this same curve id with SpeedCurveValue, so the two Accel methods are
        // not interchangeable.
        return LinearSpeedCurveValue(CurveOf(tuning, keys, CudaTuningCurveId::SlipResponseAccelFromSpeed), speed);
    }
};

struct Body : LegacyHandlingCandidate {
    using LegacyHandlingCandidate::LegacyHandlingCandidate;

    VANTOREL_HOST_DEVICE CudaSimulationWheel::SRealTimeState& Wheel(u32 w) { return WheelState(w); }
    VANTOREL_HOST_DEVICE void AddLongitudinalPitchTorque(float longitudinal)
    {
        // Passes the candidate itself, so the rule can apply its torque through the methods
        // inherited here.
        scene_vehicle_car::ApplyLongitudinalPitchTorque(*this, *facts.tuning, longitudinal);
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
    // Built with parentheses through the inherited constructor, whereas the geared drive's Body is
    // a plain aggregate.
    d::Body target(car, body, facts);
    // Starts at zero, which is what the caller gets if the rule leaves it unwritten.
    float surfaceFeedback = 0.0f;
    scene_vehicle_car::ComputeRadiusSteeringForces(car, tuning.radiusSteering, d::Curves{tuning, facts.curveKeys},
                                                   target, request, slipFlag, surfaceFeedback);
    return surfaceFeedback;
}

}  // namespace vantorel::simulation::gpu_kernels
