#pragma once

// Replay plans with the driver's controls drawn at random, shared by the
// tests that hold a backend against the reference on more than the
// recorded drive.

#include "simulation/gpu_layouts/CudaControlTimeline.h"
#include "support/installed_game/SyntheticReplayRun.h"

#include <cstddef>
#include <random>
#include <vector>

namespace random_control_plans {

// The first tick from which on the plan asks for nothing but controls, the
// race simulation that every tick after the start enables, the stunt rules
// that every tick of a stunts run enables and the race's end (which only the
// stunt rules read).
inline std::size_t FirstPlainTick(const std::vector<ReplayControlTick>& ticks)
{
    std::size_t first = 1;
    for (std::size_t t = 1; t < ticks.size(); ++t) {
        const vantorel::simulation::CudaControlTick flat = vantorel::simulation::FlattenCudaControlTick(ticks[t]);
        const u32 plain = vantorel::simulation::CudaControlActionEnableRaceSimulation |
                          vantorel::simulation::CudaControlActionEnableStuntsSimulation |
                          vantorel::simulation::CudaControlActionFinishRace;
        if ((flat.actionFlags & ~plain) != 0 || flat.respawnAtCheckpointCount != 0) {
            first = t + 1;
        }
    }
    return first;
}

// The replay's plan with every plain tick's controls drawn afresh: pedals
// and steering held for a few ticks each, as a driver's inputs are.
inline std::vector<ReplayControlTick> RandomPlan(const std::vector<ReplayControlTick>& replay, std::size_t first,
                                                 std::mt19937& random)
{
    const auto chance = [&](double p) { return std::bernoulli_distribution(p)(random); };
    std::vector<ReplayControlTick> ticks = replay;
    ReplayVehicleControlState held = ticks[first - 1].controls;
    for (std::size_t t = first; t < ticks.size(); ++t) {
        if (chance(0.2)) {
            held.lowSpeedGateA = chance(0.8) ? 1.0f : 0.0f;
            held.lowSpeedGateB = chance(0.15) ? 1.0f : 0.0f;
            held.steering = chance(0.3) ? 0.0f : std::uniform_real_distribution<float>(-1.0f, 1.0f)(random);
        }
        ticks[t].controls = held;
    }
    return ticks;
}

}  // namespace random_control_plans
