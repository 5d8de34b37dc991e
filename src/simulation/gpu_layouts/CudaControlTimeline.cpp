/*
 * Flattens one replay control tick into the fixed-size record the device reads, replacing the
 * optional comparison target by a flag and a value, and the separate action booleans by bits of
 * one word.
 */
#include "simulation/gpu_layouts/CudaControlTimeline.h"

#include <utility>

namespace vantorel::simulation {

CudaControlTick FlattenCudaControlTick(const ReplayControlTick& tick) noexcept
{
    CudaControlTick flat;
    flat.periodMs = tick.periodMs;
    flat.timeMs = tick.timeMs;
    flat.stuntsTimeLimitMs = tick.actions.stuntsTimeLimitMs;
    flat.respawnAtCheckpointCount = tick.actions.respawnAtCheckpointCount;
    flat.controls = tick.controls;
    flat.stuntsInput = tick.stuntsInput;
    flat.observe = tick.observe;
    flat.hasComparisonTarget = tick.comparisonTarget.has_value();
    if (tick.comparisonTarget) {
        flat.comparisonTarget = *tick.comparisonTarget;
    }
    const ReplayRaceTransitionActions& actions = tick.actions;
    // Pairs a boolean with its bit; a new action needs a row here as well as a constant. The time
    // limit and the respawn count are numbers and were copied above.
    const std::pair<bool, u32> bits[] = {
        {actions.establishRaceSpawn, CudaControlActionEstablishRaceSpawn},
        {actions.suppressVehicleForceCallbacks, CudaControlActionSuppressVehicleForceCallbacks},
        {actions.enableRaceSimulation, CudaControlActionEnableRaceSimulation},
        {actions.resetAtRaceStart, CudaControlActionResetAtRaceStart},
        {actions.enableStuntsSimulation, CudaControlActionEnableStuntsSimulation},
        {actions.finishRace, CudaControlActionFinishRace},
    };
    // Establishing the race spawn and finishing the race in one tick gives 1 | 32 = 33.
    for (const auto& [set, bit] : bits) {
        if (set) {
            flat.actionFlags |= bit;
        }
    }
    return flat;
}

}  // namespace vantorel::simulation
