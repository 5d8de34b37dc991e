/*
 * Answers the replay backend interface with the optimized backend's physics step table and this
 * backend's own step function, and leaves the preparation to the runtime.
 */
#include "simulation/backends/speculative_ticking/SpeculativeTickingReplayBackend.h"

#include "simulation/backends/optimized/OptimizedCpuReplayBackend.h"
#include "simulation/backends/speculative_ticking/SpeculativeTicking.h"

namespace vantorel::simulation {

const ReplayPhysicsStepTable& SpeculativeTickingReplayBackend::PhysicsSteps() const
{
    return OptimizedCpuPhysicsSteps();
}

void SpeculativeTickingReplayBackend::PrepareForTimeline(ReplaySimulationRuntime& runtime) const
{
    // Here preparing and certifying are one call; the incremental route splits them between
    // PrepareForIncremental and CertifyForAdvance.
    runtime.PrepareAndCertifyOptimizedCpuStaticTransforms();
}

void SpeculativeTickingReplayBackend::PrepareForIncremental(ReplaySimulationRuntime& runtime) const
{
    PrepareSpeculativeTicking(runtime);
}

void SpeculativeTickingReplayBackend::CertifyForAdvance(ReplaySimulationRuntime& runtime) const
{
    CertifySpeculativeTickingForAdvance(runtime);
}

ReplayBackend::Step SpeculativeTickingReplayBackend::SelectStep() const
{
    return &StepSpeculativeTicking;
}

}  // namespace vantorel::simulation
