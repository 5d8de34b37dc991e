#pragma once

#include "inputs/events/InputEventList.h"
#include "search/records/SearchProgress.h"
#include "search/records/SearchResult.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace quenwick {

// Held by the application in a shared atomic: a run starts in Startup, its
// first iteration moves it to Iterating, and a stop during start-up moves it
// to StartupAborted instead.
enum class SearchIterationPhase : std::uint8_t {
    Startup = 0,
    Iterating = 1,
    StartupAborted = 2,
};

// The callbacks and limits of one run. Every slot may be empty, and is
// tested before each call. Callbacks run on the thread that called the
// search, except that the workers of a multi-threaded run ask the three
// questions (one at a time), and the improvement sampler of a GPU run
// reports improvements and asks for cancellation from its own thread.
struct SearchRunControl {
    // True ends the run after the current iteration with its best as a normal result.
    std::function<bool()> stopRequested;
    // True makes the run throw SearchCancelled at its next check.
    std::function<bool()> cancelRequested;
    std::function<void(const SearchProgress&)> progress;
    // Asked before every iteration; false throws SearchCancelled.
    std::function<bool()> enterIterationPhase;
    std::function<void(const SearchStatisticsUpdate&)> statistics;
    // The current best, at most about every 100 ms and on every improvement.
    std::function<void(const SearchLiveUpdate&)> liveUpdate;
    // The sampled improvements of a GPU run.
    std::function<void(const SearchLiveUpdate&)> improvement;
    std::function<void(std::uint32_t)> cudaBatchSizeChanged;
    // Inputs a search loop adopts as its new incumbent (the workers of a
    // multi-threaded run share theirs).
    std::function<std::optional<InputEventList>()> sharedIncumbentInputs;

    // The loop ends once this many iterations ran.
    std::optional<std::uint64_t> maximumIterations;
    // Lowers the end of the evaluation plan.
    std::optional<std::int64_t> evaluationEndLimitMs;
    std::uint64_t firstIterationIndex = 0;
    // Must not be 0.
    std::uint64_t iterationIndexStride = 1;
    // Sample the timelines of the baseline and of improvements for live updates.
    bool sampleLiveImprovements = true;
    bool sampleFinalBestRun = true;
    // Let RunSearch use a prepared sandbox of an earlier run.
    bool reuseCachedSandbox = false;
};

}  // namespace quenwick
