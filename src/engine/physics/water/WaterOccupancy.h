/*
 * Tells a dry cell from a wet one in one byte.
 */
#pragma once

#include "engine/core/Types.h"

enum class WaterOccupancy : u8 {
    Dry = 0,
    Water = 1,
};
