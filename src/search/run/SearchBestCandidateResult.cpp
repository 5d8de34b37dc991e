/*
 * Turns the winner of a run and its tally into the result record, emptying the large parts of the
 * candidate on the way.
 */
#include "search/run/SearchBestCandidateResult.h"

#include <utility>

namespace quenwick {

// Needs both best.score and best.state to hold a value, since both are dereferenced unchecked.
// Call it once per candidate: a moved-from optional still reports a value, so has_value() cannot
// reveal that the contents are gone.
SearchResult BestCandidateResult(SearchBestCandidate& best, const SearchRunTally& tally, std::int64_t nowNs)
{
    SearchResult result;
    result.fromIteration = best.fromIteration;
    result.iterationIndex = best.iterationIndex;
    result.mutationCount = best.mutationCount;
    result.score = std::move(*best.score);
    // Copied, unlike the score, inputs and state, so the candidate's view stays readable
    // afterwards.
    result.view = best.view;
    result.inputs = std::move(best.inputs);
    result.iterationCount = tally.iterationCount;
    result.evaluationCount = tally.evaluationCount;
    result.improvementCount = tally.improvementCount;
    result.totalMutationCount = tally.totalMutationCount;
    // nowNs must come from the same monotonic clock as startNs, or the difference means nothing.
    result.elapsedNs = nowNs - tally.startNs;
    result.timeToLastImprovementNs = tally.timeToLastImprovementNs;
    result.state = std::move(*best.state);
    return result;
}

}  // namespace quenwick
