#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmScalar.h"
#include "engine/vehicle/car/CSceneVehicleCarHandling.h"
#include "simulation/gpu_kernels/TuningCurves.h"
#include "simulation/gpu_kernels/VehicleConstants.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"
#include "simulation/gpu_layouts/CudaVehicleStateRecords.h"

// The longitudinal drive of the slip-response handling and the rules it
// shares with the older models: the braking force against the travel, the
// speed limits, the slip memory, and the drive blended from grip to slipping
// acceleration by how far the side forces overshoot the ground's limit.
// Scalars only: the caller applies the forces to the body.
namespace vantorel::simulation::gpu_kernels {

using VehicleMaterialValues = CSceneVehicleMaterial::SBlendableVals;

namespace slip_response_detail {

using namespace vehicle_constants;

VANTOREL_HOST_DEVICE inline float ClampZeroOne(float v)
{
    if (v <= 0.0f) {
        return 0.0f;
    }
    return v >= 1.0f ? 1.0f : v;
}

VANTOREL_HOST_DEVICE inline bool IsTurboActive(const CudaVehicleState& car)
{
    return car.turbo.type != scene_vehicle_car::ETurboType_Inactive;
}

}  // namespace slip_response_detail

// What the turbo adds to the drive, 0 without one.
VANTOREL_HOST_DEVICE inline float ActiveTurboScale(const CudaVehicleState& car)
{
    return slip_response_detail::IsTurboActive(car) ? car.turbo.impulseScale : 0.0f;
}

// What a free-wheeling car keeps of its drive: the turbo's share.
VANTOREL_HOST_DEVICE inline float FreeWheelingDrive(const CudaVehicleState& car, float accel)
{
    return slip_response_detail::IsTurboActive(car) ? accel * car.turbo.impulseScale : 0.0f;
}

struct OpposingForce {
    float force = 0.0f;
    bool slipped = false;
};

// The brake against forward travel, capped by the ground; rolling backwards
// only a free-wheeling car is braked, by the accelerator.
VANTOREL_HOST_DEVICE inline OpposingForce OpposingLongitudinalForce(const CudaVehicleState& car,
                                                                    const CudaVehicleTuning& tuning,
                                                                    const VehicleMaterialValues& material, float z,
                                                                    int slipFlag)
{
    const CudaVehicleGearedDriveTuning& geared = tuning.gearedDrive;
    const float cap = material.z * (slipFlag == 0 ? geared.forwardAccelCap : geared.forwardAccelCapWhenSlipping);
    const bool freeWheeling = car.controls.forcedLowSpeedFriction;
    OpposingForce result;
    if (z > 0.0f) {
        result.force = (geared.forwardAccelBase + geared.forwardAccelSpeedCoef * z) * car.controls.lowSpeedGateB;
        if (cap < result.force) {
            result.force = cap;
            result.slipped = true;
        }
    }
    if (z < 0.0f && freeWheeling) {
        result.force = (geared.forwardAccelBase - geared.forwardAccelSpeedCoef * z) * car.controls.lowSpeedGateA;
        if (cap < result.force) {
            result.force = cap;
            result.slipped = true;
        }
        result.force = -result.force;
    }
    if (freeWheeling && GmMath::Abs(z) < 1.0f) {
        result.force = result.force * GmMath::Abs(z);
    }
    return result;
}

// The net longitudinal force, replaced by the speed limiter's past the top
// speed either way.
VANTOREL_HOST_DEVICE inline float LimitLongitudinalForce(const CudaVehicleTuning& tuning,
                                                         const VehicleMaterialValues& material, float z, float drive,
                                                         float opposing)
{
    const CudaVehicleGearedDriveTuning& geared = tuning.gearedDrive;
    float net = drive - opposing;
    if (tuning.engineSpeedNorm * material.x < z) {
        net = -geared.speedLimitForce;
    }
    if (z < -(geared.reverseSpeedNorm * material.x)) {
        net = geared.speedLimitForce;
    }
    return net;
}

// A slip seen at tick starts or extends the slip memory.
VANTOREL_HOST_DEVICE inline void UpdateSlipMemory(scene_vehicle_car::SSlipMemoryState& memory, u32 tick, int slipSeen)
{
    if (slipSeen == 0) {
        return;
    }
    memory.lastTick = tick;
    if (!memory.active) {
        memory.startTick = tick;
    }
    memory.elapsedTicks = tick - memory.startTick;
}

// 1 is full grip acceleration, 0 full slipping acceleration.
VANTOREL_HOST_DEVICE inline float SlipAccelerationBlend(const scene_vehicle_car::SSlipMemoryState& memory,
                                                        const CudaVehicleTuning& tuning, u32 tick, float limitTotal,
                                                        float requestedTotal)
{
    if (tick != memory.lastTick || !(limitTotal > slip_response_detail::ScalarEpsilon)) {
        return 1.0f;
    }
    const float slip = ((requestedTotal - limitTotal) / limitTotal) / tuning.gearedDrive.slipRatioScale;
    return 1.0f - slip_response_detail::ClampZeroOne(slip);
}

// What the side torques of this step saw of the ground's limit.
struct SideForceOvershoot {
    int slipSeen = 0;
    float limitTotal = 0.0f;
    float requestedTotal = 0.0f;
};

struct SlipResponseDrive {
    float accelBase = 0.0f;
    float driveForce = 0.0f;
};

// The slip-response drive force at tick: the slip memory updated first, the
// steering's slowdown gated by how recently it steered and slipped.
VANTOREL_HOST_DEVICE inline SlipResponseDrive ComputeSlipResponseDrive(CudaVehicleState& car,
                                                                       const CudaVehicleTuning& tuning,
                                                                       const CudaTuningCurveKey* keys,
                                                                       const VehicleMaterialValues& material, float z,
                                                                       u32 tick, const SideForceOvershoot& overshoot)
{
    const ReplayVehicleSlipResponseTuning& slip = tuning.slipResponse;
    scene_vehicle_car::SSlipMemoryState& memory = car.slipMemory;
    const scene_vehicle_car::SControls& controls = car.controls;
    UpdateSlipMemory(memory, tick, overshoot.slipSeen);

    const float mix = SlipAccelerationBlend(memory, tuning, tick, overshoot.limitTotal, overshoot.requestedTotal);
    const float accelSlip =
        slip.slippingAccelScale *
        SpeedCurveValue(CurveOf(tuning, keys, CudaTuningCurveId::SlipResponseSlippingAccelFromSpeed), z);
    SlipResponseDrive result;
    result.accelBase = SpeedCurveValue(CurveOf(tuning, keys, CudaTuningCurveId::SlipResponseAccelFromSpeed), z);
    const float accel = (1.0f - mix) * accelSlip + result.accelBase * mix;

    if (GmMath::Abs(controls.steeringControl) > slip_response_detail::ScalarEpsilon) {
        memory.steeringMemoryTick = tick;
        memory.steeringMemorySlip = overshoot.slipSeen != 0;
    }
    float gate = 0.0f;
    if (memory.steeringMemoryTick <= tick && tick - memory.steeringMemoryTick < slip.steeringMemoryTicks) {
        gate = !memory.steeringMemorySlip || !slip.slipSlowdownEnabled ? 1.0f : 0.0f;
    }
    const u32 window = memory.elapsedTicks < slip.slipSlowdownTicks ? memory.elapsedTicks : slip.slipSlowdownTicks;
    if (slip.slipSlowdownEnabled && memory.lastTick <= tick && tick - memory.lastTick <= window) {
        gate = 0.0f;
    }

    const float reverse = car.engine.useLowSpeedGateB ? -1.0f : 0.0f;
    const float slowDown = SpeedCurveValue(CurveOf(tuning, keys, CudaTuningCurveId::SteerSlowDownFromSpeed), z);
    result.driveForce =
        (material.y * controls.lowSpeedGateA + material.y * reverse * controls.lowSpeedGateB) * accel +
        result.accelBase * ActiveTurboScale(car) - tuning.steering.slowDownScale * gate * slowDown;
    if (controls.forcedLowSpeedFriction) {
        result.driveForce = FreeWheelingDrive(car, result.accelBase);
    }
    return result;
}

}  // namespace vantorel::simulation::gpu_kernels
