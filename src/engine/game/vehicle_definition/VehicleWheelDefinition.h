/*
 * Describes one wheel by its contact behaviour, radius, points and rest pose.
 * BuildVehicleWheelSetDefinition copies it from the solid and overwrites the lateral-speed flag
 * and the axle.
 */
#pragma once

#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmVec3.h"
#include "engine/game/vehicle_definition/VehicleCollisionRole.h"
#include "engine/game/vehicle_definition/VehicleWheelAxle.h"
#include "engine/game/vehicle_definition/VehicleWheelSurfaceId.h"

#include <cstddef>

// One wheel of the car; copied byte for byte to the GPU.
struct VehicleWheelDefinition {
    VehicleWheelSurfaceId surfaceId = VehicleWheelSurfaceId::Invalid;
    bool killsLateralSpeedOnContact = false;
    VehicleWheelAxle axle = VehicleWheelAxle::Rear;
    float rollingRadius = 0.0f;
    GmVec3 forceApplicationPoint;
    GmVec3 initialSurfacePoint;
    GmIso4 restSurfacePose;
    // Defaults to a body role, so a wheel left unset fails IsVehicleWheelCollisionRole.
    VehicleCollisionRole collisionRole = VehicleCollisionRole::BodyMain;
};

// The one-byte role at offset 80 is followed by three bytes of padding, giving 84.
static_assert(sizeof(VehicleWheelDefinition) == 84);
static_assert(offsetof(VehicleWheelDefinition, rollingRadius) == 4);
static_assert(offsetof(VehicleWheelDefinition, restSurfacePose) == 32);
static_assert(offsetof(VehicleWheelDefinition, collisionRole) == 80);
