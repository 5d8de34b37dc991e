#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/math/GmScalar.h"
#include "engine/vehicle/car/CSceneVehicleCarRecords.h"
#include "engine/vehicle/car/CSceneVehicleCarWheel.h"
#include "engine/vehicle/car/CarDynamicsConstants.h"

namespace scene_vehicle_car {

// The wheel's angular speed: rolling with the car on contact (or the
// burnout's override), otherwise spun up by the gas, down by the brake, or
// slowing by itself. Arithmetic gives FromDouble, the narrowing;
// burnoutAngularSpeed() the override's speed, read only when it applies.
template <typename Arithmetic, typename BurnoutAngularSpeed>
VANTOREL_HOST_DEVICE void UpdateWheelSpinSpeed(SSimulationWheel::SRealTimeState& state, float rollingRadius,
                                               const SControls& controls, const SGearedDriveState& geared,
                                               BurnoutAngularSpeed&& burnoutAngularSpeed, float forward, float dt)
{
    namespace dynamics = SceneVehicleCarDynamics;
    if (state.contactPresent) {
        if (geared.wheelSpeedOverrideActive && !geared.wheelDriveSpeedInhibited) {
            state.wheelAngularSpeed = burnoutAngularSpeed();
        } else {
            state.wheelAngularSpeed = forward / rollingRadius;
        }
        return;
    }
    float target = 0.0f;
    float acceleration = 0.0f;
    if (controls.lowSpeedGateB > dynamics::ScalarEpsilon) {
        const float released = 1.0f - controls.lowSpeedGateB;
        target = released <= 0.0f ? 0.0f : (released >= 1.0f ? 1.0f : released);
        acceleration = dynamics::WheelAngularAccelNegative;
    } else if (controls.lowSpeedGateA > dynamics::ScalarEpsilon && !geared.wheelDriveSpeedInhibited
               && !controls.forcedLowSpeedFriction) {
        target = Arithmetic::FromDouble(static_cast<double>(controls.lowSpeedGateA)
                                        * dynamics::WheelLowSpeedGateASpeedScale);
        acceleration = dynamics::WheelAngularAccelPositive;
    } else {
        state.wheelAngularSpeed =
            Arithmetic::FromDouble(static_cast<double>(state.wheelAngularSpeed) * dynamics::WheelNoContactDamping);
    }
    if (GmMath::Abs(acceleration) < dynamics::ScalarEpsilon) {
        return;
    }
    const float next = acceleration * dt + state.wheelAngularSpeed;
    state.wheelAngularSpeed = next;
    if ((acceleration > 0.0f && next > target) || (acceleration < 0.0f && next < target)) {
        state.wheelAngularSpeed = target;
    }
}

}  // namespace scene_vehicle_car
