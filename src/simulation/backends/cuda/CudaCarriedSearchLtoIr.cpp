#include "simulation/backends/cuda/CudaCarriedSearchLtoIr.h"

// Made by the build from the search kernels compiled for session linking.
#include "vantorel_cuda_search_lto_ir.h"

namespace vantorel::simulation {

std::span<const u8> CudaCarriedSearchLtoIr() noexcept
{
    return {VantorelCudaSearchLtoIr, VantorelCudaSearchLtoIr_len};
}

}  // namespace vantorel::simulation
