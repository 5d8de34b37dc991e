#pragma once

#include "engine/core/Types.h"

// How a vertex attribute reacts to a transform.
enum class EPlugVDclSpace : u32 {
    Point = 0,      // rotation and translation
    Direction = 1,  // rotation only
    Invariant = 2,  // copied unchanged
};
