#pragma once

#include "engine/core/Types.h"
#include "simulation/backends/cuda/CudaKernelParameters.h"
#include "simulation/gpu_kernels/SearchKernelParameters.h"

#include <array>

namespace vantorel::simulation {

// The simulation kernel's parameters in their order, as one launch passes
// them; the state pointers are of the variant's state type.
using CudaSimulationKernelArguments = cuda_search_detail::SimulateSearchCandidatesParameters;

inline constexpr std::size_t CudaSimulationKernelParameterCount =
    CudaKernelParameterCount<CudaSimulationKernelArguments>;

// The address of every parameter in order, as a driver launch takes them.
inline std::array<void*, CudaSimulationKernelParameterCount> CudaSimulationKernelParameters(
    CudaSimulationKernelArguments& arguments) noexcept
{
    return CudaKernelParameters(arguments);
}

// The coalesced edits of a batch of candidateCount laid over storage: the
// two per-candidate arrays, then the wide or the narrow edit arrays.
cuda::candidate_events::CoalescedEditStorage CudaCoalescedEditStorageFor(void* storage, u32 candidateCount,
                                                                         u32 editCapacity, u32 coalescedInputCount,
                                                                         bool narrow) noexcept;

}  // namespace vantorel::simulation
