/*
 * Numbers the four directions counter-clockwise from north, a quarter turn per step.
 */
#pragma once

#include "engine/core/Types.h"

enum class ECardinalDir : u32 {
    North = 0,
    West = 1,
    South = 2,
    East = 3,
};
