#pragma once

#include "engine/core/Types.h"

// One of the three coordinate axes; the value is the component index.
enum class GmAxis : u32 {
    X = 0,
    Y = 1,
    Z = 2,
};
