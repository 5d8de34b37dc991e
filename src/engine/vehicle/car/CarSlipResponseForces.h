#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmVec3.h"
#include "engine/game/vehicle_definition/ReplayVehicleTuningSections.h"
#include "engine/vehicle/CSceneVehicleMaterial.h"
#include "engine/vehicle/car/CSceneVehicleCarHandling.h"
#include "engine/vehicle/car/CSceneVehicleCarRecords.h"
#include "engine/vehicle/car/CarHandlingRules.h"
#include "engine/vehicle/car/CarReferenceArithmetic.h"
#include "engine/vehicle/car/CarScalarRules.h"

// The slip-response handling (value 4): the drive blends from grip to
// slipping acceleration by how far the side forces overshoot the ground's
// limit, and the steering slows the car for a while after it was turned.
//
// The car, the curves and the tuning are those of CarHandlingRules.h; the
// curves add, at a speed in m/s:
//   Accel, SlippingAccel (already scaled), SteerSlowDown.
namespace scene_vehicle_car {

// The model is made for four wheels; a car with fewer reads only those it has.
inline constexpr u32 SlipResponseSideTorqueWheels = 4;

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

// The drive force at tick: the slip memory updated first, the steering's
// slowdown gated by how recently it steered and slipped.
template <typename Tuning, typename Curves, typename Car>
VANTOREL_HOST_DEVICE SlipResponseDrive ComputeSlipResponseDrive(Car& car, const Tuning& tuning, const Curves& curves,
                                                                const CSceneVehicleMaterial::SBlendableVals& material,
                                                                float z, u32 tick, const SideForceOvershoot& overshoot)
{
    const auto& slip = tuning.slipResponse;
    SSlipMemoryState& memory = car.slipMemory;
    const SControls& controls = car.controls;
    UpdateSlipMemory(memory, tick, overshoot.slipSeen);

    const float mix = SlipAccelerationBlend(memory, GearedDriveScalars(tuning.gearedDrive).slipRatioScale, tick, overshoot.limitTotal,
                                            overshoot.requestedTotal);
    const float accelSlip = curves.SlippingAccel(z);
    SlipResponseDrive result;
    result.accelBase = curves.Accel(z);
    const float accel = (1.0f - mix) * accelSlip + result.accelBase * mix;

    if (GmMath::Abs(controls.steeringControl) > ScalarEpsilon) {
        memory.steeringMemoryTick = tick;
        memory.steeringMemorySlip = overshoot.slipSeen != 0;
    }
    float gate = 0.0f;
    if (memory.steeringMemoryTick <= tick && tick - memory.steeringMemoryTick < slip.steeringMemoryTicks) {
        gate = !memory.steeringMemorySlip || slip.slipSlowdownEnabled == 0 ? 1.0f : 0.0f;
    }
    const u32 window = memory.elapsedTicks < slip.slipSlowdownTicks ? memory.elapsedTicks : slip.slipSlowdownTicks;
    if (slip.slipSlowdownEnabled != 0 && memory.lastTick <= tick && tick - memory.lastTick <= window) {
        gate = 0.0f;
    }

    const float reverse = car.engine.useLowSpeedGateB ? -1.0f : 0.0f;
    const float slowDown = curves.SteerSlowDown(z);
    result.driveForce = (material.y * controls.lowSpeedGateA + material.y * reverse * controls.lowSpeedGateB) * accel
                        + result.accelBase * ActiveTurboScale(car.turbo)
                        - tuning.steering.slowDownScale * gate * slowDown;
    if (controls.forcedLowSpeedFriction) {
        result.driveForce = FreeWheelingDrive(car.turbo, result.accelBase);
    }
    return result;
}

// The model's forces of one force computation: each wheel's suspension and
// side grip with its roll, the side torques with the reverse choice, then
// the drive and brake along the car with its pitch torque. waterActive says
// the water carries the car this step (its forces applied by the caller);
// it takes the ground friction and the pitch torque. surfaceFeedback is the
// brake's, left alone without a ground material.
template <typename Arithmetic = ReferenceArithmetic, typename Tuning, typename Curves, typename Car>
VANTOREL_HOST_DEVICE void ComputeSlipResponseForces(Car& car, const Tuning& tuning, const Curves& curves,
                                                    const LegacyForceRequest& request, u32 tick, bool waterActive,
                                                    int& slipFlag, float& surfaceFeedback)
{
    car.controls.noGroundFrictionGuard = waterActive;
    const u32 wheels = car.WheelCount();
    for (u32 w = 0; w < wheels; ++w) {
        ApplyWheelContactSideForce<Arithmetic>(car, w, tuning, curves, request, slipFlag);
    }
    if (!request.hasGroundMaterial) {
        car.slipMemory.active = false;
        return;
    }

    SelectReverseGear<Arithmetic>(car.controls, car.engine, car.reverseGearSpeedThreshold, request.linearSpeed);
    SideForceOvershoot overshoot;
    const u32 torqueWheels = wheels < SlipResponseSideTorqueWheels ? wheels : SlipResponseSideTorqueWheels;
    for (u32 w = 0; w < torqueWheels; ++w) {
        const SteeringTorqueResult result = ApplyWheelSteeringTorque<Arithmetic>(car, w, tuning, curves, request);
        if (result.clipped) {
            overshoot.limitTotal = overshoot.limitTotal + result.sideLimit;
            overshoot.requestedTotal = overshoot.requestedTotal + result.sideRequested;
            overshoot.slipSeen = 1;
        }
    }

    const CSceneVehicleMaterial::SBlendableVals& material = request.materialVals;
    const float z = request.linearSpeed.z;
    const SlipResponseDrive drive = ComputeSlipResponseDrive(car, tuning, curves, material, z, tick, overshoot);

    const OpposingLongitudinalResult opposing = OpposingLongitudinalForce(car.controls, tuning, material, z, slipFlag);
    if (opposing.slipped) {
        for (u32 w = 0; w < wheels; ++w) {
            car.WheelState(w).slipping = true;
        }
        overshoot.slipSeen = 1;
    }
    surfaceFeedback = opposing.force;
    const float net = LimitLongitudinalForce(tuning, car.reverseSpeedNorm, material, z, drive.driveForce, opposing.force);
    const float longitudinal = net * request.slopeAdherenceB;
    car.AddCentralForce({0.0f, 0.0f, longitudinal});
    if (!waterActive) {
        const float cap = tuning.slipResponse.rolloverTorqueCap;
        const float limited = cap < GmMath::Abs(longitudinal)
                                  ? handling_rules_detail::SignNonNegative(longitudinal) * cap
                                  : longitudinal;
        ApplyLongitudinalPitchTorque(car, tuning, limited);
    }
    ApplyGravityPitchCompensation(car, tuning, request.currentForce);
    car.slipMemory.active = overshoot.slipSeen != 0;
}

}  // namespace scene_vehicle_car
