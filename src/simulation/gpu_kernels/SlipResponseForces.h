/*
 * Runs the car's own slip-response force steps on a candidate's GPU records by giving them two
 * adapters. One adapter exposes the vehicle and body records by reference, answers questions about
 * the wheels and passes suspension, central forces and torques on to the kernel's force helpers.
 * The other answers each curve lookup from the session's tuning and key table.
 * ComputeSlipResponseForces builds both for a single call, so results land directly in the
 * caller's car, body and slip flag, and only the surface feedback is returned.
 */
#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmVec3.h"
#include "engine/game/vehicle_definition/VehicleWheelAxle.h"
#include "engine/vehicle/car/CSceneVehicleCarHandling.h"
#include "engine/vehicle/car/CarSlipResponseForces.h"
#include "simulation/gpu_kernels/TuningCurves.h"
#include "simulation/gpu_kernels/VehicleForceApplication.h"
#include "simulation/gpu_kernels/VehicleGround.h"
#include "simulation/gpu_kernels/VehicleWheels.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"
#include "simulation/gpu_layouts/CudaVehicleStateRecords.h"

// The slip-response handling's forces over the candidate's vehicle and body:
// the car's own steps on the candidate's records.
namespace vantorel::simulation::gpu_kernels {

using VehicleForceRequest = scene_vehicle_car::LegacyForceRequest;

// What the kernels read of the session for the car's forces.
struct VehicleForceFacts {
    // Must be set before any force is computed: the candidate's constructor and the entry point
    // dereference it without a null check.
    const CudaVehicleTuning* tuning = nullptr;
    const CudaTuningCurveKey* curveKeys = nullptr;
    VehicleMaterialTables materials;
};

// The suspension's force at the wheel's force point, for a touching wheel.
VANTOREL_HOST_DEVICE inline void ApplySuspensionForce(CudaVehicleState& car, CudaDynamicBodyState& body,
                                                      const CudaWheelState& wheel, const CudaVehicleTuning& tuning)
{
    // SuspensionForce fills this in and its result decides whether anything is applied; only the Y
    // component of the applied vector is ever nonzero.
    float force = 0.0f;
    if (SuspensionForce(wheel, tuning, force)) {
        AddVehicleForce(car, body, {0.0f, force, 0.0f}, wheel.forceApplicationPoint);
    }
}

// The candidate as the car's handling steps see it.
struct SlipResponseCandidate {
    // References into the caller's records, not copies: what a step writes through controls,
    // engine or slipMemory changes the car at once, and the records must outlive this object. The
    // turbo is read-only here.
    CudaVehicleState& state;
    CudaDynamicBodyState& body;
    const VehicleForceFacts& facts;
    scene_vehicle_car::SControls& controls;
    scene_vehicle_car::SEngine& engine;
    const scene_vehicle_car::STurbo& turbo;
    scene_vehicle_car::SSlipMemoryState& slipMemory;
    // These three are copied at construction, so a later change to their sources is not seen. The
    // first two come from the car's state, while reverseSpeedNorm comes from the session's tuning.
    float reverseGearSpeedThreshold;
    float wheelLongitudinalSpan;
    float reverseSpeedNorm;

    VANTOREL_HOST_DEVICE SlipResponseCandidate(CudaVehicleState& car, CudaDynamicBodyState& carBody,
                                               const VehicleForceFacts& sessionFacts)
        : state(car),
          body(carBody),
          facts(sessionFacts),
          controls(car.controls),
          engine(car.engine),
          turbo(car.turbo),
          slipMemory(car.slipMemory),
          reverseGearSpeedThreshold(car.reverseGearSpeedThreshold),
          wheelLongitudinalSpan(car.gearedDrive.wheelLongitudinalSpan),
          reverseSpeedNorm(sessionFacts.tuning->gearedDrive.reverseSpeedNorm)
    {
    }

