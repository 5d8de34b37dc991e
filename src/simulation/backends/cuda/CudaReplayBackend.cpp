/*
 * Supplies the backend's step function, which hands each control tick to the runtime's own Step
 * and returns its result unchanged.
 */
#include "simulation/backends/cuda/CudaReplayBackend.h"

namespace cuda_replay_backend_detail {

ReplaySimulationStepExecution StepOnHost(ReplaySimulationRuntime& runtime, const ReplayControlTick& tick)
{
    return runtime.Step(tick);
}

}  // namespace cuda_replay_backend_detail

namespace vantorel::simulation {

ReplayBackend::Step CudaReplayBackend::SelectStep() const
{
    return &cuda_replay_backend_detail::StepOnHost;
}

}  // namespace vantorel::simulation
