#pragma once

#include "engine/game/vehicle_definition/VehicleWheelAxle.h"
#include "engine/game/vehicle_definition/VehicleWheelSurfaceId.h"

// How one wheel of the vehicle pack touches the ground.
struct VehicleWheelContactSettings {
    VehicleWheelSurfaceId surfaceId = VehicleWheelSurfaceId::Invalid;
    bool killsLateralSpeedOnContact = false;
    VehicleWheelAxle axle = VehicleWheelAxle::Rear;

    friend bool operator==(const VehicleWheelContactSettings&, const VehicleWheelContactSettings&) = default;
};
