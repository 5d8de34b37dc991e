#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmScalar.h"
#include "engine/core/math/GmVec3.h"
#include "engine/race/ReplayStuntEvent.h"
#include "engine/race/ReplayStuntRules.h"
#include "engine/race/ReplayStuntRun.h"
#include "engine/race/ReplayStuntSimulationState.h"

// What a tick's stunt record does to a race's stunt run: the running flight,
// its landing and score, the respawn and time-limit penalties. The race and
// the GPU candidates run these same functions over the same record; only
// the log of scored stunts differs, so it is a parameter:
//   void Clear()
//   bool Record(const ReplayStuntEvent&)   false: the stunt could not be
//                                          logged and the caller must know
namespace replay_stunt_run_rules {

namespace detail {

namespace rules = replay_stunt_rules;

// Appends to an oldest-first history, dropping the oldest entry when full.
template <typename Entry, u32 Capacity>
VANTOREL_HOST_DEVICE void Append(Entry (&history)[Capacity], u32& size, const Entry& entry)
{
    if (size == Capacity) {
        for (u32 i = 1; i < Capacity; ++i) {
            history[i - 1] = history[i];
        }
        --size;
    }
    history[size] = entry;
    ++size;
}

template <typename Entry, u32 Capacity>
VANTOREL_HOST_DEVICE void Clear(Entry (&history)[Capacity], u32& size)
{
    for (Entry& entry : history) {
        entry = Entry{};
    }
    size = 0;
}

static_assert(sizeof(ReplayStuntSimulationState::inputLastChangeTimeMs) == ReplayStuntInputActionCount * sizeof(u32));

// No input changed on the tick that launched the car or since. The change
// times are read as the plain words they are, as device code must.
VANTOREL_HOST_DEVICE inline bool InputsUnchangedSince(const ReplayStuntSimulationState& record, u32 takeoffTick)
{
    const u32* changes = reinterpret_cast<const u32*>(&record.inputLastChangeTimeMs);
    for (u32 i = 0; i < ReplayStuntInputActionCount; ++i) {
        if (!(u64{changes[i]} + record.inputQueryTimeOffsetMs <= takeoffTick)) {
            return false;
        }
    }
    return true;
}

template <typename Log>
VANTOREL_HOST_DEVICE void ResetStunts(ReplayStuntRun& s, Log& log)
{
    Clear(s.stuntInputHistory, s.stuntInputHistorySize);
    Clear(s.stuntLocationHistory, s.stuntLocationHistorySize);
    s.stuntPreviousLocation = GmIso4{};
    s.stuntTakeoffLocation = GmIso4{};
    s.stuntRotation = GmVec3{};
    s.stuntLandingDirection = 0.0f;
    s.stuntTakeoffTick = ReplayStuntNoTick;
    s.stuntLandingTick = ReplayStuntNoTick;
    s.stuntPreviousLandingTick = ReplayStuntNoTick;
    s.stuntChain = 0;
    s.stuntComboWindowMs = 0;
    s.stuntInProgress = false;
    s.stuntMasterJump = false;
    s.stuntBadLanding = false;
    s.stuntScoreAtTimeLimit = ReplayStuntScoreLatch{};
    for (u32& score : s.stuntFigureScores) {
        score = 0;
    }
    s.stuntsScore = 0;
    log.Clear();
}

// Forgets the running flight, if any.
VANTOREL_HOST_DEVICE inline void DropFlight(ReplayStuntRun& s)
{
    s.stuntInProgress = false;
    s.stuntMasterJump = false;
    s.stuntRotation = GmVec3{};
    s.stuntTakeoffTick = ReplayStuntNoTick;
}

VANTOREL_HOST_DEVICE inline void Fly(ReplayStuntRun& s, const ReplayStuntSimulationState& record,
                                     bool hasPreviousLocation)
{
    if (!s.stuntInProgress) {
        s.stuntInProgress = true;
        s.stuntMasterJump = true;
        s.stuntRotation = GmVec3{};
        s.stuntTakeoffTick = record.tickTimeMs;
        s.stuntTakeoffLocation = hasPreviousLocation ? s.stuntPreviousLocation : record.vehicleLocation;
    }
    if (hasPreviousLocation) {
        const GmVec3 turn = rules::TickRotation(s.stuntPreviousLocation.rotation, record.vehicleLocation.rotation);
        GmVec3& rotation = s.stuntRotation;
        rotation = {rotation.x + turn.x, rotation.y + turn.y, rotation.z + turn.z};
    }
    s.stuntMasterJump = s.stuntMasterJump && InputsUnchangedSince(record, s.stuntTakeoffTick);
}

template <typename Log>
VANTOREL_HOST_DEVICE bool ScoreLanding(ReplayStuntRun& s, Log& log, u32 airTimeMs)
{
    const u32 previousLanding = s.stuntPreviousLandingTick;
    const u32 takeoff = s.stuntTakeoffTick;
    const bool chained =
        previousLanding != ReplayStuntNoTick && takeoff >= previousLanding && takeoff - previousLanding <= s.stuntComboWindowMs;
    s.stuntChain = chained ? s.stuntChain + 1 : 1;
    s.stuntComboWindowMs = rules::ComboWindowMs;

    const rules::Turns turns = rules::CountTurns(s.stuntRotation);
    const float direction = s.stuntLandingDirection;
    ReplayStuntEvent event;
    event.figure = rules::Figure(turns);
    event.degree = rules::Degree(turns);
    event.straightLanding = GmMath::Abs(direction) >= rules::StraightLandingCosine;
    event.reverseLanding = direction < 0.0f;
    event.masterJump = s.stuntMasterJump && event.degree != 0;
    event.chain = s.stuntChain;
    event.bonus = rules::Bonus(event.chain, event.straightLanding, event.masterJump, turns);
    event.score = rules::Score(rules::BasePoints(turns, airTimeMs), event.bonus);

    // The points count whether or not the log takes the stunt.
    s.stuntsScore = rules::SaturatingAdd(s.stuntsScore, event.score);
    u32& figureScore = s.stuntFigureScores[event.figure];
    figureScore = rules::SaturatingAdd(figureScore, event.score);
    return log.Record(event);
}

template <typename Log>
VANTOREL_HOST_DEVICE bool Land(ReplayStuntRun& s, Log& log, const ReplayStuntSimulationState& record)
{
    s.stuntInProgress = false;
    const u32 airTimeMs = record.tickTimeMs - s.stuntTakeoffTick;
    if (airTimeMs < rules::MinimumAirTimeMs) {
        return true;
    }
    s.stuntPreviousLandingTick = s.stuntLandingTick;
    s.stuntLandingTick = record.tickTimeMs;
    s.stuntLandingDirection = rules::LandingDirection(s.stuntLocationHistory[0], record.vehicleLocation);
    s.stuntBadLanding = rules::IsBadLanding(record.hasWheelContact, record.hasBodyContact, record.bodyContactVerticalAngle,
                                       record.bodyContactHorizontalAngle);
    if (s.stuntBadLanding) {
        s.stuntChain = 0;
        s.stuntComboWindowMs = 0;
        return true;
    }
    return ScoreLanding(s, log, airTimeMs);
}

}  // namespace detail

// Switches stunt scoring and clears every stunt field.
template <typename Log>
VANTOREL_HOST_DEVICE void Configure(ReplayStuntRun& s, Log& log, bool enabled, u32 timeLimitMs)
{
    s.replayStuntsEnabled = enabled;
    s.replayStuntStateAvailable = false;
    s.replayStuntsTimeLimitMs = timeLimitMs;
    s.replayStuntsRaceStartTimeMs = ReplayStuntNoTick;
    s.replayStuntState = ReplayStuntSimulationState{};
    detail::ResetStunts(s, log);
}

// The record of the tick just stepped; its race start restarts the stunts.
template <typename Log>
VANTOREL_HOST_DEVICE void SetRecord(ReplayStuntRun& s, Log& log, const ReplayStuntSimulationState& record)
{
    s.replayStuntState = record;
    s.replayStuntStateAvailable = true;
    if (record.raceStart) {
        s.replayStuntsRaceStartTimeMs = record.tickTimeMs;
        detail::ResetStunts(s, log);
    }
}

// The rules for the record last set, once per tick; false when a scored
// stunt could not be logged.
template <typename Log>
VANTOREL_HOST_DEVICE bool Update(ReplayStuntRun& s, Log& log, bool raceCompleted)
{
    namespace d = detail;
    if (!s.replayStuntsEnabled || !s.replayStuntStateAvailable || s.replayStuntsRaceStartTimeMs == ReplayStuntNoTick) {
        return true;
    }
    const ReplayStuntSimulationState& record = s.replayStuntState;
    const u32 inputs = s.stuntInputHistorySize;
    if (inputs != 0 && record.tickTimeMs <= s.stuntInputHistory[inputs - 1].tickTimeMs) {
        return true;
    }
    const bool hasPreviousLocation = s.stuntLocationHistorySize != 0;
    d::Append(s.stuntInputHistory, s.stuntInputHistorySize, ReplayStuntInputSnapshot{record.tickTimeMs, record.inputLastChangeTimeMs});
    d::Append(s.stuntLocationHistory, s.stuntLocationHistorySize, record.vehicleLocation);

    const bool airborne = !record.hasWheelContact && !record.hasBodyContact;
    if (record.finishRace) {
        // A finish press ends the stunt run; only a new race start begins another.
        d::DropFlight(s);
        s.replayStuntsRaceStartTimeMs = ReplayStuntNoTick;
        return true;
    }
    bool logged = true;
    if (raceCompleted || record.noGroundFrictionGuard) {
        d::DropFlight(s);
    } else if (airborne) {
        d::Fly(s, record, hasPreviousLocation);
    } else if (s.stuntInProgress) {
        logged = d::Land(s, log, record);
    }
    s.stuntPreviousLocation = record.vehicleLocation;

    const u32 limit = s.replayStuntsTimeLimitMs;
    const u32 start = s.replayStuntsRaceStartTimeMs;
    if (limit != 0 && !s.stuntScoreAtTimeLimit.present && record.tickTimeMs >= start && record.tickTimeMs - start >= limit) {
        s.stuntScoreAtTimeLimit.present = true;
        s.stuntScoreAtTimeLimit.value = s.stuntsScore;
    }
    return logged;
}

// A respawn costs points and ends the flight and the chain; the car jumps
// to its spawn, so no approach spans it.
VANTOREL_HOST_DEVICE inline void ApplyRespawnPenalty(ReplayStuntRun& s)
{
    if (!s.replayStuntsEnabled) {
        return;
    }
    s.stuntsScore = replay_stunt_rules::SaturatingSubtract(s.stuntsScore, replay_stunt_rules::RespawnPenaltyPoints);
    detail::DropFlight(s);
    s.stuntChain = 0;
    s.stuntComboWindowMs = 0;
    detail::Clear(s.stuntLocationHistory, s.stuntLocationHistorySize);
}

// The score at the time limit (the current one when none was latched) less
// a point per whole step of overtime.
VANTOREL_HOST_DEVICE inline void ApplyTimePenalty(ReplayStuntRun& s, u32 overtimeMs)
{
    if (!s.replayStuntsEnabled) {
        return;
    }
    const u32 latched = s.stuntScoreAtTimeLimit.present ? s.stuntScoreAtTimeLimit.value : s.stuntsScore;
    s.stuntsScore = replay_stunt_rules::SaturatingSubtract(latched, overtimeMs / replay_stunt_rules::TimePenaltyStepMs);
}

}  // namespace replay_stunt_run_rules
