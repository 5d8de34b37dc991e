#pragma once

#include "engine/core/HostDevice.h"
#include "engine/vehicle/car/CSceneVehicleCarRecords.h"

namespace scene_vehicle_car {

// The steering after the tuning's slew limit over dt: towards the control,
// never past it; a slew rate of zero or less follows the control at once.
VANTOREL_HOST_DEVICE inline void UpdateCurrentSteering(SControls& controls, float slewRate, float dt)
{
    const float control = controls.steeringControl;
    const float current = controls.currentSteering;
    if (slewRate <= 0.0f) {
        controls.currentSteering = control;
        return;
    }
    const float direction = current - control < 0.0f ? 1.0f : -1.0f;
    const float candidate = (slewRate * direction) * dt + current;
    if (control <= current) {
        controls.currentSteering = candidate < control ? control : candidate;
    } else {
        controls.currentSteering = candidate > control ? control : candidate;
    }
}

}  // namespace scene_vehicle_car
