/*
 * Checks two targets that read race state from the view instead of the car's motion. Stunt points
 * are scored at one configured time, so that plan starts and ends at the same tick. The precise
 * finish time has no settings and plans from the boundary to the horizon, because the finish may
 * come at any point between. Its session gives a score once the finish is known to one nanosecond,
 * and then no more.
 */
#include "search/targets/PreciseFinishTimeTarget.h"
#include "search/targets/StuntPointsTarget.h"

#include "search/SearchTestSupport.h"

#include <gtest/gtest.h>

namespace quenwick {
namespace race_state_targets_test {

using test::ViewAt;

// The bounds and the estimate are stored unchecked, so tests can build estimates that contradict
// themselves.
StateView Finished(std::uint64_t lowerNs, std::uint64_t upperNs, std::uint64_t estimatedNs, bool completed = true)
{
    StateView view = ViewAt(5010);
    view.raceCompleted = completed;
    view.finishTime = vantorel::FinishTimeEstimate{lowerNs, upperNs, estimatedNs};
    return view;
}

TEST(StuntPointsTarget, ScoresTheCountedPointsAtOneTime)
{
    const auto evaluator = CreateStuntPointsEvaluator({{"targetTimeMs", "4500"}}, 10);
    EXPECT_EQ(evaluator->Plan(6000, 1010, 10).startMs, 4500);
    EXPECT_EQ(evaluator->Plan(6000, 1010, 10).endMs, 4500);
    // Before the boundary or past the horizon alike: the engine refuses such a plan.
    EXPECT_EQ(evaluator->Plan(3000, 5000, 10).startMs, 4500);

    StateView view = ViewAt(4500);
    view.stuntsScore = 120;
    const auto scored = evaluator->CreateSession()->Evaluate(std::nullopt, view);
    ASSERT_TRUE(scored);
    EXPECT_EQ(scored->score, 120.0);
    EXPECT_EQ(scored->timeMs, 4500.0);
    EXPECT_EQ(scored->description, "Stunt points: 120 at 00:00:04.5");

    // The session does not compare the view's time with the target time; it scores 6000 as readily
    // as 4500. Keeping to the target time is the plan's work. A view whose stunt score was not set
    // counts as 0.
    const auto none = evaluator->CreateSession()->Evaluate(std::nullopt, ViewAt(6000));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->score, 0.0);
    EXPECT_EQ(none->description, "Stunt points: 0 at 00:00:06");
}

TEST(StuntPointsTarget, TheTargetTimeIsPlainDigitsOnTheTickGrid)
{
    // The last value is one more than the largest signed 64-bit number, so it is all digits and
    // still refused.
    for (const char* invalid : {"", "-10", " 10", "10 ", "1e3", "9223372036854775808"}) {
        EXPECT_EQ(ValidateStuntPointsSettings({{"targetTimeMs", invalid}}, 10), "stunt points target time is invalid")
            << '"' << invalid << '"';
    }
    EXPECT_EQ(ValidateStuntPointsSettings({{"targetTimeMs", "6005"}}, 10),
              "stunt points target times must align to whole ticks");
    EXPECT_EQ(ValidateStuntPointsSettings({{"targetTimeMs", "0"}}, 10), std::nullopt);
    EXPECT_EQ(ValidateStuntPointsSettings({}, 10), "missing setting: targetTimeMs");
    EXPECT_THROW(CreateStuntPointsEvaluator({{"targetTimeMs", "6005"}}, 10), std::invalid_argument);
}

TEST(PreciseFinishTimeTarget, ScoresAFinishResolvedToOneNanosecondOnce)
{
    const auto evaluator = CreatePreciseFinishTimeEvaluator({});
    EXPECT_EQ(evaluator->Plan(6000, 1010, 10).startMs, 1010);
    EXPECT_EQ(evaluator->Plan(6000, 1010, 10).endMs, 6000);

    const auto session = evaluator->CreateSession();
    // The bounds are 1 ns apart and the estimate equals the upper one, which is what counts as
    // resolved.
    const StateView finished = Finished(5000000000ULL, 5000000001ULL, 5000000001ULL);
    const auto scored = session->Evaluate(std::nullopt, finished);
    ASSERT_TRUE(scored);
    // The score stays in whole nanoseconds, which a double holds exactly at this size. timeMs is
    // the same value divided by a million, hence the looser comparison.
    EXPECT_EQ(scored->score, 5000000001.0);
    EXPECT_DOUBLE_EQ(scored->timeMs, 5000.000001);
    EXPECT_EQ(scored->description, "Precise finish time: 5.000000001");
    EXPECT_FALSE(session->Evaluate(std::nullopt, finished));
}

TEST(PreciseFinishTimeTarget, AnUnresolvedFinishHasNoScore)
{
    const auto evaluator = CreatePreciseFinishTimeEvaluator({});
    // In order: bounds 2 ns apart, an estimate on the lower bound, bounds in reverse order, a race
    // not completed, and a view given no finish at all. A fresh session for each keeps one case
    // from affecting the next.
    for (const StateView& view : {Finished(10, 12, 12), Finished(10, 11, 10), Finished(11, 10, 10),
                                  Finished(10, 11, 11, false), ViewAt(5000)}) {
        EXPECT_FALSE(evaluator->CreateSession()->Evaluate(std::nullopt, view));
    }
}

TEST(PreciseFinishTimeTarget, TakesNoSettings)
{
    EXPECT_EQ(ValidatePreciseFinishTimeSettings({{"x", "1"}}), "unknown setting: x");
    EXPECT_EQ(ValidatePreciseFinishTimeSettings({}), std::nullopt);
    // Creating an evaluator throws on the settings that validation reports as an error text.
    EXPECT_THROW(CreatePreciseFinishTimeEvaluator({{"x", "1"}}), std::invalid_argument);
}

}  // namespace race_state_targets_test
}  // namespace quenwick
