#pragma once

#include <cstdint>

namespace quenwick {

// The step a run has reached, in the order a run reaches them.
enum class SearchStage : std::uint8_t {
    OpeningPackDirectory = 0,
    ReadingScenario = 1,
    CreatingSandbox = 2,
    LoadingScenario = 3,
    RestoringPreparedSandbox = 4,
    ApplyingBaseInputs = 5,
    // The multi-threaded search counts the clones made so far.
    PreparingSearch = 6,
    EvaluatingBaseline = 7,
    CalibratingCuda = 8,
    // The multi-threaded search counts the iterations of all workers.
    Searching = 9,
    PreparingFinalSampling = 10,
    // Ticks sampled of the ticks in the run.
    SamplingBestRun = 11,
};

// Both counters are 0 for a step that counts nothing.
struct SearchProgress {
    SearchStage stage = SearchStage::OpeningPackDirectory;
    std::uint64_t completed = 0;
    std::uint64_t total = 0;
};

struct SearchStatisticsUpdate {
    // Summed over the workers of a multi-threaded run.
    std::uint64_t iterationCount = 0;
    // Monotonic time since the run started.
    std::int64_t elapsedNs = 0;
};

}  // namespace quenwick
