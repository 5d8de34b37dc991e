/*
 * Checks the order in which the best candidates of several workers are merged. A better score
 * wins, then fewer inputs, then the baseline over an iteration, then the lower iteration index, so
 * the result does not depend on which worker reports first. The second comparison stops after
 * score and inputs, and a table of pairs states the answer expected from both.
 */
#include "search/parallel/WorkerCandidateOrdering.h"

#include "search/algorithms/ScriptedComponents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace quenwick::test {
namespace worker_candidate_ordering_test {

WorkerCandidate Iteration(double score, std::uint64_t inputs, std::uint64_t index)
{
    return {score, 0.0, inputs, true, index};
}

// A baseline has no iteration index, so the flag and the empty index go together.
WorkerCandidate Baseline(double score, std::uint64_t inputs)
{
    return {score, 0.0, inputs, false, std::nullopt};
}

TEST(WorkerCandidateOrdering, MergesAsOneThreadRunningEveryIndexWould)
{
    // The ordering takes its sense of a better score from the evaluator, here higher is better.
    // The callback returns nothing, as no state is evaluated.
    const ScriptedEvaluator higher({0, 0}, [](const StateView&) { return std::nullopt; });
    SerializedCandidateOrdering ordering(higher);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        WorkerCandidate candidate;
        WorkerCandidate incumbent;
        bool better;
        bool betterByScoreAndLength;
    };
    // Ties must be refused in both directions, or a candidate could replace its equal. A NaN on
    // either side also loses the tie-breakers: with scores 1 and NaN, one input against three
    // still does not win.
    const std::vector<Case> cases = {
        {"a better score", Iteration(2, 9, 7), Iteration(1, 3, 1), true, true},
        {"a worse score", Iteration(1, 3, 1), Iteration(2, 9, 7), false, false},
        {"fewer inputs", Iteration(1, 3, 7), Iteration(1, 4, 1), true, true},
        {"more inputs", Iteration(1, 4, 1), Iteration(1, 3, 7), false, false},
        {"an earlier iteration", Iteration(1, 3, 1), Iteration(1, 3, 7), true, false},
        {"a later iteration", Iteration(1, 3, 7), Iteration(1, 3, 1), false, false},
        {"the baseline over an iteration", Baseline(1, 3), Iteration(1, 3, 0), true, false},
        {"an iteration over the baseline", Iteration(1, 3, 0), Baseline(1, 3), false, false},
        {"the same iteration", Iteration(1, 3, 4), Iteration(1, 3, 4), false, false},
        {"a NaN score", Iteration(nan, 1, 0), Iteration(1, 3, 4), false, false},
        {"against a NaN score", Iteration(1, 1, 0), Iteration(nan, 3, 4), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ordering.IsWorkerCandidateBetter(c.candidate, c.incumbent), c.better) << c.what;
        EXPECT_EQ(ordering.IsCandidateBetterByScoreAndLength(c.candidate, c.incumbent), c.betterByScoreAndLength)
            << c.what;
    }
}

}  // namespace worker_candidate_ordering_test
}  // namespace quenwick::test
