#include "simulation/backends/cuda/CudaCarriedSearchLtoIr.h"

namespace vantorel::simulation {

std::span<const u8> CudaCarriedSearchLtoIr() noexcept
{
    return {};
}

}  // namespace vantorel::simulation
