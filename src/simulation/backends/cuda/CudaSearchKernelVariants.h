#pragma once

#include "engine/core/Types.h"

#include <cstddef>
#include <optional>
#include <span>

namespace vantorel::simulation {

inline constexpr u32 CudaSimulationBlockSize = 32;
// The search kernel's launch bounds: resident blocks per multiprocessor.
inline constexpr u32 CudaThroughputMinimumBlocks = 16;
inline constexpr u32 CudaTailMinimumBlocks = 17;
inline constexpr u32 CudaDenseTailMinimumBlocks = 24;

struct CudaKernelMetrics {
    u32 registersPerThread = 0;
    u64 localBytesPerThread = 0;
    u32 activeBlocksPerMultiprocessor = 0;
};

enum class CudaSearchKernelVariant : u32 { Throughput, Tail, DenseTail };

// 24 asks for the dense tail, 17 for the tail, anything else for throughput.
CudaSearchKernelVariant CudaSearchKernelVariantFor(u32 minimumBlocksPerMultiprocessor) noexcept;

// Where each variant stands in a module's function list.
struct CudaSearchKernelPositions {
    std::size_t throughput = 0;
    std::size_t tail = 0;
    std::size_t denseTail = 0;
};

// Finds the three variants of the search kernel among a module's function
// names (null for a name that could not be read); a later match replaces an
// earlier one. Nothing when one is missing.
std::optional<CudaSearchKernelPositions> FindCudaSearchKernelVariants(std::span<const char* const> names) noexcept;

}  // namespace vantorel::simulation
