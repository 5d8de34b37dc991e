/*
 * Labels the parts of a vehicle's collision model and tells the wheels from the body.
 */
#pragma once

#include "engine/core/Types.h"

enum class VehicleCollisionRole : u8 {
    BodyLongitudinal = 0,
    BodyMain = 1,
    BodyRear = 2,
    BodyFront = 3,
    FrontLeftWheel = 4,
    FrontRightWheel = 5,
    RearLeftWheel = 6,
    RearRightWheel = 7,
};

constexpr bool IsVehicleWheelCollisionRole(VehicleCollisionRole role)
{
    /* Relies on the wheel roles being contiguous, 4 to 7; a body role must stay outside that
       range. */
    return role >= VehicleCollisionRole::FrontLeftWheel && role <= VehicleCollisionRole::RearRightWheel;
}