    VANTOREL_HOST_DEVICE u32 WheelCount() const { return state.wheels.count; }
    // The index is not checked, here or in the other wheel methods: w must be below WheelCount().
    VANTOREL_HOST_DEVICE CudaSimulationWheel::SRealTimeState& WheelState(u32 w) { return state.wheels.values[w].realTime; }
    VANTOREL_HOST_DEVICE bool IsFrontWheel(u32 w) const
    {
        return state.wheels.values[w].axle == static_cast<u32>(VehicleWheelAxle::Front);
    }
    VANTOREL_HOST_DEVICE VehicleMaterialValues WheelMaterial(u32 w) const
    {
        // Looked up anew on each call, so it follows the wheel's current contact material.
        return MaterialValuesFor(facts.materials, state.wheels.values[w].realTime.contactMaterial);
    }
    VANTOREL_HOST_DEVICE void ApplySuspension(u32 w)
    {
        ApplySuspensionForce(state, body, state.wheels.values[w], *facts.tuning);
    }
    VANTOREL_HOST_DEVICE void AddCentralForce(const GmVec3& force) { AddVehicleCentralForce(state, body, force); }
    VANTOREL_HOST_DEVICE void AddTorque(const GmVec3& torque) { AddVehicleTorque(body, torque); }
};

// The tuning's curves from the session's key table.
struct SlipResponseCurves {
    const CudaVehicleTuning& tuning;
    const CudaTuningCurveKey* keys;

    VANTOREL_HOST_DEVICE float Speed(CudaTuningCurveId id, float speed) const
    {
        return SpeedCurveValue(CurveOf(tuning, keys, id), speed);
    }
    VANTOREL_HOST_DEVICE float MaxSideFriction(float speed) const
    {
        return Speed(CudaTuningCurveId::MaxSideFrictionFromSpeed, speed);
    }
    VANTOREL_HOST_DEVICE float RolloverLateral(float speed) const
    {
        return Speed(CudaTuningCurveId::RolloverLateralFromSpeed, speed);
    }
    VANTOREL_HOST_DEVICE float RolloverLateralCoefficient(float angle) const
    {
        // The input is an angle, so this reads CurveValue directly instead of going through Speed,
        // which evaluates its curve as one over speed.
        return CurveValue(CurveOf(tuning, keys, CudaTuningCurveId::RolloverLateralCoefficientFromAngle), angle);
    }
    VANTOREL_HOST_DEVICE float SteerDriveTorque(float speed) const
    {
        return Speed(CudaTuningCurveId::SteeringDriveTorqueFromSpeed, speed);
    }
    VANTOREL_HOST_DEVICE float Accel(float speed) const
    {
        return Speed(CudaTuningCurveId::SlipResponseAccelFromSpeed, speed);
    }
    VANTOREL_HOST_DEVICE float SlippingAccel(float speed) const
    {
        // The scale multiplies the curve's value, not the speed: a scale of 0.5 and a curve value
        // of 10 give 5.
        return tuning.slipResponse.slippingAccelScale
               * Speed(CudaTuningCurveId::SlipResponseSlippingAccelFromSpeed, speed);
    }
    VANTOREL_HOST_DEVICE float SteerSlowDown(float speed) const
    {
        // Returned as the curve gives it, without tuning.steering.slowDownScale, unlike
        // SlippingAccel, whose scale is already included.
        return Speed(CudaTuningCurveId::SteerSlowDownFromSpeed, speed);
    }
};

// The slip-response handling's forces of one force computation; waterActive
// says whether the water carries the car this step (its own forces applied
// by the caller). Returns the surface feedback of the brake.
VANTOREL_SHARED_DEVICE_BODY VANTOREL_HOST_DEVICE inline float ComputeSlipResponseForces(
    CudaVehicleState& car, CudaDynamicBodyState& body, const VehicleForceFacts& facts,
    const VehicleForceRequest& request, u32 tick, bool waterActive, int& slipFlag)
{
    SlipResponseCandidate candidate(car, body, facts);
    // Starts at zero, so that is the feedback returned when the steps leave it untouched.
    float surfaceFeedback = 0.0f;
    // The qualified name selects the car's shared steps rather than this function of the same
    // name. The curves object is a temporary that lives until the call ends.
    scene_vehicle_car::ComputeSlipResponseForces(candidate, *facts.tuning, SlipResponseCurves{*facts.tuning, facts.curveKeys},
                                                 request, tick, waterActive, slipFlag, surfaceFeedback);
    return surfaceFeedback;
}

}  // namespace vantorel::simulation::gpu_kernels
