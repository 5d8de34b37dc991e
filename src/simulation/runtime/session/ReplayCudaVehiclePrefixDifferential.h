#pragma once

#include "engine/core/Types.h"

#include <cstddef>
#include <limits>
#include <string>

// The outcome of one comparison of a piece of the GPU simulation with the
// CPU reference: whether they agree, how many bytes were compared, and at
// the first byte that differs the two values.
struct ReplayCudaVehiclePrefixDifferential {
    bool success = false;
    std::size_t checkedBytes = 0;
    // All bits set: no mismatch.
    std::size_t firstMismatchByte = std::numeric_limits<std::size_t>::max();
    u8 cpuByte = 0;
    u8 gpuByte = 0;
    std::string diagnostic;
};
