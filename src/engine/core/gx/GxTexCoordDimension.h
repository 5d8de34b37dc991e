#pragma once

#include "engine/core/Types.h"

// Components per texture coordinate, stored as the count minus two.
enum class GxTexCoordDimension : u32 {
    Two = 0,
    Three = 1,
    Four = 2,
};
