/*
 * Supplies the reference backend's step: SelectStep always returns the same function, which
 * forwards each tick to the runtime's Step with no math path to choose.
 */
#include "simulation/backends/reference/ReferenceReplayBackend.h"

namespace reference_replay_backend_detail {

ReplaySimulationStepExecution StepReference(ReplaySimulationRuntime& runtime, const ReplayControlTick& tick)
{
    return runtime.Step(tick);
}

}  // namespace reference_replay_backend_detail

namespace vantorel::simulation {

ReplayBackend::Step ReferenceReplayBackend::SelectStep() const
{
    return &reference_replay_backend_detail::StepReference;
}

}  // namespace vantorel::simulation
