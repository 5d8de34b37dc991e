#pragma once

#include "engine/core/Types.h"
#include "simulation/runtime/ReplaySimulationRuntime.h"

// What a runtime clone means, as one hash: equal for clones of the same
// simulation state.
u64 ReplaySimulationRuntimeSemanticHash(const ReplaySimulationRuntime::RuntimeClone& clone) noexcept;
