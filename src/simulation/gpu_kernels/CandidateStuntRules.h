#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/PortableElementaryFunctions.h"
#include "engine/core/math/GmAxis.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmVec3.h"
#include "engine/race/ReplayRaceProgress.h"
#include "engine/race/ReplayStuntEvent.h"
#include "engine/race/ReplayStuntRules.h"
#include "engine/race/ReplayStuntSimulationState.h"
#include "simulation/gpu_layouts/CudaRaceStateRecords.h"

// The race's stunt scoring over the flat race records: what a tick's stunt
// record does to the running flight and the score, the respawn penalty and
// the time-limit penalty, as the race applies them. The score table and the
// log of scored stunts are the race's; the log holds at most
// CudaStuntEventCapacity stunts, and a stunt past that is reported rather
// than dropped.
namespace vantorel::simulation::gpu_kernels {

// The parts of a race record the stunt rules read and write.
struct CandidateStunts {
    CudaStuntState& state;
    CudaFixedArray<ReplayStuntEvent, CudaStuntEventCapacity>& events;
    const ReplayRaceProgress& progress;
};

namespace candidate_stunt_rules_detail {

namespace rules = replay_stunt_rules;

inline constexpr float Pi = vantorel::BitCast<float>(0x40490FDBu);
inline constexpr float HalfPi = vantorel::BitCast<float>(0x3FC90FDBu);
inline constexpr float QuarterPi = vantorel::BitCast<float>(0x3F490FDBu);
inline constexpr float TwoPi = vantorel::BitCast<float>(0x40C90FDBu);
inline constexpr float MaximumTurns = 1000000.0f;
inline constexpr u32 MaximumChainBonusSteps = 8;

static_assert(sizeof(ReplayStuntSimulationState::inputLastChangeTimeMs) == ReplayStuntInputActionCount * sizeof(u32));

// The record's input change times, read as the plain words they are.
VANTOREL_HOST_DEVICE inline const u32* InputChangeTimes(const ReplayStuntSimulationState& record)
{
    return reinterpret_cast<const u32*>(&record.inputLastChangeTimeMs);
}

VANTOREL_HOST_DEVICE inline bool Finite(float x)
{
    return x - x == 0.0f;
}

VANTOREL_HOST_DEVICE inline float RelativeElement(const GmMat3& previous, const GmMat3& current, GmAxis i, GmAxis j)
{
    return previous.Basis(i).Dot(current.Basis(j));
}

VANTOREL_HOST_DEVICE inline float PlaneAngle(const GmMat3& previous, const GmMat3& current, GmAxis a, GmAxis b)
{
    const float sine = (RelativeElement(previous, current, b, a) - RelativeElement(previous, current, a, b)) * 0.5f;
    const float cosine = (RelativeElement(previous, current, a, a) + RelativeElement(previous, current, b, b)) * 0.5f;
    return binary32_portable::Atan2(sine, cosine);
}

VANTOREL_HOST_DEVICE inline GmVec3 TickRotation(const GmMat3& previous, const GmMat3& current)
{
    return {PlaneAngle(previous, current, GmAxis::Y, GmAxis::Z), PlaneAngle(previous, current, GmAxis::Z, GmAxis::X),
            PlaneAngle(previous, current, GmAxis::X, GmAxis::Y)};
}

VANTOREL_HOST_DEVICE inline u32 WholeTurns(float angle, float lead, float period)
{
    if (!Finite(angle)) {
        return 0;
    }
    const float turns = (GmMath::Abs(angle) + lead) / period;
    if (!(turns >= 1.0f)) {
        return 0;
    }
    return static_cast<u32>(turns < MaximumTurns ? turns : MaximumTurns);
}

VANTOREL_HOST_DEVICE inline int TurnSign(u32 turns, float angle)
{
    if (turns == 0) {
        return 0;
    }
    return angle > 0.0f ? 1 : -1;
}

VANTOREL_HOST_DEVICE inline u32 FigureDigit(int sign)
{
    return sign > 0 ? 1u : sign < 0 ? 2u : 0u;
}

VANTOREL_HOST_DEVICE inline rules::Turns CountTurns(const GmVec3& rotation)
{
    rules::Turns turns;
    turns.spinHalfTurns = WholeTurns(rotation.y, QuarterPi, Pi);
    turns.flipTurns = WholeTurns(rotation.x, HalfPi, TwoPi);
    turns.rollTurns = WholeTurns(rotation.z, HalfPi, TwoPi);
    turns.spinSign = TurnSign(turns.spinHalfTurns, rotation.y);
    turns.flipSign = TurnSign(turns.flipTurns, rotation.x);
    turns.rollSign = TurnSign(turns.rollTurns, rotation.z);
    return turns;
}

VANTOREL_HOST_DEVICE inline u32 StuntFigure(const rules::Turns& turns)
{
    return 9 * FigureDigit(turns.spinSign) + 3 * FigureDigit(turns.flipSign) + FigureDigit(turns.rollSign);
}

VANTOREL_HOST_DEVICE inline u32 TurnDegrees(const rules::Turns& turns)
{
    return 180 * turns.spinHalfTurns + 360 * (turns.flipTurns + turns.rollTurns);
}

VANTOREL_HOST_DEVICE inline u32 StuntBasePoints(const rules::Turns& turns, u32 airTimeMs)
{
    const u64 turnPoints = 10ull * turns.spinHalfTurns + 20ull * (u64{turns.flipTurns} + turns.rollTurns);
    const u64 axes = u64{turns.spinHalfTurns != 0} + u64{turns.flipTurns != 0} + u64{turns.rollTurns != 0};
    const u64 points = airTimeMs / 100 + turnPoints * (axes > 1 ? axes : 1);
    return points > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<u32>(points);
}

VANTOREL_HOST_DEVICE inline float StuntBonus(u32 chain, bool straightLanding, bool masterJump, const rules::Turns& turns)
{
    const u32 steps = chain > 0 ? chain - 1 : 0;
    const u32 earlier = steps < MaximumChainBonusSteps ? steps : MaximumChainBonusSteps;
    float bonus = 1.0f + 0.25f * static_cast<float>(earlier);
    if (straightLanding) {
        bonus = bonus + 0.5f;
    }
    if (masterJump && TurnDegrees(turns) != 0) {
        bonus = bonus + 1.0f;
    }
    return bonus;
}

VANTOREL_HOST_DEVICE inline u32 StuntScore(u32 basePoints, float bonus)
{
    const float points = static_cast<float>(basePoints) * bonus;
    if (!(points >= 0.0f)) {
        return 0;
    }
    if (!(points < 4294967296.0f)) {
        return 0xFFFFFFFFu;
    }
    return static_cast<u32>(points);
}

VANTOREL_HOST_DEVICE inline float LandingDirection(const GmIso4& approachStart, const GmIso4& landing)
{
    const GmVec3 travel = GmMath::Subtract(landing.translation, approachStart.translation);
    const float lengthSquared = travel.LengthSquaredYXZ();
    if (!(lengthSquared > 1e-6f)) {
        return 1.0f;
    }
    return travel.Dot(landing.GetDir()) / binary32_portable::Sqrt(lengthSquared);
}

VANTOREL_HOST_DEVICE inline bool IsBadLanding(const ReplayStuntSimulationState& record)
{
    if (!record.hasWheelContact) {
        return true;
    }
    return record.hasBodyContact &&
           (record.bodyContactVerticalAngle >= 0.5f || record.bodyContactHorizontalAngle >= 0.5f);
}

VANTOREL_HOST_DEVICE inline u32 SaturatingSubtract(u32 a, u32 b)
{
    return a > b ? a - b : 0;
}

VANTOREL_HOST_DEVICE inline u32 SaturatingAdd(u32 a, u32 b)
{
    return a > 0xFFFFFFFFu - b ? 0xFFFFFFFFu : a + b;
}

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

// Unused entries stay zero, as the race keeps them.
template <typename Entry, u32 Capacity>
VANTOREL_HOST_DEVICE void Clear(Entry (&history)[Capacity], u32& size)
{
    for (Entry& entry : history) {
        entry = Entry{};
    }
    size = 0;
}

VANTOREL_HOST_DEVICE inline bool InputsUnchangedSince(const ReplayStuntSimulationState& record, u32 takeoffTick)
{
    const u32* changes = InputChangeTimes(record);
    for (u32 i = 0; i < ReplayStuntInputActionCount; ++i) {
        if (!(u64{changes[i]} + record.inputQueryTimeOffsetMs <= takeoffTick)) {
            return false;
        }
    }
    return true;
}

VANTOREL_HOST_DEVICE inline void ResetStunts(const CandidateStunts& stunts)
{
    CudaStuntState& s = stunts.state;
    Clear(s.stuntInputHistory, s.stuntInputHistorySize);
    Clear(s.stuntLocationHistory, s.stuntLocationHistorySize);
    s.stuntPreviousLocation = GmIso4{};
    s.stuntTakeoffLocation = GmIso4{};
    s.stuntRotation = GmVec3{};
    s.stuntLandingDirection = 0.0f;
    s.stuntTakeoffTick = CudaNoTick;
    s.stuntLandingTick = CudaNoTick;
    s.stuntPreviousLandingTick = CudaNoTick;
    s.stuntChain = 0;
    s.stuntComboWindowMs = 0;
    s.stuntInProgress = 0;
    s.stuntMasterJump = 0;
    s.stuntBadLanding = 0;
    s.stuntScoreAtTimeLimit = CudaOptional<u32>{};
    for (u32& score : s.stuntFigureScores) {
        score = 0;
    }
    s.stuntsScore = 0;
    // The log's unused entries are zero, as the record's encoding leaves them.
    for (u32 i = 0; i < stunts.events.count; ++i) {
        stunts.events.values[i] = ReplayStuntEvent{};
    }
    stunts.events.count = 0;
}

VANTOREL_HOST_DEVICE inline void DropFlight(CudaStuntState& s)
{
    s.stuntInProgress = 0;
    s.stuntMasterJump = 0;
    s.stuntRotation = GmVec3{};
    s.stuntTakeoffTick = CudaNoTick;
}

VANTOREL_HOST_DEVICE inline void Fly(CudaStuntState& s, const ReplayStuntSimulationState& record,
                                     bool hasPreviousLocation)
{
    if (s.stuntInProgress == 0) {
        s.stuntInProgress = 1;
        s.stuntMasterJump = 1;
        s.stuntRotation = GmVec3{};
        s.stuntTakeoffTick = record.tickTimeMs;
        s.stuntTakeoffLocation = hasPreviousLocation ? s.stuntPreviousLocation : record.vehicleLocation;
    }
    if (hasPreviousLocation) {
        const GmVec3 turn = TickRotation(s.stuntPreviousLocation.rotation, record.vehicleLocation.rotation);
        GmVec3& rotation = s.stuntRotation;
        rotation = {rotation.x + turn.x, rotation.y + turn.y, rotation.z + turn.z};
    }
    s.stuntMasterJump = s.stuntMasterJump != 0 && InputsUnchangedSince(record, s.stuntTakeoffTick) ? 1 : 0;
}

// False when the log is full: the race would have logged the stunt.
VANTOREL_HOST_DEVICE inline bool ScoreLanding(const CandidateStunts& stunts, u32 airTimeMs)
{
    CudaStuntState& s = stunts.state;
    const u32 previousLanding = s.stuntPreviousLandingTick;
    const u32 takeoff = s.stuntTakeoffTick;
    const bool chained =
        previousLanding != CudaNoTick && takeoff >= previousLanding && takeoff - previousLanding <= s.stuntComboWindowMs;
    s.stuntChain = chained ? s.stuntChain + 1 : 1;
    s.stuntComboWindowMs = rules::ComboWindowMs;

    const rules::Turns turns = CountTurns(s.stuntRotation);
    const float direction = s.stuntLandingDirection;
    ReplayStuntEvent event;
    event.figure = StuntFigure(turns);
    event.degree = TurnDegrees(turns);
    event.straightLanding = GmMath::Abs(direction) >= rules::StraightLandingCosine;
    event.reverseLanding = direction < 0.0f;
    event.masterJump = s.stuntMasterJump != 0 && event.degree != 0;
    event.chain = s.stuntChain;
    event.bonus = StuntBonus(event.chain, event.straightLanding, event.masterJump, turns);
    event.score = StuntScore(StuntBasePoints(turns, airTimeMs), event.bonus);

    s.stuntsScore = SaturatingAdd(s.stuntsScore, event.score);
    u32& figureScore = s.stuntFigureScores[event.figure];
    figureScore = SaturatingAdd(figureScore, event.score);
    if (stunts.events.count == CudaStuntEventCapacity) {
        return false;
    }
    stunts.events.values[stunts.events.count++] = event;
    return true;
}

VANTOREL_HOST_DEVICE inline bool Land(const CandidateStunts& stunts, const ReplayStuntSimulationState& record)
{
    CudaStuntState& s = stunts.state;
    s.stuntInProgress = 0;
    const u32 airTimeMs = record.tickTimeMs - s.stuntTakeoffTick;
    if (airTimeMs < rules::MinimumAirTimeMs) {
        return true;
    }
    s.stuntPreviousLandingTick = s.stuntLandingTick;
    s.stuntLandingTick = record.tickTimeMs;
    s.stuntLandingDirection = LandingDirection(s.stuntLocationHistory[0], record.vehicleLocation);
    s.stuntBadLanding = IsBadLanding(record) ? 1 : 0;
    if (s.stuntBadLanding != 0) {
        s.stuntChain = 0;
        s.stuntComboWindowMs = 0;
        return true;
    }
    return ScoreLanding(stunts, airTimeMs);
}

}  // namespace candidate_stunt_rules_detail

// The record of one tick for the rules; a record that marks the race start
// starts a new stunt run.
VANTOREL_HOST_DEVICE inline void SetCandidateStuntRecord(const CandidateStunts& stunts,
                                                         const ReplayStuntSimulationState& record)
{
    CudaStuntState& s = stunts.state;
    s.replayStuntState = record;
    s.replayStuntStateAvailable = 1;
    if (record.raceStart) {
        s.replayStuntsRaceStartTimeMs = record.tickTimeMs;
        candidate_stunt_rules_detail::ResetStunts(stunts);
    }
}

// The stunt rules for the record last set; false when a scored stunt finds
// the log full.
VANTOREL_HOST_DEVICE inline bool UpdateCandidateStunts(const CandidateStunts& stunts)
{
    namespace d = candidate_stunt_rules_detail;
    CudaStuntState& s = stunts.state;
    if (s.replayStuntsEnabled == 0 || s.replayStuntStateAvailable == 0 || s.replayStuntsRaceStartTimeMs == CudaNoTick) {
        return true;
    }
    const ReplayStuntSimulationState& record = s.replayStuntState;
    const u32 inputs = s.stuntInputHistorySize;
    if (inputs != 0 && record.tickTimeMs <= s.stuntInputHistory[inputs - 1].tickTimeMs) {
        return true;
    }
    const bool hasPreviousLocation = s.stuntLocationHistorySize != 0;
    VIdavuDerorOdor::ReplayStuntInputSnapshot snapshot;
    snapshot.tickTimeMs = record.tickTimeMs;
    snapshot.lastChangeTimeMs = record.inputLastChangeTimeMs;
    d::Append(s.stuntInputHistory, s.stuntInputHistorySize, snapshot);
    d::Append(s.stuntLocationHistory, s.stuntLocationHistorySize, record.vehicleLocation);

    const bool airborne = !record.hasWheelContact && !record.hasBodyContact;
    if (record.finishRace) {
        // A finish press ends the stunt run; only a new race start begins another.
        d::DropFlight(s);
        s.replayStuntsRaceStartTimeMs = CudaNoTick;
        return true;
    }
    bool logged = true;
    if (stunts.progress.raceCompleted || record.noGroundFrictionGuard) {
        d::DropFlight(s);
    } else if (airborne) {
        d::Fly(s, record, hasPreviousLocation);
    } else if (s.stuntInProgress != 0) {
        logged = d::Land(stunts, record);
    }
    s.stuntPreviousLocation = record.vehicleLocation;

    const u32 limit = s.replayStuntsTimeLimitMs;
    const u32 start = s.replayStuntsRaceStartTimeMs;
    if (limit != 0 && s.stuntScoreAtTimeLimit.present == 0 && record.tickTimeMs >= start &&
        record.tickTimeMs - start >= limit) {
        s.stuntScoreAtTimeLimit.present = 1;
        s.stuntScoreAtTimeLimit.value = s.stuntsScore;
    }
    return logged;
}

// A respawn costs points and ends the flight and the chain; the car jumps,
// so no approach spans it.
VANTOREL_HOST_DEVICE inline void ApplyCandidateStuntRespawnPenalty(const CandidateStunts& stunts)
{
    namespace d = candidate_stunt_rules_detail;
    CudaStuntState& s = stunts.state;
    if (s.replayStuntsEnabled == 0) {
        return;
    }
    s.stuntsScore = d::SaturatingSubtract(s.stuntsScore, replay_stunt_rules::RespawnPenaltyPoints);
    d::DropFlight(s);
    s.stuntChain = 0;
    s.stuntComboWindowMs = 0;
    d::Clear(s.stuntLocationHistory, s.stuntLocationHistorySize);
}

// The score at the time limit (the current one when none was latched) less
// a point per whole step of overtime.
VANTOREL_HOST_DEVICE inline void ApplyCandidateStuntTimePenalty(const CandidateStunts& stunts, u32 overtimeMs)
{
    CudaStuntState& s = stunts.state;
    if (s.replayStuntsEnabled == 0) {
        return;
    }
    const u32 latched = s.stuntScoreAtTimeLimit.present != 0 ? s.stuntScoreAtTimeLimit.value : s.stuntsScore;
    s.stuntsScore =
        candidate_stunt_rules_detail::SaturatingSubtract(latched, overtimeMs / replay_stunt_rules::TimePenaltyStepMs);
}

}  // namespace vantorel::simulation::gpu_kernels
