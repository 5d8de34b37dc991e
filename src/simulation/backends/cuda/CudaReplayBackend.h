#pragma once

#include "simulation/runtime/ReplayBackend.h"

namespace vantorel::simulation {

// The GPU backend. Its runs start on the host and tick on the device, so its
// runtime refuses to step on the CPU; the session routes its ticks and its
// stunt penalty to the device.
class CudaReplayBackend final : public ReplayBackend {
public:
    SimulationBackend Leaf() const override { return SimulationBackend::Cuda; }
    ReplaySimulationRunResult HostStepRefusal() const override
    {
        return ReplaySimulationRunResult::CudaExecutionFailed;
    }
    std::string_view HostCallDiagnostic() const override { return "CUDA support is not compiled into this build"; }
    // The runtime's Step, which refuses.
    Step SelectStep() const override;
};

}  // namespace vantorel::simulation
