/*
 * Checks the velocity target, which scores either the total speed or the signed part of it along a
 * wanted direction, larger being better. Settings are validated and the direction is scaled to
 * length 1 before an evaluator uses them. A session then measures one view at a time and may
 * refuse it when the motion points too far from that direction. The description is written by a
 * separate Describe call, which ScoreOnce makes for the tests.
 */
#include "search/targets/VelocityTarget.h"

#include "search/SearchTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quenwick {
namespace velocity_target_test {

using test::MovingAt;
using test::With;

const SettingsMap kDefaults = VelocityEvaluator::DefaultSettings();

std::optional<IterationScore> ScoreOnce(const SettingsMap& settings, const StateView& view)
{
    // The handle to the evaluator ends with this statement while the session is used further, so a
    // session has to work without its caller holding the evaluator.
    const auto session = CreateVelocityEvaluator(settings, 10)->CreateSession();
    std::optional<IterationScore> score = session->Evaluate(std::nullopt, view);
    // Alignment can refuse a view, so there may be no score to describe.
    if (score) {
        session->Describe(*score);
    }
    return score;
}

TEST(VelocityTarget, ThePlanStartsAtTheLaterOfBoundaryAndMinimum)
{
    const auto evaluator = CreateVelocityEvaluator(kDefaults, 10);
    // The default window is 1000 to 6000 ms. A boundary of 500 is raised to 1000, while 2000 is
    // already later and stays.
    EXPECT_EQ(evaluator->Plan(6000, 500, 10).startMs, 1000);
    EXPECT_EQ(evaluator->Plan(6000, 500, 10).endMs, 6000);
    EXPECT_EQ(evaluator->Plan(6000, 2000, 10).startMs, 2000);
    // Target times are not moved onto the input timeline nor cut to the
    // horizon: a 3000 ms run keeps the 6000 ms end, which the search engine
    // refuses with a clear message instead of observing nothing.
    EXPECT_EQ(evaluator->Plan(3000, 1010, 10).endMs, 6000);
}

TEST(VelocityTarget, SettingsAreRefusedWithTheFirstProblem)
{
    struct Case {
        SettingsMap settings;
        std::uint32_t tick;
        std::optional<std::string> error;
    };
    // Most cases change one or two defaults, so the expected message belongs to that change. A
    // zero direction is accepted in total mode without alignment, where nothing uses it, and
    // refused once alignment or projected mode needs it. Of the times, 900 comes before the
    // default minimum of 1000, and 1005 is not a multiple of the 10 ms tick. The last case has
    // valid settings and fails on the tick length alone.
    const Case cases[] = {
        {kDefaults, 10, std::nullopt},
        {With(kDefaults, {{"mode", "Projected"}}), 10, "velocity settings contain invalid values"},
        {With(kDefaults, {{"alignmentEnabled", "yes"}}), 10, "velocity settings contain invalid values"},
        {With(kDefaults, {{"minTimeMs", "-5"}}), 10, "velocity settings contain invalid values"},
        {With(kDefaults, {{"minTimeMs", " 5"}}), 10, "velocity settings contain invalid values"},
        {With(kDefaults, {{"directionY", "nan"}}), 10, "velocity settings contain invalid values"},
        {With(kDefaults, {{"directionX", "0"}}), 10, std::nullopt},
        {With(kDefaults, {{"directionX", "0"}, {"alignmentEnabled", "true"}}), 10,
         "velocity direction must be non-zero"},
        {With(kDefaults, {{"directionX", "0"}, {"mode", "projected"}}), 10, "velocity direction must be non-zero"},
        {With(kDefaults, {{"minAlignmentPercent", "100.5"}}), 10, "minimum alignment must be between -100 and 100"},
        {With(kDefaults, {{"minAlignmentPercent", "100"}}), 10, std::nullopt},
        {With(kDefaults, {{"maxTimeMs", "900"}}), 10, "evaluation maximum must not precede minimum"},
        {With(kDefaults, {{"minTimeMs", "1005"}}), 10, "evaluation times must align to whole ticks"},
        {With(kDefaults, {{"minTimeMs", "0"}}), 10, std::nullopt},
        {With(kDefaults, {{"extra", "1"}}), 10, "unknown setting: extra"},
        {kDefaults, 0, "tick duration must be greater than zero"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValidateVelocitySettings(c.settings, c.tick), c.error) << c.error.value_or("valid");
    }
}

TEST(VelocityTarget, TheDirectionIsNormalised)
{
    // The direction (3, 0, 4) has length 5, which gives (0.6, 0, 0.8). The error pointer may be
    // null when the caller wants no message.
    const auto parsed = ParseVelocitySettings(With(kDefaults, {{"directionX", "3"}, {"directionZ", "4"}}), nullptr);
    ASSERT_TRUE(parsed);
    EXPECT_DOUBLE_EQ(parsed->directionX, 0.6);
    EXPECT_EQ(parsed->directionY, 0.0);
    EXPECT_DOUBLE_EQ(parsed->directionZ, 0.8);
    // Percent becomes a fraction, so the default of -100 is -1, the lowest cosine there is, and
    // refuses no direction of motion.
    EXPECT_EQ(parsed->minAlignment, -1.0);
    std::string error;
    EXPECT_FALSE(ParseVelocitySettings({}, &error));
    EXPECT_EQ(error, "velocity settings contain invalid values");
}

TEST(VelocityTarget, TotalModeScoresTheSpeed)
{
    const auto score = ScoreOnce(kDefaults, MovingAt(1000, 3, 0, -4));
    ASSERT_TRUE(score);
    EXPECT_EQ(score->score, 5.0);
    EXPECT_EQ(score->timeMs, 1000.0);
    EXPECT_EQ(score->description, "Velocity: 5 m/s at 00:00:01");
    // Without alignment a car at rest is a valid view with speed 0; the next test shows alignment
    // refusing it.
    EXPECT_EQ(ScoreOnce(kDefaults, MovingAt(1000, 0, 0, 0))->score, 0.0);
}

TEST(VelocityTarget, AlignmentRefusesMotionAwayFromTheDirection)
{
    const SettingsMap aligned = With(kDefaults, {{"alignmentEnabled", "true"}, {"minAlignmentPercent", "10"}});
    // A car at rest has no direction to compare. Motion along z is at right angles to the default
    // x direction, a cosine of 0, which is below the required 0.1.
    EXPECT_FALSE(ScoreOnce(aligned, MovingAt(1000, 0, 0, 0)));
    EXPECT_FALSE(ScoreOnce(aligned, MovingAt(1000, 0, 0, 5)));
    // The cosine is about 0.707 and passes. Alignment only decides whether there is a score, which
    // is still the full speed and not the part along x.
    EXPECT_EQ(ScoreOnce(aligned, MovingAt(1000, 1, 0, 1))->score, std::sqrt(2.0));
}

TEST(VelocityTarget, ProjectedModeScoresTheSignedComponent)
{
    const SettingsMap projected = With(kDefaults, {{"mode", "projected"}});
    const auto backwards = ScoreOnce(projected, MovingAt(2500, -4, 3, 0));
    ASSERT_TRUE(backwards);
    // The speed is 5, but only the x part counts, and its sign is kept so that moving backwards
    // scores below standing still.
    EXPECT_EQ(backwards->score, -4.0);
    EXPECT_EQ(backwards->description, "Projected velocity: -4 m/s at 00:00:02.5");
    // The cosine is -4 / 5 = -0.8, below the minimum of 0. Projected mode applies that minimum
    // even though alignmentEnabled is left at its default of false.
    EXPECT_FALSE(ScoreOnce(With(projected, {{"minAlignmentPercent", "0"}}), MovingAt(2500, -4, 3, 0)));
}

TEST(VelocityTarget, LargerIsBetterAndEqualIsNot)
{
    const auto evaluator = CreateVelocityEvaluator(kDefaults, 10);
    EXPECT_TRUE(evaluator->IsBetter({12.6, 0, ""}, {12.5, 0, ""}));
    EXPECT_FALSE(evaluator->IsBetter({12.5, 0, ""}, {12.5, 0, ""}));
    EXPECT_FALSE(evaluator->IsBetter({12.4, 0, ""}, {12.5, 0, ""}));
}

}  // namespace velocity_target_test
}  // namespace quenwick
