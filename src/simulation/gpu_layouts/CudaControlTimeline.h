#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmVec3.h"
#include "simulation/control/ReplayControlTick.h"

#include <cstddef>

namespace vantorel::simulation {

// The race transition actions of a tick as bits of CudaControlTick::actionFlags.
inline constexpr u32 CudaControlActionEstablishRaceSpawn = 1;
inline constexpr u32 CudaControlActionSuppressVehicleForceCallbacks = 2;
inline constexpr u32 CudaControlActionEnableRaceSimulation = 4;
inline constexpr u32 CudaControlActionResetAtRaceStart = 8;
inline constexpr u32 CudaControlActionEnableStuntsSimulation = 16;
inline constexpr u32 CudaControlActionFinishRace = 32;

// One control tick as the device reads it.
struct CudaControlTick {
    u32 periodMs = 0;
    u32 timeMs = 0;
    u32 actionFlags = 0;
    u32 stuntsTimeLimitMs = 0;
    u32 respawnAtCheckpointCount = 0;
    ReplayVehicleControlState controls;
    ReplayStuntInputState stuntsInput;
    // Record an observation after this tick.
    u8 observe = 0;
    u8 hasComparisonTarget = 0;
    u8 zero0[2]{};
    // Zero when there is none.
    GmVec3 comparisonTarget;
};

// One observed tick.
struct CudaTimelineObservation {
    // The body's current position.
    GmVec3 simulatedPosition;
    // The body's write-state position.
    GmVec3 writePosition;
    u8 hasComparison = 0;
    u8 zero0[3]{};
    GmVec3 comparisonTarget;
    GmVec3 comparisonDelta;
    float comparisonDistance = 0.0f;
    u8 hasFinishTick = 0;
    u8 zero1[3]{};
    u32 finishTickMs = 0;
};

static_assert(sizeof(ReplayVehicleControlState) == 12 && sizeof(ReplayStuntInputState) == 24);
static_assert(sizeof(CudaControlTick) == 72 && alignof(CudaControlTick) == 4);
static_assert(offsetof(CudaControlTick, controls) == 20 && offsetof(CudaControlTick, stuntsInput) == 32);
static_assert(offsetof(CudaControlTick, observe) == 56 && offsetof(CudaControlTick, comparisonTarget) == 60);
static_assert(sizeof(CudaTimelineObservation) == 64);
static_assert(offsetof(CudaTimelineObservation, comparisonDistance) == 52);
static_assert(offsetof(CudaTimelineObservation, finishTickMs) == 60);

CudaControlTick FlattenCudaControlTick(const ReplayControlTick& tick) noexcept;

}  // namespace vantorel::simulation
