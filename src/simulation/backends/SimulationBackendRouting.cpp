/*
 * Answers questions about backend values without touching a device or any state.
 */
#include "simulation/backends/SimulationBackendRouting.h"

namespace vantorel::simulation {

bool IsSimulationBackendSupported(SimulationBackend backend) noexcept
{
    // Relies on Cuda being the last enumerator. The unsigned cast turns a negative value into a
    // large one, so it is refused as well.
    return static_cast<unsigned>(backend) <= static_cast<unsigned>(SimulationBackend::Cuda);
}

SimulationBackend ResolveLeafBackend(SimulationBackend backend) noexcept
{
    switch (backend) {
    case SimulationBackend::OptimizedCpu:
    case SimulationBackend::SpeculativeTicking:
    case SimulationBackend::Cuda:
        return backend;
    case SimulationBackend::Reference:
    case SimulationBackend::Batched:
        break;
    }
    return SimulationBackend::Reference;
}

bool UsesOptimizedCpuFoundation(SimulationBackend backend) noexcept
{
    return backend == SimulationBackend::OptimizedCpu || backend == SimulationBackend::SpeculativeTicking;
}

}  // namespace vantorel::simulation
