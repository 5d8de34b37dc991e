#pragma once

#include "search/records/SearchExecutionContext.h"
#include "search/run/SearchBestCandidate.h"

#include <cstdint>
#include <optional>

namespace quenwick {

// Runs candidates, already installed in the sandbox at the branch time,
// through every tick of the target's plan: each tick passes the condition
// program, is scored by a fresh session of the target and, when it wins by
// the target's ordering (ties going to the shorter input list), becomes the
// best with the state captured there.
class PlanEvaluation {
public:
    PlanEvaluation(const SearchExecutionContext& context, const EvaluationPlan& plan, std::int64_t branchTimeMs,
                   SearchBestCandidate& best, SearchRunTally& tally);

    // Whether the best was replaced at least once. The evaluation stops at
    // the first tick whose race is completed.
    bool EvaluateCandidateAtPlan(bool fromIteration, std::optional<std::uint64_t> iterationIndex,
                                 std::uint64_t mutationCount, std::uint64_t candidateInputCount);

private:
    void Accept(const IterationScore& score, const StateView& view, bool fromIteration,
                std::optional<std::uint64_t> iterationIndex, std::uint64_t mutationCount, double wallClockSeconds);

    const SearchExecutionContext& context_;
    std::int64_t branchTimeMs_;
    std::int64_t evaluationBeginMs_;
    std::uint64_t evaluationTickCount_;
    SearchBestCandidate& best_;
    SearchRunTally& tally_;
};

// Sends the counters, and the best as a live update when there is one.
// Nothing happens without a run control.
void PublishSearchStatistics(const SearchRunControl* control, const SearchBestCandidate& best,
                             const SearchRunTally& tally, std::int64_t elapsedNs);

// Publishes when at least the publication interval passed since the last
// publication, or always when not throttled.
void PublishSearchStatisticsAt(const SearchRunControl* control, const SearchBestCandidate& best,
                               SearchRunTally& tally, std::int64_t nowNs, bool throttled);

}  // namespace quenwick
