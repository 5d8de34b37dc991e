#include "engine/race/VIdavuDerorOdor.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace idavu_deror_odor_stunts_detail {

namespace rules = replay_stunt_rules;

// Appends to an oldest-first history, dropping the oldest entry when full.
template <typename Entry, std::size_t Capacity>
void Append(std::array<Entry, Capacity>& history, std::size_t& size, const Entry& entry)
{
    if (size == Capacity) {
        std::move(history.begin() + 1, history.end(), history.begin());
        --size;
    }
    history[size] = entry;
    ++size;
}

// Unused entries stay zero, so that equal histories are equal as bytes.
template <typename Entry, std::size_t Capacity>
void Clear(std::array<Entry, Capacity>& history, std::size_t& size)
{
    history.fill(Entry{});
    size = 0;
}

// No input changed on the tick that launched the car or since.
bool InputsUnchangedSince(const ReplayStuntSimulationState& record, u32 takeoffTick)
{
    return std::all_of(record.inputLastChangeTimeMs.begin(), record.inputLastChangeTimeMs.end(), [&](u32 changeMs) {
        return u64{changeMs} + record.inputQueryTimeOffsetMs <= takeoffTick;
    });
}

}  // namespace idavu_deror_odor_stunts_detail

void VIdavuDerorOdor::ConfigureReplayStuntsSimulation(bool enabled, u32 timeLimitMs)
{
    state_.replayStuntsEnabled = enabled;
    state_.replayStuntStateAvailable = false;
    state_.replayStuntsTimeLimitMs = timeLimitMs;
    state_.replayStuntsRaceStartTimeMs = NoTick;
    state_.replayStuntState = {};
    ResetStunts();
}

void VIdavuDerorOdor::SetReplayStuntSimulationState(const ReplayStuntSimulationState& state)
{
    state_.replayStuntState = state;
    state_.replayStuntStateAvailable = true;
    if (state.raceStart) {
        state_.replayStuntsRaceStartTimeMs = state.tickTimeMs;
        ResetStunts();
    }
}

void VIdavuDerorOdor::ResetStunts()
{
    namespace d = idavu_deror_odor_stunts_detail;
    d::Clear(state_.replayStuntInputHistory, state_.replayStuntInputHistorySize);
    d::Clear(state_.replayStuntLocationHistory, state_.replayStuntLocationHistorySize);
    state_.replayStuntPreviousLocation = {};
    state_.replayStuntTakeoffLocation = {};
    state_.replayStuntRotation = {};
    state_.replayStuntLandingDirection = 0.0f;
    state_.replayStuntTakeoffTick = NoTick;
    state_.replayStuntLandingTick = NoTick;
    state_.replayStuntPreviousLandingTick = NoTick;
    state_.replayStuntChain = 0;
    state_.replayStuntComboWindowMs = 0;
    state_.replayStuntInProgress = false;
    state_.replayStuntMasterJump = false;
    state_.replayStuntBadLanding = false;
    state_.replayStuntScoreAtTimeLimit.reset();
    state_.replayStuntFigureScores.fill(0);
    state_.stuntsScore = 0;
    state_.stuntEvents.clear();
}

void VIdavuDerorOdor::DropFlight()
{
    state_.replayStuntInProgress = false;
    state_.replayStuntMasterJump = false;
    state_.replayStuntRotation = {};
    state_.replayStuntTakeoffTick = NoTick;
}

void VIdavuDerorOdor::UpdateStunts()
{
    namespace d = idavu_deror_odor_stunts_detail;
    if (!state_.replayStuntsEnabled || !state_.replayStuntStateAvailable || state_.replayStuntsRaceStartTimeMs == NoTick) {
        return;
    }
    const ReplayStuntSimulationState& record = state_.replayStuntState;
    const std::size_t inputs = state_.replayStuntInputHistorySize;
    if (inputs != 0 && record.tickTimeMs <= state_.replayStuntInputHistory[inputs - 1].tickTimeMs) {
        return;
    }
    const bool hasPreviousLocation = state_.replayStuntLocationHistorySize != 0;
    d::Append(state_.replayStuntInputHistory, state_.replayStuntInputHistorySize,
              ReplayStuntInputSnapshot{record.tickTimeMs, record.inputLastChangeTimeMs});
    d::Append(state_.replayStuntLocationHistory, state_.replayStuntLocationHistorySize, record.vehicleLocation);

    const bool airborne = !record.hasWheelContact && !record.hasBodyContact;
    if (record.finishRace) {
        // A finish press ends the stunt run; only a new race start begins another.
        DropFlight();
        state_.replayStuntsRaceStartTimeMs = NoTick;
        return;
    }
    if (state_.progress.raceCompleted || record.noGroundFrictionGuard) {
        DropFlight();
    } else if (airborne) {
        Fly(record, hasPreviousLocation);
    } else if (state_.replayStuntInProgress) {
        Land(record);
    }
    state_.replayStuntPreviousLocation = record.vehicleLocation;

    const u32 limit = state_.replayStuntsTimeLimitMs;
    const u32 start = state_.replayStuntsRaceStartTimeMs;
    if (limit != 0 && !state_.replayStuntScoreAtTimeLimit && record.tickTimeMs >= start
        && record.tickTimeMs - start >= limit) {
        state_.replayStuntScoreAtTimeLimit = state_.stuntsScore;
    }
}

