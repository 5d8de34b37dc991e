#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/game/vehicle_definition/ReplayVehicleTuningSections.h"
#include "engine/vehicle/car/CSceneVehicleCarWheel.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuningModes.h"

namespace scene_vehicle_car {

// The coefficients are multiplied first.
VANTOREL_HOST_DEVICE inline float DirectSpringForce(float restAbsorb, float damperAbsorb, float springCoefficient,
                                                    float staticSpringScale)
{
    return (restAbsorb - damperAbsorb) * (springCoefficient * staticSpringScale);
}

VANTOREL_HOST_DEVICE inline float FollowAbsorbForce(float restAbsorb, float damperAbsorb, float springCoefficient,
                                                    float damperCoefficient, float damperVelocity)
{
    return (restAbsorb - damperAbsorb) * springCoefficient - damperCoefficient * damperVelocity;
}

// (rest - base) * dt first.
VANTOREL_HOST_DEVICE inline float FollowAbsorbTarget(float restAbsorb, float baseAbsorb, float deltaTime,
                                                     float followCoefficient)
{
    return ((restAbsorb - baseAbsorb) * deltaTime) * followCoefficient + baseAbsorb;
}

// The suspension's vertical force on the car from a touching wheel; false
// without contact or for a mode without spring force.
VANTOREL_HOST_DEVICE inline bool SuspensionForce(const SSimulationWheel::SRealTimeState& state, u32 wheelForceMode,
                                                 const ReplayVehicleTuningSuspension& suspension, float& force)
{
    if (!state.contactPresent) {
        return false;
    }
    switch (wheelForceMode) {
    case CSceneVehicleCarWheelForceMode_DirectSpring:
        force = DirectSpringForce(suspension.wheelRestDamperAbsorb, state.damperAbsorb, suspension.wheelSpringCoef,
                                  suspension.wheelStaticSpringScale);
        return true;
    case CSceneVehicleCarWheelForceMode_FollowAbsorb:
    case CSceneVehicleCarWheelForceMode_FollowAbsorbWithImpulse:
        force = FollowAbsorbForce(suspension.wheelRestDamperAbsorb, state.damperAbsorb, suspension.wheelSpringCoef,
                                  suspension.wheelDamperCoef, state.damperVelocity);
        return true;
    default:
        return false;
    }
}

// The suspension over dt: the push-out the contacts took into it compresses
// it first, then the spring moves it (direct mode) or it follows its rest
// absorb. placeSurface(absorb) puts the wheel's surface at rest, lowered by
// the new absorb. Another mode leaves the suspension and the surface.
template <typename PlaceSurface>
VANTOREL_HOST_DEVICE inline void IntegrateSuspension(SSimulationWheel::SRealTimeState& state, u32 wheelForceMode,
                                                     const ReplayVehicleTuningSuspension& suspension, float dt,
                                                     const PlaceSurface& placeSurface)
{
    switch (wheelForceMode) {
    case CSceneVehicleCarWheelForceMode_DirectSpring: {
        state.damperAbsorb = state.damperAbsorb - state.maxReplacementY;
        state.maxReplacementY = 0.0f;
        const float acceleration = (suspension.wheelRestDamperAbsorb - state.damperAbsorb) * suspension.wheelSpringCoef
                                   - suspension.wheelDamperCoef * state.damperVelocity;
        state.damperVelocity = acceleration * dt + state.damperVelocity;
        state.damperAbsorb = dt * state.damperVelocity + state.damperAbsorb;
        placeSurface(state.damperAbsorb);
        break;
    }
    case CSceneVehicleCarWheelForceMode_FollowAbsorb:
    case CSceneVehicleCarWheelForceMode_FollowAbsorbWithImpulse: {
        const float base = state.damperAbsorb - state.maxReplacementY;
        const float target =
            FollowAbsorbTarget(suspension.wheelRestDamperAbsorb, base, dt, suspension.wheelAbsorbFollowCoef);
        // Measured from the absorb before this step, not from base.
        state.damperVelocity = (target - state.damperAbsorb) / dt;
        state.damperAbsorb = target;
        state.maxReplacementY = 0.0f;
        placeSurface(target);
        break;
    }
    default:
        break;
    }
}

}  // namespace scene_vehicle_car
