#pragma once

#include "engine/core/Types.h"

// The physics of a finish probe: the one the finishing tick ran on. Any
// other value probes as the reference.
enum class FinishProbePhysicsPath : u8 {
    Reference = 0,
    OptimizedCpu = 1,
    OptimizedCpuCached = 2,
    OptimizedCpuNativeBinary32 = 3,
    OptimizedCpuNativeBinary32Cached = 4,
};
