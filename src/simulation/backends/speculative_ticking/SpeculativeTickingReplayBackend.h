#pragma once

#include "simulation/runtime/ReplayBackend.h"

namespace vantorel::simulation {

// The optimized steps with the binary32 math path chosen afresh at every
// tick; a checkpoint that respawns at the car's transform keeps its free-wheel.
class SpeculativeTickingReplayBackend final : public ReplayBackend {
public:
    SimulationBackend Leaf() const override { return SimulationBackend::SpeculativeTicking; }
    bool ClearsCurrentTransformCheckpointFreewheel() const override { return false; }
    const ReplayPhysicsStepTable& PhysicsSteps() const override;
    void PrepareForTimeline(ReplaySimulationRuntime& runtime) const override;
    void PrepareForIncremental(ReplaySimulationRuntime& runtime) const override;
    void CertifyForAdvance(ReplaySimulationRuntime& runtime) const override;
    Step SelectStep() const override;
};

}  // namespace vantorel::simulation
