/*
 * Checks the rules behind stunt scoring one stage at a time: the turn between two orientations,
 * the turns counted per axis, the figure and degree they give, then points, bonus and score. The
 * landing checks cover the direction of arrival and what spoils it. No race runs here; rotations
 * come from Turned or are written by hand.
 */
#include "engine/race/ReplayStuntRules.h"

#include "engine/race/StuntRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace replay_stunt_rules_test {

using namespace replay_stunt_rules;
using race_test::Turned;

constexpr float Pi = std::numbers::pi_v<float>;

TEST(ReplayStuntRules, ATicksTurnIsMeasuredAboutTheCarsOwnAxes)
{
    GmMat3 identity;
    identity.SetIdentity();
    const GmVec3 none = TickRotation(identity, identity);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    EXPECT_EQ(none.z, 0.0f);
    for (u32 axis = 0; axis < 3; ++axis) {
        // A turn about one axis appears in that component with its sign and leaves the next axis
        // at zero; the modulo wraps axis 2 back to 0.
        const GmVec3 turn = TickRotation(identity, Turned(axis, -0.1f));
        EXPECT_NEAR(turn.Component(static_cast<GmAxis>(axis)), -0.1f, 1e-6f) << "axis " << axis;
        EXPECT_NEAR(turn.Component(static_cast<GmAxis>((axis + 1) % 3)), 0.0f, 1e-6f);
    }
    // The turn is relative to the previous orientation, not to the world.
    const GmVec3 relative = TickRotation(Turned(1, 1.0f), Turned(1, 1.25f));
    EXPECT_NEAR(relative.y, 0.25f, 1e-6f);
    // Nose down is a positive flip.
    EXPECT_LT(Turned(0, 0.1f).basisZ.y, 0.0f);
    EXPECT_GT(TickRotation(identity, Turned(0, 0.1f)).x, 0.0f);
}

// One rotation in radians with the result expected from it. In the rotation x is the flip, y the
// spin and z the roll, whereas Turns lists spins, flips and rolls first and their three signs
// after.
struct TurnCase {
    std::string name;
    GmVec3 rotation;
    Turns turns;
    u32 figure;
    u32 degree;
};

class TurnCount : public testing::TestWithParam<TurnCase> {};

TEST_P(TurnCount, GivesFigureAndDegree)
{
    const TurnCase& c = GetParam();
    const Turns turns = CountTurns(c.rotation);
    EXPECT_EQ(turns, c.turns);
    EXPECT_EQ(Figure(turns), c.figure);
    EXPECT_EQ(Degree(turns), c.degree);
}

// Spins count in half turns, flips and rolls in whole ones, and spins and flips are granted a
// little early: 0.76 Pi is already a half spin, 1.52 Pi a full flip. The figure is a base-three
// number, spin times 9 plus flip times 3 plus roll, with 1 for positive and 2 for negative, so a
// negative spin with a positive roll is 18 + 1. Degrees add up: 180 + 360 + 360 = 900.
const TurnCase turnCases[] = {
    {"NoTurn", {0.3f, 0.5f, -0.4f}, {}, ReplayStuntFigure_StraightJump, 0},
    {"SpinShortOfItsLead", {0.0f, 0.74f * Pi, 0.0f}, {}, ReplayStuntFigure_StraightJump, 0},
    {"HalfSpin", {0.0f, 0.76f * Pi, 0.0f}, {1, 0, 0, 1, 0, 0}, ReplayStuntFigure_SpinPositive, 180},
    {"SpinNegative", {0.0f, -Pi, 0.0f}, {1, 0, 0, -1, 0, 0}, ReplayStuntFigure_SpinNegative, 180},
    {"OneAndAHalfSpins", {0.0f, 3.0f * Pi, 0.0f}, {3, 0, 0, 1, 0, 0}, ReplayStuntFigure_SpinPositive, 540},
    {"FrontFlip", {1.52f * Pi, 0.0f, 0.0f}, {0, 1, 0, 0, 1, 0}, ReplayStuntFigure_FrontFlip, 360},
    {"FlipShortOfItsLead", {1.48f * Pi, 0.0f, 0.0f}, {}, ReplayStuntFigure_StraightJump, 0},
    {"DoubleBackFlip", {-4.0f * Pi, 0.0f, 0.0f}, {0, 2, 0, 0, -1, 0}, ReplayStuntFigure_BackFlip, 720},
    {"SpinWithRoll", {0.2f, -Pi, 2.0f * Pi}, {1, 0, 1, -1, 0, 1}, 18 + 1, 540},
    {"AllThreeAxes", {-2.0f * Pi, Pi, -2.0f * Pi}, {1, 1, 1, 1, -1, -1}, 9 + 6 + 2, 900},
    {"NotFinite", {NAN, INFINITY, -INFINITY}, {}, ReplayStuntFigure_StraightJump, 0},
};

