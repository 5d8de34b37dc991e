#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmVec3.h"
#include "engine/race/ReplayStuntRules.h"
#include "engine/race/ReplayStuntSimulationState.h"

#include <array>

// The input change times the stunt rules saw at one tick.
struct ReplayStuntInputSnapshot {
    u32 tickTimeMs = 0;
    std::array<u32, ReplayStuntInputActionCount> lastChangeTimeMs{};

    friend bool operator==(const ReplayStuntInputSnapshot&, const ReplayStuntInputSnapshot&) = default;
};

// A score kept once, at the time limit.
struct ReplayStuntScoreLatch {
    bool present = false;
    u8 padding0[3] = {};
    u32 value = 0;

    friend bool operator==(const ReplayStuntScoreLatch&, const ReplayStuntScoreLatch&) = default;
};

inline constexpr u32 ReplayStuntNoTick = 0xFFFFFFFFu;

// The stunt scoring of one race between ticks: its switch, the record of the
// tick last stepped, the running flight, the chain and the points. One
// record for the race and for a GPU candidate, so it is plain data of one
// size on every host, without implicit padding; unused history entries stay
// zero so that equal states are equal as bytes.
struct ReplayStuntRun {
    bool replayStuntsEnabled = false;
    bool replayStuntStateAvailable = false;
    u8 padding0[2] = {};
    u32 replayStuntsTimeLimitMs = 0;
    u32 replayStuntsRaceStartTimeMs = ReplayStuntNoTick;
    ReplayStuntSimulationState replayStuntState;
    // Oldest first.
    ReplayStuntInputSnapshot stuntInputHistory[replay_stunt_rules::InputHistoryCapacity] = {};
    u32 stuntInputHistorySize = 0;
    GmIso4 stuntLocationHistory[replay_stunt_rules::LocationHistoryCapacity] = {};
    u32 stuntLocationHistorySize = 0;
    GmIso4 stuntPreviousLocation;
    GmIso4 stuntTakeoffLocation;
    // Flip, spin and roll of the running flight, radians.
    GmVec3 stuntRotation;
    float stuntLandingDirection = 0.0f;
    u32 stuntTakeoffTick = ReplayStuntNoTick;
    u32 stuntLandingTick = ReplayStuntNoTick;
    u32 stuntPreviousLandingTick = ReplayStuntNoTick;
    u32 stuntChain = 0;
    u32 stuntComboWindowMs = 0;
    bool stuntInProgress = false;
    bool stuntMasterJump = false;
    bool stuntBadLanding = false;
    u8 padding1 = 0;
    ReplayStuntScoreLatch stuntScoreAtTimeLimit;
    u32 stuntFigureScores[replay_stunt_rules::FigureCount] = {};
    u32 stuntsScore = 0;
};

static_assert(sizeof(ReplayStuntInputSnapshot) == 28);
static_assert(sizeof(ReplayStuntRun) == 12 + sizeof(ReplayStuntSimulationState) + 32 * 28 + 4 + 20 * 48 + 4 +
                                            2 * 48 + 12 + 4 + 5 * 4 + 4 + 8 + 39 * 4 + 4);
