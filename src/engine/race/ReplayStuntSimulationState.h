#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"

#include <array>

// One input action's slot in the stunt input records: steer left, steer
// right, steer, accelerate, brake, gas.
inline constexpr u32 ReplayStuntInputActionCount = 6;

// What the stunt rules read of one tick, built by the runtime after the
// physics step. Plain data without implicit padding.
struct ReplayStuntSimulationState {
    u32 tickTimeMs = 0;
    // The tick's period: inputs at or after tickTimeMs - offset acted on it.
    u32 inputQueryTimeOffsetMs = 0;
    bool raceStart = false;
    bool finishRace = false;
    u8 padding0[2] = {};
    GmIso4 vehicleLocation;
    float forwardSpeed = 0.0f;
    float sideSpeed = 0.0f;
    bool hasWheelContact = false;
    bool hasBodyContact = false;
    u8 padding1[2] = {};
    // Fractions of a half turn: 0 for an obstacle below the car, 1 above it.
    float bodyContactVerticalAngle = 0.0f;
    float bodyContactHorizontalAngle = 0.0f;
    // Set while the car is in water.
    bool noGroundFrictionGuard = false;
    u8 padding2[3] = {};
    // Per action, the simulation time of its latest change at or before the tick.
    std::array<u32, ReplayStuntInputActionCount> inputLastChangeTimeMs{};
};

static_assert(sizeof(ReplayStuntSimulationState) == 12 + 48 + 8 + 4 + 8 + 4 + 24);
