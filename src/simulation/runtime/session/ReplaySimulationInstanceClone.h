#pragma once

#include "engine/core/Types.h"
#include "engine/race/VIdavuDerorOdor.h"
#include "simulation/runtime/ReplaySimulationRuntime.h"

// A captured running instance of a session: race, runtime, the respawns
// counted since the incremental start and the game's random state.
struct ReplaySimulationInstanceClone {
    VIdavuDerorOdor::RuntimeClone race;
    ReplaySimulationRuntime::RuntimeClone runtime;
    u32 incrementalRespawnCount = 0;
    u32 randomState = 1;
};

// Equal for clones that describe the same simulation state.
u64 ReplaySimulationInstanceSemanticHash(const ReplaySimulationInstanceClone& clone) noexcept;
