#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmVec3.h"

// The stunt scoring of this workbench, as pure rules on plain values; the
// race applies them tick by tick. The rules are our own and do not match
// the game's scores: docs/race-rules.md tells them with their reasons.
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

// The turn of one tick, from the car's previous orientation to its current
// one, about its own axes: x the flip (nose down positive), y the spin, z the
// roll; radians.
GmVec3 TickRotation(const GmMat3& previous, const GmMat3& current);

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
Turns CountTurns(const GmVec3& rotation);

u32 Figure(const Turns& turns);
u32 Degree(const Turns& turns);
// One point per whole 100 ms in the air, plus 10 per half spin and 20 per
// flip or roll, the turn points multiplied by the number of axes turned.
u32 BasePoints(const Turns& turns, u32 airTimeMs);
// 1, plus 0.25 per earlier stunt of the chain (at most 8), plus 0.5 for a
// straight landing, plus 1 for a master jump that turned.
float Bonus(u32 chain, bool straightLanding, bool masterJump, const Turns& turns);
// The base points times the bonus in binary32, truncated; saturated.
u32 Score(u32 basePoints, float bonus);

// The cosine between the car's nose at landing and its travel from
// approachStart to the landing; 1 when it did not move.
float LandingDirection(const GmIso4& approachStart, const GmIso4& landing);
// Landed on the body: no wheel touches, or the body touches something at or
// above its waist.
bool IsBadLanding(bool hasWheelContact, bool hasBodyContact, float bodyContactVerticalAngle,
                  float bodyContactHorizontalAngle);

// a - b, not below 0.
constexpr u32 SaturatingSubtract(u32 a, u32 b) { return a > b ? a - b : 0; }
// a + b, not above 4294967295.
constexpr u32 SaturatingAdd(u32 a, u32 b) { return a > 0xFFFFFFFFu - b ? 0xFFFFFFFFu : a + b; }

}  // namespace replay_stunt_rules
