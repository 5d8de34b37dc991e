#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vantorel {

// What the current CUDA device allows one launch and holds in memory.
struct CudaDeviceLimits {
    std::uint64_t totalMemoryBytes = 0;
    std::uint64_t freeMemoryBytes = 0;
    std::uint32_t maxThreadsPerBlock = 0;
    std::uint32_t maxGridSizeX = 0;
    std::uint32_t registersPerBlock = 0;
    std::uint32_t registersPerMultiprocessor = 0;
    std::uint32_t maxThreadsPerMultiprocessor = 0;
    std::uint32_t maxBlocksPerMultiprocessor = 0;
    std::uint32_t multiprocessorCount = 0;
    // A display watchdog limits how long one kernel may run.
    bool kernelExecutionTimeout = false;
};

// The limits, or the runtime's text for the first query that failed.
struct CudaDeviceLimitsQuery {
    std::optional<CudaDeviceLimits> limits;
    std::string error;
};

}  // namespace vantorel
