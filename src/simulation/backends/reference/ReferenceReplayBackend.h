#pragma once

#include "simulation/runtime/ReplayBackend.h"

namespace vantorel::simulation {

// The reference physics, every tick on the runtime's Step; Batched runs here too.
class ReferenceReplayBackend final : public ReplayBackend {
public:
    SimulationBackend Leaf() const override { return SimulationBackend::Reference; }
    Step SelectStep() const override;
};

}  // namespace vantorel::simulation
