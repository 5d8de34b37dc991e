#pragma once

#include "vantorel/simulation/SimulationBackend.h"

#include <cstddef>

// How the library reasons about backends. Whether a GPU can run the Cuda
// backend is asked of simulation/gpu_layouts (IsCudaBackendReady).
namespace vantorel::simulation {

// The five enumerators, in every build; a Cuda run without GPU support fails later.
bool IsSimulationBackendSupported(SimulationBackend backend) noexcept;

// The backend that actually simulates: Batched (and any unknown value) runs as Reference.
SimulationBackend ResolveLeafBackend(SimulationBackend backend) noexcept;

// The backends whose runtime builds the optimized static caches.
bool UsesOptimizedCpuFoundation(SimulationBackend backend) noexcept;

// Runs operation(0) .. operation(count - 1) in order on the calling thread;
// an exception passes through.
template <typename Operation>
void ExecuteBatched(std::size_t count, Operation&& operation)
{
    for (std::size_t index = 0; index < count; ++index) {
        operation(index);
    }
}

}  // namespace vantorel::simulation
