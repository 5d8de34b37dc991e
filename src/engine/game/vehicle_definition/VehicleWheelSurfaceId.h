/*
 * Numbers the four wheel surfaces from 1, leaving 0 for invalid.
 */
#pragma once

#include "engine/core/Types.h"

enum class VehicleWheelSurfaceId : u8 {
    Invalid = 0,
    FrontLeft = 1,
    FrontRight = 2,
    RearRight = 3,
    RearLeft = 4,
};
