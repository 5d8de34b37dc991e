#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmVec3.h"

#include <array>
#include <optional>
#include <vector>

// The car controls held during one tick.
struct ReplayVehicleControlState {
    // 1 while accelerating, else 0.
    float lowSpeedGateA = 0.0f;
    // 1 while braking, else 0.
    float lowSpeedGateB = 0.0f;
    // In [-1, 1]; negative is left.
    float steering = 0.0f;

    friend bool operator==(const ReplayVehicleControlState&, const ReplayVehicleControlState&) = default;
};

enum class ReplayStuntInputAction : u32 {
    SteerLeft = 0,
    SteerRight = 1,
    Steer = 2,
    Accelerate = 3,
    Brake = 4,
    Gas = 5,
    Count = 6,
};

// Per input action, the simulation time of its latest change at or before
// the tick; 0 when there was none or it lay at or before time 0.
struct ReplayStuntInputState {
    std::array<u32, static_cast<std::size_t>(ReplayStuntInputAction::Count)> lastChangeTimeMs{};

    friend bool operator==(const ReplayStuntInputState&, const ReplayStuntInputState&) = default;
};

// What happens to the race and the car at a tick.
struct ReplayRaceTransitionActions {
    // The car's current location becomes the race spawn.
    bool establishRaceSpawn = false;
    // The car's physics updates and the environment's force callbacks are off for this tick.
    bool suppressVehicleForceCallbacks = false;
    bool enableRaceSimulation = false;
    // The race starts here and the car is reset.
    bool resetAtRaceStart = false;
    // Read from the first tick of a run.
    bool enableStuntsSimulation = false;
    bool finishRace = false;
    // Read from the first tick of a run.
    u32 stuntsTimeLimitMs = 0;
    // Respawns to the last checkpoint to perform before the step.
    u32 respawnAtCheckpointCount = 0;

    friend bool operator==(const ReplayRaceTransitionActions&, const ReplayRaceTransitionActions&) = default;
};

// One step of a run.
struct ReplayControlTick {
    u32 periodMs = 0;
    // The simulation time at which the step ends.
    u32 timeMs = 0;
    // The run is observed after this step.
    bool observe = false;
    ReplayRaceTransitionActions actions;
    ReplayVehicleControlState controls;
    ReplayStuntInputState stuntsInput;
    // Where the car should be when observed.
    std::optional<GmVec3> comparisonTarget;
};

// The only input of a run: one tick per step, in increasing time.
struct ReplayControlPlan {
    std::vector<ReplayControlTick> ticks;
    // Ticks that matched a target, with or without a position.
    u32 comparisonTargetCount = 0;
};
