#pragma once

#include "search/evaluation/IterationEvaluator.h"
#include "search/records/SearchResult.h"

#include <cstdint>
#include <mutex>
#include <optional>

namespace quenwick {

// What the multi-threaded search compares of a worker's best.
struct WorkerCandidate {
    double score = 0.0;
    double timeMs = 0.0;
    std::uint64_t inputCount = 0;
    bool fromIteration = false;
    std::optional<std::uint64_t> iterationIndex;

    static WorkerCandidate Of(const SearchLiveUpdate& update);
    static WorkerCandidate Of(const SearchResult& result);
};

// The target's ordering shared by the workers and the coordinator: one
// evaluator, asked by one thread at a time.
class SerializedCandidateOrdering {
public:
    explicit SerializedCandidateOrdering(const IterationEvaluator& evaluator) : evaluator_(evaluator) {}

    // The target's strict ordering, an equal score going to fewer input events.
    bool IsCandidateBetterByScoreAndLength(const WorkerCandidate& candidate, const WorkerCandidate& incumbent);

    // A total order, so merging workers' bests gives what one thread running
    // every index would keep: then the earlier iteration, and the baseline
    // before any iteration.
    bool IsWorkerCandidateBetter(const WorkerCandidate& candidate, const WorkerCandidate& incumbent);

private:
    bool IsBetter(const WorkerCandidate& candidate, const WorkerCandidate& incumbent);

    const IterationEvaluator& evaluator_;
    std::mutex mutex_;
};

}  // namespace quenwick
