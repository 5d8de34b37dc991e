/*
 * Creates the backend object that a session runs on. The requested value is first resolved to a
 * backend that simulates by itself, and the switch then picks the class, so the routing rules stay
 * in one place.
 */
#include "simulation/backends/ReplayBackends.h"

#include "simulation/backends/SimulationBackendRouting.h"
#include "simulation/backends/cuda/CudaReplayBackend.h"
#include "simulation/backends/optimized/OptimizedCpuReplayBackend.h"
#include "simulation/backends/reference/ReferenceReplayBackend.h"
#include "simulation/backends/speculative_ticking/SpeculativeTickingReplayBackend.h"

namespace vantorel::simulation {

std::unique_ptr<ReplayBackend> MakeReplayBackend(SimulationBackend backend)
{
    switch (ResolveLeafBackend(backend)) {
    case SimulationBackend::OptimizedCpu:
        return std::make_unique<OptimizedCpuReplayBackend>();
    case SimulationBackend::SpeculativeTicking:
        return std::make_unique<SpeculativeTickingReplayBackend>();
    case SimulationBackend::Cuda:
        return std::make_unique<CudaReplayBackend>();
    case SimulationBackend::Reference:
    case SimulationBackend::Batched:
        break;
    }
    // Reached for Reference, so the result is never null. Batched is already resolved away above.
    return std::make_unique<ReferenceReplayBackend>();
}

}  // namespace vantorel::simulation
