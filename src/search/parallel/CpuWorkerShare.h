#pragma once

#include <cstdint>
#include <optional>

namespace quenwick {

// The iterations one worker of a multi-threaded run takes: worker i of n
// runs the indices i, i + n, i + 2n, ..., so together the workers run each
// index once, and a run's iteration limit is split so the shares add up to it.
struct CpuWorkerShare {
    std::uint64_t firstIterationIndex = 0;
    std::uint64_t iterationIndexStride = 1;
    std::optional<std::uint64_t> maximumIterations;
};

CpuWorkerShare ShareOfCpuWorker(std::uint32_t worker, std::uint32_t workerCount,
                                std::optional<std::uint64_t> maximumIterations);

}  // namespace quenwick
