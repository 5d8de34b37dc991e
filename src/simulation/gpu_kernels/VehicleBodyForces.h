#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/Binary32Narrowing.h"
#include "engine/core/binary32/PortableElementaryFunctions.h"
#include "engine/core/math/GmMath.h"
#include "simulation/gpu_kernels/TuningCurves.h"
#include "simulation/gpu_kernels/VehicleConstants.h"
#include "simulation/gpu_kernels/VehicleForceApplication.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"
#include "simulation/gpu_layouts/CudaVehicleStateRecords.h"

// The forces the car's body gets whatever its handling model, before the
// model runs: the coasting friction, the wall slow-down, the speed cap, and
// the side-speed kill of a tagged contact after it. Speeds are in the car's
// frame; a speed the car sets is turned into the world for the body.
namespace vantorel::simulation::gpu_kernels {

namespace vehicle_body_forces_detail {

using namespace vehicle_constants;

VANTOREL_HOST_DEVICE inline bool RunsSlipModels(u32 model)
{
    return model == SlipResponseHandlingModel || model == GearedDriveHandlingModel;
}

VANTOREL_HOST_DEVICE inline bool HasGroundContact(const CudaVehicleState& car)
{
    for (u32 w = 0; w < car.wheels.count; ++w) {
        if (car.wheels.values[w].realTime.contactPresent) {
            return true;
        }
    }
    return false;
}

}  // namespace vehicle_body_forces_detail

VANTOREL_HOST_DEVICE inline void SetVehicleLinearSpeed(CudaDynamicBodyState& body, const GmVec3& localSpeed)
{
    body.current.linearSpeed = GmMath::TransformDirection(body.current.rotation, localSpeed);
}

// Coasting brakes with a constant force plus linear damping, free-wheeling
// with the constant force only; a side contact with a wall slows the car, for
// the slip models through a whole window after the contact. speed is the
// car's local speed, tick the race clock.
VANTOREL_SHARED_DEVICE_BODY VANTOREL_HOST_DEVICE inline void ApplyFrictionForces(CudaVehicleState& car, CudaDynamicBodyState& body,
                                                     const CudaVehicleTuning& tuning, const CudaTuningCurveKey* keys,
                                                     const GmVec3& speed, u32 tick)
{
    namespace d = vehicle_body_forces_detail;
    const bool slipModel = d::RunsSlipModels(tuning.handlingModel);
    if (slipModel && car.controls.noGroundFrictionGuard && !d::HasGroundContact(car)) {
        return;
    }
    const float gate = car.engine.useLowSpeedGateB ? car.controls.lowSpeedGateB : car.controls.lowSpeedGateA;
    const bool freeWheeling = car.controls.forcedLowSpeedFriction;
    const float squared = speed.LengthSquaredYXZ();
    if ((gate < d::ScalarEpsilon || freeWheeling) && squared > d::VectorEpsilonSquared) {
        GmVec3 force = GmMath::Scale(GmMath::Scale(speed, 1.0f / binary32_portable::Sqrt(squared)),
                                     -tuning.lowSpeedFrictionMagnitude);
        if (!freeWheeling) {
            force = GmMath::Add(GmMath::Scale(speed, -tuning.lowSpeedLinearDamping), force);
        }
        AddVehicleCentralForce(car, body, force);
    }

    const TuningCurveView slowDown = CurveOf(tuning, keys, CudaTuningCurveId::LateralContactSlowDownFromSpeed);
    if (tuning.handlingModel < d::SlipResponseHandlingModel) {
        if (car.contacts.lateralSlowDownContactActive) {
            AddVehicleCentralForce(car, body, GmMath::Scale(speed, -LinearSpeedCurveValue(slowDown, speed.z)));
        }
        return;
    }
    if (!slipModel) {
        return;
    }
    if (car.contacts.lateralSlowDownContactActive) {
        car.contacts.lateralSlowDownLastTick = tick;
    }
    const u32 lastTick = car.contacts.lateralSlowDownLastTick;
    if (lastTick <= tick && tick - lastTick < tuning.slipResponse.lateralSlowDownTickWindow) {
        const float length = binary32_portable::Sqrt(squared);
        if (d::ScalarEpsilon < length) {
            AddVehicleCentralForce(car, body,
                                   GmMath::Scale(GmMath::Scale(speed, 1.0f / length),
                                                 -SpeedCurveValue(slowDown, length)));
        }
    }
}

// Past the car's speed cap its speed is scaled back onto it; a speed of
// exactly the cap is kept.
VANTOREL_HOST_DEVICE inline void ClampLinearSpeed(const CudaVehicleState& car, CudaDynamicBodyState& body,
                                                  GmVec3& linearSpeed)
{
    const float cap = car.linearSpeedCap;
    const float capSquared = cap * cap;
    const GmVec3& v = linearSpeed;
    const float squared = v.z * v.z + (v.y * v.y + v.x * v.x);
    if (capSquared < squared && capSquared > vehicle_body_forces_detail::VectorEpsilonSquared) {
        const float scale =
            Binary32::NarrowDouble(static_cast<double>(cap) / static_cast<double>(binary32_portable::Sqrt(squared)));
        linearSpeed = GmMath::Scale(linearSpeed, scale);
        SetVehicleLinearSpeed(body, linearSpeed);
    }
}

// A touching wheel that kills the side speed does so when the tuning's side
// grip is turned off.
VANTOREL_HOST_DEVICE inline void KillSideSpeedForTaggedContact(CudaDynamicBodyState& body,
                                                               const CudaVehicleTuning& tuning, bool sideSpeedKill,
                                                               GmVec3& linearSpeed)
{
    if (sideSpeedKill && tuning.gearedDrive.scalars.lateralForceScale < 0.0f) {
        linearSpeed.x = 0.0f;
        SetVehicleLinearSpeed(body, linearSpeed);
    }
}

// What the special contact the controls name does while its gate is open:
// an impulse against the body's force once per cooldown on the ground, the
// contact feedback scale the tuning gives it, or a turbo.
VANTOREL_HOST_DEVICE inline void ApplySpecialContactResponse(CudaVehicleState& car, CudaDynamicBodyState& body,
                                                             const CudaVehicleTuning& tuning, const GmVec3& currentForce,
                                                             u32 tick, bool groundContact)
{
    namespace d = vehicle_body_forces_detail;
    if (!(car.controls.specialContactResponseGate > d::ScalarEpsilon)) {
        return;
    }
    switch (car.controls.specialContactResponseMode) {
    case CSceneVehicleCarSpecialContactMode_ImpulseFromForce: {
        if (!groundContact || !(car.contacts.specialContactImpulseCooldownUntil < tick)) {
            return;
        }
        GmVec3 impulse = currentForce.Negated();
        const float squared = GmMath::LengthSquared(impulse);
        if (squared > d::VectorEpsilonSquared) {
            impulse = GmMath::Scale(impulse, 1.0f / binary32_portable::Sqrt(squared));
        }
        AddVehicleImpulse(car, body, GmMath::Scale(impulse, tuning.contactResponse.specialContactImpulseMagnitude));
        car.contacts.specialContactImpulseCooldownUntil = tick + d::SpecialContactImpulseCooldownTicks;
        return;
    }
    case CSceneVehicleCarSpecialContactMode_SolidFeedback:
        body.physicalParameters.vehicleContactFeedbackScale = tuning.contactResponse.specialSolidFeedbackValue;
        RefreshBodyParameters(body);
        return;
    case CSceneVehicleCarSpecialContactMode_Turbo:
        car.turbo.type = scene_vehicle_car::ETurboType_Direct;
        car.turbo.impulseScale = tuning.turbo.impulseScaleA;
        return;
    default:
        return;
    }
}

}  // namespace vantorel::simulation::gpu_kernels