INSTANTIATE_TEST_SUITE_P(Rotations, TurnCount, testing::ValuesIn(turnCases),
                         [](const testing::TestParamInfo<TurnCase>& param) { return param.param.name; });

TEST(ReplayStuntRules, EveryAirFigureHasItsOwnSlot)
{
    bool seen[FigureCount] = {};
    for (int spin = -1; spin <= 1; ++spin) {
        for (int flip = -1; flip <= 1; ++flip) {
            for (int roll = -1; roll <= 1; ++roll) {
                const Turns turns{spin != 0 ? 1u : 0u, flip != 0 ? 1u : 0u, roll != 0 ? 1u : 0u, spin, flip, roll};
                const u32 figure = Figure(turns);
                // Asserted rather than expected, because the figure indexes seen next.
                ASSERT_LT(figure, AirFigureCount);
                EXPECT_FALSE(seen[figure]);
                seen[figure] = true;
            }
        }
    }
}

TEST(ReplayStuntRules, PointsAndBonus)
{
    const Turns none;
    const Turns spins{2, 0, 0, 1, 0, 0};
    const Turns spinAndFlip{1, 1, 0, 1, 1, 0};
    // Each whole 100 ms of air gives a point, so 1250 ms gives 12. Turning about two axes doubles
    // the turn points, and a sum too large for u32 stays at its maximum.
    EXPECT_EQ(BasePoints(none, 1250), 12u);
    EXPECT_EQ(BasePoints(spins, 800), 8u + 20u);
    EXPECT_EQ(BasePoints(spinAndFlip, 1000), 10u + (10u + 20u) * 2u);
    EXPECT_EQ(BasePoints({0xFFFFFFFFu, 0, 0, 1, 0, 0}, 1000), 0xFFFFFFFFu);

    EXPECT_EQ(Bonus(1, false, false, spins), 1.0f);
    EXPECT_EQ(Bonus(0, false, false, spins), 1.0f);
    // Each earlier stunt in the chain adds 0.25, so the third gets 1 + 2 * 0.25. A straight
    // landing adds 0.5 and a master jump 1, which makes the last case 1 + 0.25 + 0.5 + 1 = 2.75.
    EXPECT_EQ(Bonus(3, false, false, spins), 1.5f);
    EXPECT_EQ(Bonus(20, false, false, spins), 3.0f) << "the chain bonus stops after 8 earlier stunts";
    EXPECT_EQ(Bonus(1, true, false, spins), 1.5f);
    EXPECT_EQ(Bonus(1, false, true, none), 1.0f) << "a master jump must turn";
    EXPECT_EQ(Bonus(2, true, true, spins), 2.75f);

    EXPECT_EQ(Score(70, 1.5f), 105u);
    // Fractions are dropped: 3 * 1.25 = 3.75 scores 3.
    EXPECT_EQ(Score(3, 1.25f), 3u);
    EXPECT_EQ(Score(0xFFFFFFFFu, 3.0f), 0xFFFFFFFFu);
    EXPECT_EQ(Score(5, NAN), 0u);
}

TEST(ReplayStuntRules, LandingDirectionAndBadLandings)
{
    GmIso4 start;
    start.SetIdentity();
    GmIso4 ahead = start;
    ahead.translation = {0.0f, -1.0f, 4.0f};
    // The result is the cosine between the landed car's z axis and its travel. The drop counts in
    // the length, hence 4 / sqrt(1 + 16).
    EXPECT_NEAR(LandingDirection(start, ahead), 4.0f / std::sqrt(17.0f), 1e-6f);
    GmIso4 backwards = ahead;
    backwards.rotation = Turned(1, Pi);
    EXPECT_LT(LandingDirection(start, backwards), -0.9f);
    GmIso4 sideways = start;
    sideways.translation = {3.0f, 0.0f, 0.0f};
    EXPECT_EQ(LandingDirection(start, sideways), 0.0f);
    EXPECT_EQ(LandingDirection(start, start), 1.0f) << "no travel counts as forwards";

    // The two angles matter only with body contact, so even 1 and 1 pass here; without wheel
    // contact the landing is bad whatever the angles.
    EXPECT_FALSE(IsBadLanding(true, false, 1.0f, 1.0f));
    EXPECT_FALSE(IsBadLanding(true, true, 0.2f, 0.4f));
    EXPECT_TRUE(IsBadLanding(false, false, 0.0f, 0.0f));
    EXPECT_TRUE(IsBadLanding(false, true, 0.0f, 0.0f));
    EXPECT_TRUE(IsBadLanding(true, true, 0.5f, 0.0f));
    EXPECT_TRUE(IsBadLanding(true, true, 0.0f, 0.75f));
}

}  // namespace replay_stunt_rules_test
