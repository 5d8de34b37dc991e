#pragma once

#include <cstdint>
#include <optional>

namespace quenwick {

// The candidates one GPU batch takes: the requested size, cut to the
// iterations left and to the candidate ids left; exhausted when the id
// space ends inside the batch.
struct CudaBatchSlice {
    std::uint32_t size = 0;
    bool exhausted = false;
};

CudaBatchSlice SliceCudaBatch(std::uint32_t requested, std::optional<std::uint64_t> maximumIterations,
                              std::uint64_t dispatched, std::uint64_t firstCandidateId) noexcept;

}  // namespace quenwick
