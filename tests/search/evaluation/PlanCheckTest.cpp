/*
 * Checks which observation plans are accepted for a given mutation boundary, horizon and tick. An
 * accepted plan gives std::nullopt and a refused one a message with its times.
 */
#include "search/evaluation/PlanCheck.h"
#include "search/targets/StuntPointsTarget.h"
#include "search/targets/VelocityTarget.h"

#include <gtest/gtest.h>

namespace quenwick {
namespace plan_check_test {

TEST(PlanCheck, AWindowPastAShortHorizonIsRefusedWithItsTimes)
{
    const auto velocity = CreateVelocityEvaluator(VelocityEvaluator::DefaultSettings(), 10);
    // The default window ends at 6000 ms, so an end equal to the horizon still fits.
    EXPECT_EQ(CheckEvaluationPlan(velocity->Plan(6000, 1010, 10), 1010, 6000, 10), std::nullopt);
    EXPECT_EQ(CheckEvaluationPlan(velocity->Plan(3000, 1010, 10), 1010, 3000, 10),
              "evaluation target returned an invalid observation plan: mutation=1010 start=1010 end=6000 "
              "Simulation horizon=3000");
}

TEST(PlanCheck, APlanMustFollowTheBoundaryInOrderOnTheTickGrid)
{
    // A target time of 500 ms lies before the boundary at 1010 ms, where no mutation could affect
    // it.
    const auto stunts = CreateStuntPointsEvaluator({{"targetTimeMs", "500"}}, 10);
    EXPECT_EQ(CheckEvaluationPlan(stunts->Plan(6000, 1010, 10), 1010, 6000, 10),
              "evaluation target returned an invalid observation plan: mutation=1010 start=500 end=500 "
              "Simulation horizon=6000");
    // One observation point is enough, but the end may not precede the start, 2005 is off the 10
    // ms grid, and a tick of 0 is refused even for times that fit.
    EXPECT_EQ(CheckEvaluationPlan({2000, 2000}, 1010, 6000, 10), std::nullopt);
    EXPECT_TRUE(CheckEvaluationPlan({2000, 1990}, 1010, 6000, 10));
    EXPECT_TRUE(CheckEvaluationPlan({2005, 3000}, 1010, 6000, 10));
    EXPECT_TRUE(CheckEvaluationPlan({2000, 3000}, 1010, 6000, 0));
}

}  // namespace plan_check_test
}  // namespace quenwick
