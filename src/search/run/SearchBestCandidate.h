#pragma once

#include "inputs/events/InputEventList.h"
#include "search/evaluation/IterationEvaluator.h"

#include "vantorel/experimental/PhysicsSandbox.h"

#include <cstdint>
#include <optional>

namespace quenwick {

// The best run of one brute-force run so far.
struct SearchBestCandidate {
    // Empty until something was accepted.
    std::optional<IterationScore> score;
    bool fromIteration = false;
    std::optional<std::uint64_t> iterationIndex;
    std::uint64_t mutationCount = 0;
    // At the accepted tick.
    StateView view;
    std::optional<vantorel::experimental::PhysicsSandboxState> state;
    // The sandbox's complete list when it was accepted.
    InputEventList inputs;
    // What a GPU winner reports besides its score: its tick in the
    // evaluation window and the pose target's two errors.
    std::uint32_t evaluationTick = 0;
    double detail0 = 0.0;
    double detail1 = 0.0;
};

// The counters and clocks one run keeps; a multi-threaded run keeps one per worker.
struct SearchRunTally {
    std::uint64_t iterationCount = 0;
    std::uint64_t evaluationCount = 0;
    std::uint64_t improvementCount = 0;
    std::uint64_t totalMutationCount = 0;
    // Monotonic.
    std::int64_t startNs = 0;
    std::int64_t lastPublicationNs = 0;
    std::optional<std::int64_t> timeToLastImprovementNs;
    // Wall-clock seconds, read by the condition program.
    double lastImprovementTimeSeconds = 0.0;
};

}  // namespace quenwick
