/*
 * Scores stunts from a car's rotation and landing. TickRotation measures the turn between two
 * orientations, CountTurns makes signed whole turns from a rotation, and Figure, Degree and
 * BasePoints read those counts; Score then multiplies base points by a bonus such as Bonus
 * returns. The functions keep no state, so the caller holds any running rotation and chain count.
 * Landing direction and bad landings are judged separately.
 */
#include "engine/race/ReplayStuntRules.h"

#include "engine/core/binary32/ElementaryFunctions.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace replay_stunt_rules_detail {

constexpr float Pi = std::bit_cast<float>(0x40490FDBu);
constexpr float HalfPi = std::bit_cast<float>(0x3FC90FDBu);
constexpr float QuarterPi = std::bit_cast<float>(0x3F490FDBu);
constexpr float TwoPi = std::bit_cast<float>(0x40C90FDBu);
// Far more turns than any flight makes; keeps the counts and degrees in range.
constexpr float MaximumTurns = 1000000.0f;
// Eight steps of 0.25 add at most 2.0, reached at chain 9.
constexpr u32 MaximumChainBonusSteps = 8;

// Element (i, j) of previous^T x current: column i of one dotted with column j of the other.
float RelativeElement(const GmMat3& previous, const GmMat3& current, GmAxis i, GmAxis j)
{
    return previous.Basis(i).Dot(current.Basis(j));
}

// The angle about the axis whose plane holds a and b: sine from the skew
// part, cosine from the two diagonal entries.
float PlaneAngle(const GmMat3& previous, const GmMat3& current, GmAxis a, GmAxis b)
{
    const float sine = (RelativeElement(previous, current, b, a) - RelativeElement(previous, current, a, b)) * 0.5f;
    const float cosine = (RelativeElement(previous, current, a, a) + RelativeElement(previous, current, b, b)) * 0.5f;
    return CIatan2(sine, cosine);
}

// floor((|angle| + lead) / period), 0 for a non-finite angle.
u32 WholeTurns(float angle, float lead, float period)
{
    if (!std::isfinite(angle)) {
        return 0;
    }
    const float turns = (std::fabs(angle) + lead) / period;
    if (!(turns >= 1.0f)) {
        return 0;
    }
    // The cap comes before the cast, since converting a float beyond the u32 range is undefined.
    return static_cast<u32>(std::min(turns, MaximumTurns));
}

int TurnSign(u32 turns, float angle)
{
    if (turns == 0) {
        return 0;
    }
    return angle > 0.0f ? 1 : -1;
}

u32 FigureDigit(int sign)
{
    return sign > 0 ? 1u : sign < 0 ? 2u : 0u;
}

u32 SaturateToU32(u64 value)
{
    return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<u32>(value);
}

}  // namespace replay_stunt_rules_detail

namespace replay_stunt_rules {

// Each angle comes from an arctangent and stays within half a turn, so a larger rotation between
// two ticks would read as a shorter one the other way.
GmVec3 TickRotation(const GmMat3& previous, const GmMat3& current)
{
    namespace d = replay_stunt_rules_detail;
    const float flip = d::PlaneAngle(previous, current, GmAxis::Y, GmAxis::Z);
    const float spin = d::PlaneAngle(previous, current, GmAxis::Z, GmAxis::X);
    const float roll = d::PlaneAngle(previous, current, GmAxis::X, GmAxis::Y);
    return {flip, spin, roll};
}

// The lead forgives an unfinished turn: a spin counts from 135 degrees, as (135 + 45) / 180 = 1,
// and a flip or roll from 270, as (270 + 90) / 360 = 1.
Turns CountTurns(const GmVec3& rotation)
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

// Three base-3 digits, spin highest: positive spin, no flip and negative roll give 9 + 0 + 2 = 11.
u32 Figure(const Turns& turns)
{
    namespace d = replay_stunt_rules_detail;
    return 9 * d::FigureDigit(turns.spinSign) + 3 * d::FigureDigit(turns.flipSign) + d::FigureDigit(turns.rollSign);
}

u32 Degree(const Turns& turns)
{
    return 180 * turns.spinHalfTurns + 360 * (turns.flipTurns + turns.rollTurns);
}

// Turning about several axes multiplies the turn points: two half spins and one flip in 2500 ms
// give 25 + (20 + 20) * 2 = 105.
u32 BasePoints(const Turns& turns, u32 airTimeMs)
{
    namespace d = replay_stunt_rules_detail;
    const u64 turnPoints = 10ull * turns.spinHalfTurns + 20ull * (u64{turns.flipTurns} + turns.rollTurns);
    const u64 axes = u64{turns.spinHalfTurns != 0} + u64{turns.flipTurns != 0} + u64{turns.rollTurns != 0};
    return d::SaturateToU32(airTimeMs / 100 + turnPoints * std::max<u64>(axes, 1));
}

float Bonus(u32 chain, bool straightLanding, bool masterJump, const Turns& turns)
{
    namespace d = replay_stunt_rules_detail;
    // Chains 0 and 1 both add nothing; the test keeps 0 - 1 from wrapping to a huge count.
    const u32 earlier = std::min(chain > 0 ? chain - 1 : 0, d::MaximumChainBonusSteps);
    float bonus = 1.0f + 0.25f * static_cast<float>(earlier);
    if (straightLanding) {
        bonus = bonus + 0.5f;
    }
    if (masterJump && Degree(turns) != 0) {
        bonus = bonus + 1.0f;
    }
    return bonus;
}

u32 Score(u32 basePoints, float bonus)
{
    const float points = static_cast<float>(basePoints) * bonus;
    // Written negated so that NaN also gives 0.
    if (!(points >= 0.0f)) {
        return 0;
    }
    if (!(points < 4294967296.0f)) {
        return 0xFFFFFFFFu;
    }
    return static_cast<u32>(points);
}

// With a unit direction this is the cosine between travel and heading: 1 forwards, -1 backwards.
// Travel of about 0.001 or less counts as forwards, which also avoids dividing by zero.
float LandingDirection(const GmIso4& approachStart, const GmIso4& landing)
{
    const GmVec3 travel = landing.translation - approachStart.translation;
    const float lengthSquared = travel.LengthSquaredYXZ();
    if (!(lengthSquared > 1e-6f)) {
        return 1.0f;
    }
    return travel.Dot(landing.GetDir()) / CIsqrt(lengthSquared);
}

bool IsBadLanding(bool hasWheelContact, bool hasBodyContact, float bodyContactVerticalAngle,
                  float bodyContactHorizontalAngle)
{
    if (!hasWheelContact) {
        return true;
    }
    // Body contact alone does not spoil a landing; one of the angles must reach 0.5.
    return hasBodyContact && (bodyContactVerticalAngle >= 0.5f || bodyContactHorizontalAngle >= 0.5f);
}

}  // namespace replay_stunt_rules
