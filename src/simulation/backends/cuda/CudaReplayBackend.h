#pragma once

#include "simulation/runtime/ReplayBackend.h"

namespace vantorel::simulation {

// The GPU backend. Its device preparation is not built, so no run starts or
// advances on it and its runtime refuses to step on the CPU.
class CudaReplayBackend final : public ReplayBackend {
public:
    SimulationBackend Leaf() const override { return SimulationBackend::Cuda; }
    ReplaySimulationRunResult HostRunRefusal() const override { return ReplaySimulationRunResult::CudaUnavailable; }
    ReplaySimulationRunResult HostStepRefusal() const override
    {
        return ReplaySimulationRunResult::CudaExecutionFailed;
    }
    std::string_view HostCallDiagnostic() const override { return "CUDA support is not compiled into this build"; }
    // The runtime's Step, which refuses.
    Step SelectStep() const override;
};

}  // namespace vantorel::simulation
