/*
 * Cuts a requested batch down to the iterations still allowed and the candidate ids still
 * available; only running out of ids sets the exhausted flag.
 */
#include "search/gpu/CudaBatchSlice.h"

#include <algorithm>
#include <limits>

namespace quenwick {

CudaBatchSlice SliceCudaBatch(std::uint32_t requested, std::optional<std::uint64_t> maximumIterations,
                              std::uint64_t dispatched, std::uint64_t firstCandidateId) noexcept
{
    CudaBatchSlice slice{requested, false};
    if (maximumIterations) {
        const std::uint64_t left = *maximumIterations > dispatched ? *maximumIterations - dispatched : 0;
        slice.size = static_cast<std::uint32_t>(std::min<std::uint64_t>(slice.size, left));
    }
    // Ids firstCandidateId .. maximum remain: one more than their difference.
    const std::uint64_t lastId = std::numeric_limits<std::uint64_t>::max();
    // Comparing size - 1 avoids adding one to the difference, which would wrap to 0 for a first id
    // of 0.
    if (slice.size > 0 && slice.size - 1 > lastId - firstCandidateId) {
        slice.size = static_cast<std::uint32_t>(lastId - firstCandidateId + 1);
        slice.exhausted = true;
    }
    return slice;
}

}  // namespace quenwick
