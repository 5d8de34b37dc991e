#pragma once

#include "inputs/events/InputEventList.h"
#include "search/evaluation/IterationEvaluator.h"
#include "search/records/SearchTimelineSample.h"

#include "vantorel/experimental/PhysicsSandbox.h"

#include <cstdint>
#include <optional>

namespace quenwick {

// A search's best run.
struct SearchBestRun {
    // False when the best run is the baseline: the inputs as loaded with the
    // base script applied.
    bool fromIteration = false;
    std::optional<std::uint64_t> iterationIndex;
    // The best run's input changes: those its mutation made, or, when the
    // algorithm promotes improvements, its changes against the baseline.
    std::uint64_t mutationCount = 0;
    IterationScore score;
    // At the scored tick.
    StateView view;
    // The complete list.
    InputEventList inputs;
};

// What a run has counted, from its start.
struct SearchRunCounts {
    std::uint64_t iterationCount = 0;
    // Evaluation-session calls.
    std::uint64_t evaluationCount = 0;
    std::uint64_t improvementCount = 0;
    std::uint64_t totalMutationCount = 0;
    std::int64_t elapsedNs = 0;
    // Empty when nothing improved.
    std::optional<std::int64_t> timeToLastImprovementNs;
};

// The outcome of a run: fromIteration is true exactly when improvementCount
// is not 0.
struct SearchResult : SearchBestRun, SearchRunCounts {
    // Empty when final sampling was switched off.
    SearchTimeline timeline;
    // At the scored tick.
    vantorel::experimental::PhysicsSandboxState state;
};

// The current best and the counters; sent only when a best exists.
struct SearchLiveUpdate : SearchBestRun, SearchRunCounts {
    // The best run sampled; empty unless this update was sampled.
    SearchTimeline timeline;
};

}  // namespace quenwick
