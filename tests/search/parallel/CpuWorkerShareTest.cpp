/*
 * Checks how a limit on iterations is split between CPU workers by striding: a worker starts at
 * its own number and steps by the worker count, so two workers never meet on an index. IndicesOf
 * expands a share into concrete indices, which the tests compare with a split written by hand and
 * with the totals for several worker counts and limits.
 */
#include "search/parallel/CpuWorkerShare.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace quenwick::test {
namespace cpu_worker_share_test {

// The indices a worker runs under its share.
std::vector<std::uint64_t> IndicesOf(const CpuWorkerShare& share)
{
    std::vector<std::uint64_t> indices;
    for (std::uint64_t i = 0; i < share.maximumIterations.value(); ++i) {
        indices.push_back(share.firstIterationIndex + i * share.iterationIndexStride);
    }
    return indices;
}

TEST(CpuWorkerShare, TenIterationsOverFourWorkersRunEachIndexOnce)
{
    const std::vector<std::vector<std::uint64_t>> expected = {{0, 4, 8}, {1, 5, 9}, {2, 6}, {3, 7}};
    for (std::uint32_t worker = 0; worker < 4; ++worker) {
        EXPECT_EQ(IndicesOf(ShareOfCpuWorker(worker, 4, 10)), expected[worker]) << worker;
    }
}

TEST(CpuWorkerShare, TheSharesAddUpToTheLimit)
{
    for (const std::uint32_t workers : {1u, 3u, 8u, 256u}) {
        for (const std::uint64_t limit : {0ull, 1ull, 7ull, 1000ull}) {
            std::set<std::uint64_t> indices;
            std::uint64_t total = 0;
            for (std::uint32_t worker = 0; worker < workers; ++worker) {
                const CpuWorkerShare share = ShareOfCpuWorker(worker, workers, limit);
                total += *share.maximumIterations;
                for (const std::uint64_t index : IndicesOf(share)) {
                    indices.insert(index);
                }
            }
            EXPECT_EQ(total, limit);
            // Total and set size both equal to the limit mean that no index came twice. With limit
            // - 1 as the largest, the set is exactly 0 to limit - 1.
            EXPECT_EQ(indices.size(), limit);
            EXPECT_TRUE(indices.empty() || *indices.rbegin() == limit - 1);
        }
    }
    // Without a limit a share has no count, so IndicesOf, which calls value(), cannot be used on
    // it.
    EXPECT_FALSE(ShareOfCpuWorker(2, 4, std::nullopt).maximumIterations);
}

}  // namespace cpu_worker_share_test
}  // namespace quenwick::test