void VIdavuDerorOdor::Fly(const ReplayStuntSimulationState& record, bool hasPreviousLocation)
{
    namespace d = idavu_deror_odor_stunts_detail;
    if (!state_.replayStuntInProgress) {
        state_.replayStuntInProgress = true;
        state_.replayStuntMasterJump = true;
        state_.replayStuntRotation = {};
        state_.replayStuntTakeoffTick = record.tickTimeMs;
        state_.replayStuntTakeoffLocation =
            hasPreviousLocation ? state_.replayStuntPreviousLocation : record.vehicleLocation;
    }
    if (hasPreviousLocation) {
        const GmVec3 turn =
            d::rules::TickRotation(state_.replayStuntPreviousLocation.rotation, record.vehicleLocation.rotation);
        GmVec3& rotation = state_.replayStuntRotation;
        rotation = {rotation.x + turn.x, rotation.y + turn.y, rotation.z + turn.z};
    }
    state_.replayStuntMasterJump =
        state_.replayStuntMasterJump && d::InputsUnchangedSince(record, state_.replayStuntTakeoffTick);
}

void VIdavuDerorOdor::Land(const ReplayStuntSimulationState& record)
{
    namespace d = idavu_deror_odor_stunts_detail;
    state_.replayStuntInProgress = false;
    const u32 airTimeMs = record.tickTimeMs - state_.replayStuntTakeoffTick;
    if (airTimeMs < d::rules::MinimumAirTimeMs) {
        return;
    }
    state_.replayStuntPreviousLandingTick = state_.replayStuntLandingTick;
    state_.replayStuntLandingTick = record.tickTimeMs;
    state_.replayStuntLandingDirection =
        d::rules::LandingDirection(state_.replayStuntLocationHistory[0], record.vehicleLocation);
    state_.replayStuntBadLanding = d::rules::IsBadLanding(record.hasWheelContact, record.hasBodyContact,
                                                          record.bodyContactVerticalAngle,
                                                          record.bodyContactHorizontalAngle);
    if (state_.replayStuntBadLanding) {
        state_.replayStuntChain = 0;
        state_.replayStuntComboWindowMs = 0;
        return;
    }
    ScoreLanding(airTimeMs);
}

void VIdavuDerorOdor::ScoreLanding(u32 airTimeMs)
{
    namespace d = idavu_deror_odor_stunts_detail;
    const u32 previousLanding = state_.replayStuntPreviousLandingTick;
    const u32 takeoff = state_.replayStuntTakeoffTick;
    const bool chained = previousLanding != NoTick && takeoff >= previousLanding
                         && takeoff - previousLanding <= state_.replayStuntComboWindowMs;
    state_.replayStuntChain = chained ? state_.replayStuntChain + 1 : 1;
    state_.replayStuntComboWindowMs = d::rules::ComboWindowMs;

    const d::rules::Turns turns = d::rules::CountTurns(state_.replayStuntRotation);
    const float direction = state_.replayStuntLandingDirection;
    ReplayStuntEvent event;
    event.figure = d::rules::Figure(turns);
    event.degree = d::rules::Degree(turns);
    event.straightLanding = std::fabs(direction) >= d::rules::StraightLandingCosine;
    event.reverseLanding = direction < 0.0f;
    event.masterJump = state_.replayStuntMasterJump && event.degree != 0;
    event.chain = state_.replayStuntChain;
    event.bonus = d::rules::Bonus(event.chain, event.straightLanding, event.masterJump, turns);
    event.score = d::rules::Score(d::rules::BasePoints(turns, airTimeMs), event.bonus);

    state_.stuntsScore = d::rules::SaturatingAdd(state_.stuntsScore, event.score);
    u32& figureScore = state_.replayStuntFigureScores[event.figure];
    figureScore = d::rules::SaturatingAdd(figureScore, event.score);
    try {
        state_.stuntEvents.push_back(event);
    } catch (const std::bad_alloc&) {
        // The points count; only the log misses the stunt.
    }
}

void VIdavuDerorOdor::ApplyReplayStuntRespawnPenalty(u32 /*timeMs*/)
{
    namespace d = idavu_deror_odor_stunts_detail;
    if (!state_.replayStuntsEnabled) {
        return;
    }
    state_.stuntsScore = d::rules::SaturatingSubtract(state_.stuntsScore, d::rules::RespawnPenaltyPoints);
    DropFlight();
    state_.replayStuntChain = 0;
    state_.replayStuntComboWindowMs = 0;
    // The car jumps to its spawn: no approach spans the respawn.
    d::Clear(state_.replayStuntLocationHistory, state_.replayStuntLocationHistorySize);
}

void VIdavuDerorOdor::ApplyReplayStuntTimePenalty(u32 overtimeMs)
{
    namespace d = idavu_deror_odor_stunts_detail;
    if (!state_.replayStuntsEnabled) {
        return;
    }
    const u32 latched = state_.replayStuntScoreAtTimeLimit.value_or(state_.stuntsScore);
    state_.stuntsScore = d::rules::SaturatingSubtract(latched, overtimeMs / d::rules::TimePenaltyStepMs);
}
