/*
 * Maps launch bounds to the three simulation variants and finds those variants in a module by
 * mangled name. The bounds appear both as constants and as digits in the name tests, so the two
 * have to change together.
 */
#include "simulation/backends/cuda/CudaSearchKernelVariants.h"

#include <cstring>

namespace vantorel::simulation {

CudaSearchKernelVariant CudaSearchKernelVariantFor(u32 minimumBlocksPerMultiprocessor) noexcept
{
    if (minimumBlocksPerMultiprocessor == CudaDenseTailMinimumBlocks) {
        return CudaSearchKernelVariant::DenseTail;
    }
    if (minimumBlocksPerMultiprocessor == CudaTailMinimumBlocks) {
        return CudaSearchKernelVariant::Tail;
    }
    return CudaSearchKernelVariant::Throughput;
}

std::optional<CudaSearchKernelPositions> FindCudaSearchKernelVariants(std::span<const char* const> names) noexcept
{
    // Position 0 is a valid match, so absence needs an optional rather than a zero.
    std::optional<std::size_t> throughput;
    std::optional<std::size_t> tail;
    std::optional<std::size_t> denseTail;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const char* name = names[i];
        // In the mangled name a u32 argument of 17 reads Lj17E; the E before it closes the stunts
        // argument and the E after it closes the argument list.
        if (name == nullptr || std::strstr(name, "SimulateSearchCandidatesKernel") == nullptr) {
            continue;
        }
        // The launch bound is the kernel's last template argument.
        if (std::strstr(name, "ELj16EE") != nullptr) {
            throughput = i;
        } else if (std::strstr(name, "ELj17EE") != nullptr) {
            tail = i;
        } else if (std::strstr(name, "ELj24EE") != nullptr) {
            denseTail = i;
        }
    }
    if (!throughput || !tail || !denseTail) {
        return std::nullopt;
    }
    return CudaSearchKernelPositions{*throughput, *tail, *denseTail};
}

}  // namespace vantorel::simulation
