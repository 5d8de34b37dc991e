/*
 * Ranks the bests that different workers found. Live updates and final results are both reduced to
 * the same candidate record, and the target's evaluator is asked first, under a lock. Ties in
 * score are then settled outside the lock from the candidates' own fields.
 */
#include "search/parallel/WorkerCandidateOrdering.h"

namespace quenwick {

WorkerCandidate WorkerCandidate::Of(const SearchLiveUpdate& update)
{
    return {update.score.score, update.score.timeMs, update.inputs.size(), update.fromIteration,
            update.iterationIndex};
}

WorkerCandidate WorkerCandidate::Of(const SearchResult& result)
{
    return {result.score.score, result.score.timeMs, result.inputs.size(), result.fromIteration,
            result.iterationIndex};
}

// The evaluator sees just score and time, with the third member left empty. The lock covers only
// its call, since the two scores are local.
bool SerializedCandidateOrdering::IsBetter(const WorkerCandidate& candidate, const WorkerCandidate& incumbent)
{
    const IterationScore candidateScore{candidate.score, candidate.timeMs, {}};
    const IterationScore incumbentScore{incumbent.score, incumbent.timeMs, {}};
    const std::lock_guard lock(mutex_);
    return evaluator_.IsBetter(candidateScore, incumbentScore);
}

bool SerializedCandidateOrdering::IsCandidateBetterByScoreAndLength(const WorkerCandidate& candidate,
                                                                    const WorkerCandidate& incumbent)
{
    return IsBetter(candidate, incumbent) ||
           (candidate.score == incumbent.score && candidate.inputCount < incumbent.inputCount);
}

bool SerializedCandidateOrdering::IsWorkerCandidateBetter(const WorkerCandidate& candidate,
                                                          const WorkerCandidate& incumbent)
{
    if (IsBetter(candidate, incumbent)) {
        return true;
    }
    // A NaN compares unequal too.
    if (!(candidate.score == incumbent.score)) {
        return false;
    }
    if (candidate.inputCount != incumbent.inputCount) {
        return candidate.inputCount < incumbent.inputCount;
    }
    // With score and length equal, exactly one side being the baseline decides: it wins as
    // candidate and stays as incumbent.
    if (candidate.fromIteration != incumbent.fromIteration) {
        return !candidate.fromIteration;
    }
    // Iteration 7 replaces iteration 12, but not the reverse. An incumbent without an index stays,
    // and a candidate without one counts as 0.
    return incumbent.iterationIndex.has_value() && candidate.iterationIndex.value_or(0) < *incumbent.iterationIndex;
}

}  // namespace quenwick
