/*
 * Tells front wheels from rear ones in one byte.
 */
#pragma once

#include "engine/core/Types.h"

enum class VehicleWheelAxle : u8 {
    Rear = 0,
    Front = 1,
};

constexpr bool IsFrontVehicleWheel(VehicleWheelAxle axle) { return axle == VehicleWheelAxle::Front; }
