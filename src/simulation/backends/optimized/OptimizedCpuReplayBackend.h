#pragma once

#include "simulation/runtime/ReplayBackend.h"

namespace vantorel::simulation {

// The optimized CPU physics: the static transforms prepared after the start
// and certified before each run of steps, the binary32 math path chosen once
// per call.
class OptimizedCpuReplayBackend final : public ReplayBackend {
public:
    SimulationBackend Leaf() const override { return SimulationBackend::OptimizedCpu; }
    const ReplayPhysicsStepTable& PhysicsSteps() const override;
    void PrepareForTimeline(ReplaySimulationRuntime& runtime) const override;
    void PrepareForIncremental(ReplaySimulationRuntime& runtime) const override;
    void CertifyForAdvance(ReplaySimulationRuntime& runtime) const override;
    Step SelectStep() const override;
};

// The physics of the optimized paths, which the speculative ticking shares.
const ReplayPhysicsStepTable& OptimizedCpuPhysicsSteps();

}  // namespace vantorel::simulation
