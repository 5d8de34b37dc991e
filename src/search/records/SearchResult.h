#pragma once

#include "debug_worker/input_events/InputEventList.h"
#include "search/evaluation/IterationEvaluator.h"
#include "search/records/SearchTimelineSample.h"

#include "vantorel/experimental/PhysicsSandbox.h"

#include <cstdint>
#include <optional>

namespace quenwick {

// The outcome of a run.
struct SearchResult {
    // False when the best run is the baseline: the inputs as loaded with the
    // base script applied. True exactly when improvementCount is not 0.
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
    // Empty when final sampling was switched off.
    SearchTimeline timeline;
    std::uint64_t iterationCount = 0;
    // Evaluation-session calls.
    std::uint64_t evaluationCount = 0;
    std::uint64_t improvementCount = 0;
    std::uint64_t totalMutationCount = 0;
    std::int64_t elapsedNs = 0;
    // Empty when nothing improved.
    std::optional<std::int64_t> timeToLastImprovementNs;
    // At the scored tick.
    vantorel::experimental::PhysicsSandboxState state;
};

// The current best and the counters; sent only when a best exists.
struct SearchLiveUpdate {
    bool fromIteration = false;
    std::optional<std::uint64_t> iterationIndex;
    std::uint64_t mutationCount = 0;
    IterationScore score;
    StateView view;
    InputEventList inputs;
    std::uint64_t iterationCount = 0;
    std::uint64_t evaluationCount = 0;
    std::uint64_t improvementCount = 0;
    std::uint64_t totalMutationCount = 0;
    std::int64_t elapsedNs = 0;
    std::optional<std::int64_t> timeToLastImprovementNs;
    // The best run sampled; empty unless this update was sampled.
    SearchTimeline timeline;
};

}  // namespace quenwick
