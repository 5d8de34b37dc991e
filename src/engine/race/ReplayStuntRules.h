#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/PortableElementaryFunctions.h"
#include "engine/core/math/GmAxis.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmScalar.h"
#include "engine/core/math/GmVec3.h"

// The stunt scoring of this workbench, as pure rules on plain values, for
// the host and the GPU kernels alike; ReplayStuntRunRules.h applies them
// tick by tick. The rules are our own and do not match the game's scores:
// docs/race-rules.md tells them with their reasons.
namespace replay_stunt_rules {

// Slots in the per-figure score table. The air figures use the first 27:
// the figure of a jump is three base-3 digits (spin, flip, roll), each 0 for
// no turn, 1 for a turn the positive way and 2 the negative way.
inline constexpr u32 FigureCount = 39;
inline constexpr u32 AirFigureCount = 27;
enum ReplayStuntFigure : u32 {
    ReplayStuntFigure_StraightJump = 0,
    ReplayStuntFigure_RollPositive = 1,
    ReplayStuntFigure_RollNegative = 2,
    ReplayStuntFigure_FrontFlip = 3,
    ReplayStuntFigure_BackFlip = 6,
    ReplayStuntFigure_SpinPositive = 9,
    ReplayStuntFigure_SpinNegative = 18,
};

inline constexpr u32 InputHistoryCapacity = 32;
inline constexpr u32 LocationHistoryCapacity = 20;
// A flight shorter than this is a bump, not a stunt.
inline constexpr u32 MinimumAirTimeMs = 300;
// A stunt whose take-off lies within this window after the last landing
// extends that landing's chain.
inline constexpr u32 ComboWindowMs = 2000;
inline constexpr u32 RespawnPenaltyPoints = 50;
// Overtime costs one point per whole 100 ms.
inline constexpr u32 TimePenaltyStepMs = 100;
// The cosine between the car's nose and its approach above which, either
// way round, a landing is straight.
inline constexpr float StraightLandingCosine = 0.95f;

}  // namespace replay_stunt_rules

