/*
 * Checks how the next batch is cut from a requested size, first by an optional limit on dispatched
 * candidates and then by the end of the 64-bit id range.
 */
#include "search/gpu/CudaBatchSlice.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace cuda_batch_slice_test {

using namespace quenwick;

TEST(CudaBatchSlice, AnIterationLimitCutsTheLastBatch)
{
    std::vector<std::uint32_t> sizes;
    std::uint64_t dispatched = 0;
    while (dispatched < 1000) {
        const CudaBatchSlice slice = SliceCudaBatch(256, 1000, dispatched, dispatched);
        EXPECT_FALSE(slice.exhausted);
        sizes.push_back(slice.size);
        dispatched += slice.size;
    }
    EXPECT_EQ(sizes, (std::vector<std::uint32_t>{256, 256, 256, 232}));
    EXPECT_EQ(SliceCudaBatch(256, std::nullopt, 5000, 5000).size, 256u);
}

TEST(CudaBatchSlice, TheLastCandidateIdsEndTheSequence)
{
    constexpr std::uint64_t last = std::numeric_limits<std::uint64_t>::max();
    // The flag means that the ids ran out before the batch was full, not that the last id was
    // used: last - 255 still yields 256 ids, while last - 99 yields only 100.
    const struct {
        std::uint64_t firstId;
        std::uint32_t size;
        bool exhausted;
    } cases[] = {
        {last - 255, 256, false},  // ends exactly on the last id
        {last - 99, 100, true},
        {last, 1, true},
        {0, 256, false},
    };
    for (const auto& c : cases) {
        const CudaBatchSlice slice = SliceCudaBatch(256, std::nullopt, 0, c.firstId);
        EXPECT_EQ(slice.size, c.size) << c.firstId;
        EXPECT_EQ(slice.exhausted, c.exhausted) << c.firstId;
    }
}

}  // namespace cuda_batch_slice_test
