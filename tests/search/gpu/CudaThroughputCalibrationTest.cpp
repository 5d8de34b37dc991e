/*
 * Drives the search for the batch size with the best throughput, using computed durations instead
 * of real runs. Each RecordBatch call supplies a size and its elapsed nanoseconds; once enough
 * samples agree, the calibration stores their median and moves Current to the next size. Sizes
 * first double, then the neighbourhood of the best one is refined. Reject skips a size, and its
 * argument tells whether that size was unsafe.
 */
#include "search/gpu/CudaThroughputCalibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace cuda_throughput_calibration_test {

using namespace quenwick;

// Nanoseconds for a batch of `size` at `throughput` candidates per second.
std::int64_t Elapsed(std::uint32_t size, double throughput)
{
    return static_cast<std::int64_t>(std::llround(static_cast<double>(size) / throughput * 1e9));
}

// Feeds warm-up batches and then steady measurements of one size until the size changes.
void MeasureSize(CudaThroughputCalibration& calibration, double throughput)
{
    // The size is remembered first because RecordBatch may move Current on. Two warm-up batches
    // and at most nine samples settle a size, so 20 rounds are enough, and the cap keeps a
    // calibration that never moves from hanging the test.
    const std::uint32_t size = calibration.Current();
    for (int batch = 0; batch < 20 && !calibration.IsDone() && calibration.Current() == size; ++batch) {
        calibration.RecordBatch(size, Elapsed(size, throughput));
    }
}

// The sizes a calibration measures in order, until done, with a throughput per size.
std::vector<std::uint32_t> MeasuredSizes(CudaThroughputCalibration& calibration,
                               const std::function<double(std::uint32_t)>& throughputOf)
{
    std::vector<std::uint32_t> sizes;
    for (int step = 0; step < 200 && !calibration.IsDone(); ++step) {
        sizes.push_back(calibration.Current());
        MeasureSize(calibration, throughputOf(calibration.Current()));
    }
    return sizes;
}

TEST(CudaThroughputCalibration, FiveStableSamplesAcceptTheirMedian)
{
    CudaThroughputCalibration calibration;
    // The first size needs no warm-up, so the fifth batch completes the set: 99, 100, 100, 101,
    // 102 with median 100.
    for (double throughput : {100.0, 101.0, 99.0, 102.0}) {
        calibration.RecordBatch(1, Elapsed(1, throughput));
        EXPECT_FALSE(calibration.HasResults());
    }
    calibration.RecordBatch(1, Elapsed(1, 100.0));
    ASSERT_EQ(calibration.ResultCount(), 1u);
    EXPECT_DOUBLE_EQ(calibration.Results()[0].throughput, 100.0);
    EXPECT_EQ(calibration.CurrentPhase(), CudaThroughputCalibration::Phase::Doubling);
    EXPECT_EQ(calibration.Current(), 2u);

    // Two warm-up batches of the new size, and batches of another size, are not samples.
    calibration.RecordBatch(1, Elapsed(1, 5.0));
    calibration.RecordBatch(2, Elapsed(2, 1.0));
    calibration.RecordBatch(2, Elapsed(2, 1.0));
    calibration.RecordBatch(2, 0);
    for (int i = 0; i < 5; ++i) {
        calibration.RecordBatch(2, Elapsed(2, 250.0));
    }
    ASSERT_EQ(calibration.ResultCount(), 2u);
    EXPECT_DOUBLE_EQ(calibration.Results()[1].throughput, 250.0);
    EXPECT_EQ(calibration.BestBatch(), 2u);
}

