#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmVec3.h"
#include "engine/race/CZirezOvoriPlayer.h"
#include "engine/race/ReplayRaceProgress.h"
#include "engine/race/ReplayStuntEvent.h"
#include "engine/race/ReplayStuntRules.h"
#include "engine/race/ReplayStuntRun.h"
#include "engine/race/ReplayStuntSimulationState.h"
#include "simulation/gpu_layouts/CudaStateBuildingBlocks.h"

// The race rules and the stunt scoring of one run as the GPU kernels carry
// them. History sizes are narrowed to 32 bits so that the records have one
// size on every host.
namespace vantorel::simulation {

inline constexpr u32 CudaStuntEventCapacity = 2048;
inline constexpr u32 CudaStuntInputHistoryCapacity = replay_stunt_rules::InputHistoryCapacity;
inline constexpr u32 CudaStuntLocationHistoryCapacity = replay_stunt_rules::LocationHistoryCapacity;
inline constexpr u32 CudaStuntFigureCount = replay_stunt_rules::FigureCount;
inline constexpr u32 CudaNoTick = ReplayStuntNoTick;
// The play mode value of stunts runs.
inline constexpr u32 CudaStuntsPlayMode = 5;

// Race rules evaluated on every step.
struct CudaRacePhysicsState {
    CZirezOvoriPlayer::RuntimeClone player;
    CudaCheckpointSlots checkpointSlotsPassed;
    CudaOptional<GmIso4> playerSpawnLocation;
    CudaOptional<GmIso4> lastAcceptedSpawnLocation;
    u8 currentSpawnLocationInitialized = 0;
    u8 zero0[3]{};
    u32 preparedEventTimeMs = 0;
    u32 replayPlayMode = 0;
    u32 replayNbLaps = 1;
    ReplayRaceProgress progress;
};

// The race's stunt run, as the race keeps it.
using CudaStuntState = ReplayStuntRun;

// The race alone: its rules, its stunts and the stunts scored.
struct CudaRaceState : CudaRacePhysicsState {
    CudaStuntState stunts;
    CudaFixedArray<ReplayStuntEvent, CudaStuntEventCapacity> stuntEvents;
};

static_assert(sizeof(CZirezOvoriPlayer::RuntimeClone) == 100);
static_assert(sizeof(ReplayRaceProgress) == 60 && sizeof(ReplayStuntEvent) == 24);
static_assert(sizeof(ReplayStuntSimulationState) == 108);
static_assert(sizeof(CudaRacePhysicsState) == 100 + 132 + 2 * 52 + 4 + 12 + 60);
static_assert(sizeof(CudaStuntState) ==
              12 + 108 + 32 * 28 + 4 + 20 * 48 + 4 + 2 * 48 + 12 + 4 + 5 * 4 + 4 + 8 + 39 * 4 + 4);
static_assert(sizeof(CudaRaceState) == sizeof(CudaRacePhysicsState) + sizeof(CudaStuntState) + 4 + 2048 * 24);

}  // namespace vantorel::simulation