namespace replay_stunt_rules_detail {

inline constexpr float Pi = vantorel::BitCast<float>(0x40490FDBu);
inline constexpr float HalfPi = vantorel::BitCast<float>(0x3FC90FDBu);
inline constexpr float QuarterPi = vantorel::BitCast<float>(0x3F490FDBu);
inline constexpr float TwoPi = vantorel::BitCast<float>(0x40C90FDBu);
// Far more turns than any flight makes; keeps the counts and degrees in range.
inline constexpr float MaximumTurns = 1000000.0f;
inline constexpr u32 MaximumChainBonusSteps = 8;

// Element (i, j) of previous^T x current: column i of one dotted with column j of the other.
VANTOREL_HOST_DEVICE inline float RelativeElement(const GmMat3& previous, const GmMat3& current, GmAxis i, GmAxis j)
{
    return previous.Basis(i).Dot(current.Basis(j));
}

// The angle about the axis whose plane holds a and b: sine from the skew
// part, cosine from the two diagonal entries.
VANTOREL_HOST_DEVICE inline float PlaneAngle(const GmMat3& previous, const GmMat3& current, GmAxis a, GmAxis b)
{
    const float sine = (RelativeElement(previous, current, b, a) - RelativeElement(previous, current, a, b)) * 0.5f;
    const float cosine = (RelativeElement(previous, current, a, a) + RelativeElement(previous, current, b, b)) * 0.5f;
    return binary32_portable::Atan2(sine, cosine);
}

// floor((|angle| + lead) / period), 0 for a non-finite angle.
VANTOREL_HOST_DEVICE inline u32 WholeTurns(float angle, float lead, float period)
{
    if (!(angle - angle == 0.0f)) {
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

}  // namespace replay_stunt_rules_detail

namespace replay_stunt_rules {

// The turn of one tick, from the car's previous orientation to its current
// one, about its own axes: x the flip (nose down positive), y the spin, z the
// roll; radians.
VANTOREL_HOST_DEVICE inline GmVec3 TickRotation(const GmMat3& previous, const GmMat3& current)
{
    namespace d = replay_stunt_rules_detail;
    const float flip = d::PlaneAngle(previous, current, GmAxis::Y, GmAxis::Z);
    const float spin = d::PlaneAngle(previous, current, GmAxis::Z, GmAxis::X);
    const float roll = d::PlaneAngle(previous, current, GmAxis::X, GmAxis::Y);
    return {flip, spin, roll};
}

// Whole turns of a flight's accumulated rotation (see TickRotation): half
// turns count for the spin, which lands the car backwards, whole ones for
// flips and rolls, which land it on its wheels. Each counts from 45 degrees
// (spin) or 90 degrees (flip, roll) short of it.
struct Turns {
    u32 spinHalfTurns = 0;
    u32 flipTurns = 0;
    u32 rollTurns = 0;
    // The sign of each turn: +1, -1, or 0 without turns.
    int spinSign = 0;
    int flipSign = 0;
    int rollSign = 0;

    friend bool operator==(const Turns&, const Turns&) = default;
};

VANTOREL_HOST_DEVICE inline Turns CountTurns(const GmVec3& rotation)
{
    namespace d = replay_stunt_rules_detail;
    Turns turns;
    turns.spinHalfTurns = d::WholeTurns(rotation.y, d::QuarterPi, d::Pi);
    turns.flipTurns = d::WholeTurns(rotation.x, d::HalfPi, d::TwoPi);
    turns.rollTurns = d::WholeTurns(rotation.z, d::HalfPi, d::TwoPi);
    turns.spinSign = d::TurnSign(turns.spinHalfTurns, rotation.y);
    turns.flipSign = d::TurnSign(turns.flipTurns, rotation.x);
    turns.rollSign = d::TurnSign(turns.rollTurns, rotation.z);
    return turns;
}

VANTOREL_HOST_DEVICE inline u32 Figure(const Turns& turns)
{
    namespace d = replay_stunt_rules_detail;
    return 9 * d::FigureDigit(turns.spinSign) + 3 * d::FigureDigit(turns.flipSign) + d::FigureDigit(turns.rollSign);
}

VANTOREL_HOST_DEVICE inline u32 Degree(const Turns& turns)
{
    return 180 * turns.spinHalfTurns + 360 * (turns.flipTurns + turns.rollTurns);
}

// One point per whole 100 ms in the air, plus 10 per half spin and 20 per
// flip or roll, the turn points multiplied by the number of axes turned;
// saturated.
VANTOREL_HOST_DEVICE inline u32 BasePoints(const Turns& turns, u32 airTimeMs)
{
    const u64 turnPoints = 10ull * turns.spinHalfTurns + 20ull * (u64{turns.flipTurns} + turns.rollTurns);
    const u64 axes = u64{turns.spinHalfTurns != 0} + u64{turns.flipTurns != 0} + u64{turns.rollTurns != 0};
    const u64 points = airTimeMs / 100 + turnPoints * (axes > 1 ? axes : 1);
    return points > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<u32>(points);
}

// 1, plus 0.25 per earlier stunt of the chain (at most 8), plus 0.5 for a
// straight landing, plus 1 for a master jump that turned.
VANTOREL_HOST_DEVICE inline float Bonus(u32 chain, bool straightLanding, bool masterJump, const Turns& turns)
{
    namespace d = replay_stunt_rules_detail;
    const u32 steps = chain > 0 ? chain - 1 : 0;
    const u32 earlier = steps < d::MaximumChainBonusSteps ? steps : d::MaximumChainBonusSteps;
    float bonus = 1.0f + 0.25f * static_cast<float>(earlier);
    if (straightLanding) {
        bonus = bonus + 0.5f;
    }
    if (masterJump && Degree(turns) != 0) {
        bonus = bonus + 1.0f;
    }
    return bonus;
}

// The base points times the bonus in binary32, truncated; saturated.
VANTOREL_HOST_DEVICE inline u32 Score(u32 basePoints, float bonus)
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

// The cosine between the car's nose at landing and its travel from
// approachStart to the landing; 1 when it did not move.
VANTOREL_HOST_DEVICE inline float LandingDirection(const GmIso4& approachStart, const GmIso4& landing)
{
    const GmVec3 travel = GmMath::Subtract(landing.translation, approachStart.translation);
    const float lengthSquared = travel.LengthSquaredYXZ();
    if (!(lengthSquared > 1e-6f)) {
        return 1.0f;
    }
    return travel.Dot(landing.GetDir()) / binary32_portable::Sqrt(lengthSquared);
}

// Landed on the body: no wheel touches, or the body touches something at or
// above its waist.
VANTOREL_HOST_DEVICE inline bool IsBadLanding(bool hasWheelContact, bool hasBodyContact,
                                              float bodyContactVerticalAngle, float bodyContactHorizontalAngle)
{
    if (!hasWheelContact) {
        return true;
    }
    return hasBodyContact && (bodyContactVerticalAngle >= 0.5f || bodyContactHorizontalAngle >= 0.5f);
}

// a - b, not below 0.
VANTOREL_HOST_DEVICE constexpr u32 SaturatingSubtract(u32 a, u32 b) { return a > b ? a - b : 0; }
// a + b, not above 4294967295.
VANTOREL_HOST_DEVICE constexpr u32 SaturatingAdd(u32 a, u32 b) { return a > 0xFFFFFFFFu - b ? 0xFFFFFFFFu : a + b; }

}  // namespace replay_stunt_rules
