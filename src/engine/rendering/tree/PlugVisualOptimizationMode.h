#pragma once

#include "engine/core/Types.h"

// Passed through to the visual unchanged.
enum class PlugVisualOptimizationMode : u32 {
    Default = 0,
};

enum class PlugVisualWeldOptions : u32 {
    None = 0,
};
