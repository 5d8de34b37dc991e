/*
 * Two-way choice of placement source, kept per block and info.
 */
#pragma once

#include "engine/core/Types.h"

enum class BlockPlacementSource : u32 {
    Primary = 0,
    Secondary = 1,
};
