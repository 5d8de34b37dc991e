/*
 * Runs the same ordering checks over the registered evaluation targets, so a newly registered
 * target is covered without a new test. Each target's IsBetter gives the direction of its score,
 * and ImprovesOnBest adds the tie-break on the number of input events.
 */
#include "search/evaluation/CandidateOrdering.h"
#include "search/registry/RegistrationSettings.h"
#include "search/registry/SearchRegistries.h"

#include <gtest/gtest.h>

#include <string>

namespace quenwick {
namespace candidate_ordering_test {

// The lookup result is dereferenced directly, so the id must be a registered one.
std::unique_ptr<IterationEvaluator> Target(const std::string& id)
{
    const EvaluationTargetRegistration& registration = *FindEvaluationTarget(id);
    return CreateFromRegistration(registration, registration.defaultSettings, 10);
}

// Time and description are the same in each score, so only the value can decide.
IterationScore Scored(double score)
{
    return {score, 1000.0, ""};
}

TEST(CandidateOrdering, EachTargetRanksInItsOwnDirection)
{
    for (const auto& registration : EvaluationTargetRegistry()) {
        SCOPED_TRACE(registration.id);
        const auto target = Target(registration.id);
        // These two rank higher scores first; another target that does so has to be added here and
        // in the next test.
        const bool maximises = registration.id == "velocity" || registration.id == "stunt-points";
        EXPECT_EQ(target->IsBetter(Scored(2), Scored(1)), maximises);
        EXPECT_EQ(target->IsBetter(Scored(1), Scored(2)), !maximises);
        // The order is strict: equal scores are not better either way, which leaves the tie to the
        // event count.
        EXPECT_FALSE(target->IsBetter(Scored(1.5), Scored(1.5)));
    }
}

TEST(CandidateOrdering, AnEqualScoreWinsOnlyWithFewerInputEvents)
{
    for (const auto& registration : EvaluationTargetRegistry()) {
        SCOPED_TRACE(registration.id);
        const auto target = Target(registration.id);
        const bool maximises = registration.id == "velocity" || registration.id == "stunt-points";
        const IterationScore better = Scored(maximises ? 3 : 1);
        const IterationScore worse = Scored(maximises ? 1 : 3);
        // Without a best so far the candidate wins, whatever the event counts.
        EXPECT_TRUE(ImprovesOnBest(*target, Scored(2), 50, std::nullopt, 0));
        // The score goes first: a better one wins with 50 events against 10, and a worse one loses
        // with 1 against 10.
        EXPECT_TRUE(ImprovesOnBest(*target, better, 50, Scored(2), 10));
        EXPECT_FALSE(ImprovesOnBest(*target, worse, 1, Scored(2), 10));
        EXPECT_TRUE(ImprovesOnBest(*target, Scored(2), 9, Scored(2), 10));
        EXPECT_FALSE(ImprovesOnBest(*target, Scored(2), 10, Scored(2), 10));
        EXPECT_FALSE(ImprovesOnBest(*target, Scored(2), 11, Scored(2), 10));
    }
}

}  // namespace candidate_ordering_test
}  // namespace quenwick
