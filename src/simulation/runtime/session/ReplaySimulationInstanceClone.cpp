/*
 * Combines the semantic hashes of the race and the runtime with the respawn count and random
 * state, which the instance clone holds beside them, into one number for comparing instances.
 */
#include "simulation/runtime/session/ReplaySimulationInstanceClone.h"

#include "simulation/runtime/clone/ReplayRaceRuntimeSemanticHash.h"
#include "simulation/runtime/clone/ReplaySimulationRuntimeSemanticHash.h"
#include "simulation/runtime/clone/SemanticHasher.h"

u64 ReplaySimulationInstanceSemanticHash(const ReplaySimulationInstanceClone& clone) noexcept
{
    SemanticHasher hash;
    hash.Add(ReplayRaceRuntimeSemanticHash(clone.race));
    hash.Add(ReplaySimulationRuntimeSemanticHash(clone.runtime));
    hash.Add(clone.incrementalRespawnCount);
    hash.Add(clone.randomState);
    return hash.Value();
}