TEST(CudaThroughputCalibration, SamplesThatStaySpreadAreRejectedAfterTheNinth)
{
    CudaThroughputCalibration calibration;
    // Half the values are twice the others, so no window of samples settles. Eight batches leave
    // the size undecided and the ninth rejects it, without setting an upper limit.
    const double spread[] = {100.0, 200.0, 100.0, 200.0, 100.0, 200.0, 100.0, 200.0};
    for (double throughput : spread) {
        calibration.RecordBatch(1, Elapsed(1, throughput));
    }
    EXPECT_FALSE(calibration.IsDone());
    calibration.RecordBatch(1, Elapsed(1, 100.0));
    // Nothing was accepted, so there is nothing to refine around.
    EXPECT_TRUE(calibration.IsDone());
    EXPECT_FALSE(calibration.HasResults());
    EXPECT_EQ(calibration.Current(), 1u);
    EXPECT_FALSE(calibration.UpperLimit().has_value());
}

TEST(CudaThroughputCalibration, DoublingStopsAfterTwoSizesWithoutGainAndRefinesAroundTheBest)
{
    CudaThroughputCalibration calibration;
    // Peaks at 8 candidates.
    const auto throughputOf = [](std::uint32_t size) {
        // Size 8 gives 1000, sizes 4 and 16 give 500, and 32 about 333. So 16 and 32 are the two
        // sizes without gain, and 6 and 12 are the midpoints towards 4 and 16.
        const double distance = std::abs(std::log2(static_cast<double>(size)) - 3.0);
        return 1000.0 / (1.0 + distance);
    };
    const std::vector<std::uint32_t> sizes = MeasuredSizes(calibration, throughputOf);
    ASSERT_GE(sizes.size(), 8u);
    EXPECT_EQ(std::vector<std::uint32_t>(sizes.begin(), sizes.begin() + 8),
              (std::vector<std::uint32_t>{1, 2, 4, 8, 16, 32, 6, 12}));
    ASSERT_TRUE(calibration.IsDone());
    EXPECT_EQ(calibration.BestBatch(), 8u);
    EXPECT_EQ(calibration.Current(), 8u);
    // Results are ordered by size without duplicates, not by time of measurement: 6 and 12 were
    // measured after 32.
    for (std::size_t i = 1; i < calibration.Results().size(); ++i) {
        EXPECT_LT(calibration.Results()[i - 1].batchSize, calibration.Results()[i].batchSize);
    }
}

TEST(CudaThroughputCalibration, ABestAtTheLargestSizeProbesTheQuarterPointsBelowIt)
{
    CudaThroughputCalibration calibration;
    // 1, 2, 4 and 8 are measured; 16 never settles.
    for (std::uint32_t size : {1u, 2u, 4u, 8u}) {
        ASSERT_EQ(calibration.Current(), size);
        MeasureSize(calibration, 100.0 * size);
    }
    ASSERT_EQ(calibration.Current(), 16u);
    // With 16 rejected there is no measured size above the best, 8, so the probes lie between 4
    // and 8, one apart. Their low throughput of 10 cannot displace the best.
    calibration.Reject(false);
    EXPECT_EQ(calibration.CurrentPhase(), CudaThroughputCalibration::Phase::Refining);
    std::vector<std::uint32_t> probed;
    for (int i = 0; i < 3; ++i) {
        probed.push_back(calibration.Current());
        MeasureSize(calibration, 10.0);
    }
    EXPECT_EQ(probed, (std::vector<std::uint32_t>{5, 6, 7}));
}

TEST(CudaThroughputCalibration, AnUnsafeSizeBecomesTheUpperLimitOfTheRefinement)
{
    CudaThroughputCalibration calibration;
    for (std::uint32_t size : {1u, 2u, 4u, 8u}) {
        MeasureSize(calibration, 100.0 * size);
    }
    calibration.Reject(true);
    EXPECT_EQ(calibration.UpperLimit(), 16u);
    // Halfway to the limit first, then halfway down to the size before the best.
    EXPECT_EQ(calibration.Current(), 12u);
    // 12 is the midpoint of 8 and 16, and 6 that of 4 and 8. An unsafe 6 then lowers the limit
    // from 16 to 6, even though 8 was measured before.
    MeasureSize(calibration, 10.0);
    EXPECT_EQ(calibration.Current(), 6u);
    calibration.Reject(true);
    EXPECT_EQ(calibration.UpperLimit(), 6u);
}

}  // namespace cuda_throughput_calibration_test
