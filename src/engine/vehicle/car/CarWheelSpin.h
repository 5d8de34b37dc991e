/*
 * Advances one wheel's angular speed by a step of dt, writing nothing else. On the ground the new
 * speed comes from the current inputs alone; in the air the previous speed is carried on and moved
 * towards a target. The cases are tried in order, so contact beats both gates and lowSpeedGateB
 * beats lowSpeedGateA. contactPresent therefore has to be up to date before the call.
 */
#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/math/GmScalar.h"
#include "engine/vehicle/car/CSceneVehicleCarRecords.h"
#include "engine/vehicle/car/CSceneVehicleCarWheel.h"
#include "engine/vehicle/car/CarDynamicsConstants.h"
#include "engine/vehicle/car/CarReferenceArithmetic.h"

namespace scene_vehicle_car {

// The wheel's spin from the car's forward speed: a touching wheel rolls (or
// spins at the burnout's override), an airborne one spins up under the
// accelerator, down under the brake, and decays otherwise. overrideSpeed()
// gives the tuning's burnout spin, asked only when it applies.
template <typename Arithmetic = ReferenceArithmetic, typename OverrideSpeed>
VANTOREL_HOST_DEVICE void UpdateWheelSpinSpeed(SSimulationWheel::SRealTimeState& state, float rollingRadius,
                                               const SControls& controls, const SGearedDriveState& gearedDrive,
                                               const OverrideSpeed& overrideSpeed, float forward, float dt)
{
    namespace dynamics = SceneVehicleCarDynamics;
    if (state.contactPresent) {
        if (gearedDrive.wheelSpeedOverrideActive && !gearedDrive.wheelDriveSpeedInhibited) {
            state.wheelAngularSpeed = overrideSpeed();
        } else {
            // Rolling without slip: 10 m/s on a 0.5 m radius gives 20 rad/s. The radius must not
            // be zero.
            state.wheelAngularSpeed = forward / rollingRadius;
        }
        return;
    }
    float target = 0.0f;
    float acceleration = 0.0f;
    if (controls.lowSpeedGateB > dynamics::ScalarEpsilon) {
        // A gate of 0.25 gives a target of 0.75, and a full gate gives 0.
        const float released = 1.0f - controls.lowSpeedGateB;
        target = released <= 0.0f ? 0.0f : (released >= 1.0f ? 1.0f : released);
        acceleration = dynamics::WheelAngularAccelNegative;
    } else if (controls.lowSpeedGateA > dynamics::ScalarEpsilon && !gearedDrive.wheelDriveSpeedInhibited
               && !controls.forcedLowSpeedFriction) {
        target = Arithmetic::FromDouble(static_cast<double>(controls.lowSpeedGateA)
                                        * dynamics::WheelLowSpeedGateASpeedScale);
        acceleration = dynamics::WheelAngularAccelPositive;
    } else {
        state.wheelAngularSpeed =
            Arithmetic::FromDouble(static_cast<double>(state.wheelAngularSpeed) * dynamics::WheelNoContactDamping);
    }
    // The decay branch leaves acceleration at 0 and ends here. Its damping is applied once per
    // call and does not scale with dt.
    if (Arithmetic::Abs(acceleration) < dynamics::ScalarEpsilon) {
        return;
    }
    const float next = acceleration * dt + state.wheelAngularSpeed;
    state.wheelAngularSpeed = next;
    // The sign of the acceleration tells which side counts as overshoot, so a step that crosses
    // the target lands on it.
    if ((acceleration > 0.0f && next > target) || (acceleration < 0.0f && next < target)) {
        state.wheelAngularSpeed = target;
    }
}

}  // namespace scene_vehicle_car
