/*
 * Decides on invented numbers, with no GPU involved, whether a CUDA batch may be launched. A
 * profile is built by passing samples through RecordCudaBatchProfile, so merging applies to them
 * as well. CheckCudaBatchLaunch then weighs the profile, the batch size and the capacity already
 * reserved against the device limits, and reports one refusal message. The tests go from basic
 * validity through launch shape, grid size and memory headroom to predicted kernel time.
 */
#include "search/gpu/CudaBatchLaunchCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace cuda_batch_launch_check_test {

using namespace quenwick;

constexpr std::uint64_t GiB = 1024ull * 1024ull * 1024ull;

// Sample fills these limits exactly: 32 threads x 128 registers is 4096 per block, and 16 blocks
// then use all 65,536 registers. Lowering the register or block limits here would refuse launches
// that other tests expect to pass.
CudaCalibrationSafetyLimits Device()
{
    CudaCalibrationSafetyLimits limits;
    limits.totalMemoryBytes = 8 * GiB;
    limits.freeMemoryBytes = 7 * GiB;
    limits.maxThreadsPerBlock = 1024;
    limits.maxGridSizeX = 2147483647u;
    limits.registersPerBlock = 65536;
    limits.registersPerMultiprocessor = 65536;
    limits.maxThreadsPerMultiprocessor = 1024;
    limits.maxBlocksPerMultiprocessor = 16;
    limits.multiprocessorCount = 40;
    return limits;
}

// Memory is exactly 1,000,000 bytes per candidate with no fixed part, so estimates from one sample
// can be worked out by hand. Tests that need another shape change a copy.
CudaBatchProfileSample Sample(std::uint32_t batchSize, double longestKernelMilliseconds)
{
    CudaBatchProfileSample sample;
    sample.batchSize = batchSize;
    sample.capacity = batchSize;
    sample.residentDeviceBytes = 1'000'000ull * batchSize;
    sample.longestKernelMilliseconds = longestKernelMilliseconds;
    sample.threadsPerBlock = 32;
    sample.registersPerThread = 128;
    sample.localBytesPerThread = 1024;
    sample.activeBlocksPerMultiprocessor = 16;
    sample.occupancy = 0.5;
    return sample;
}

CudaDeviceProfile Profile(std::initializer_list<CudaBatchProfileSample> samples)
{
    CudaDeviceProfile profile;
    for (const auto& sample : samples) {
        RecordCudaBatchProfile(profile, sample);
    }
    return profile;
}

TEST(CudaBatchLaunchCheck, TheFirstBrokenLimitNamesTheRefusal)
{
    CudaCalibrationSafetyLimits incomplete = Device();
    incomplete.multiprocessorCount = 0;
    // The first row has an empty profile as well as a zero size, so its message shows that the
    // size is tested before the profile.
    const struct {
        const char* name;
        CudaDeviceProfile profile;
        std::uint32_t batchSize;
        CudaCalibrationSafetyLimits limits;
        const char* message;
    } cases[] = {
        {"zero before anything", {}, 0, {}, "CUDA batch size is zero"},
        {"empty profile", {}, 64, Device(), "CUDA calibration has no measured device profile"},
        {"incomplete limits", Profile({Sample(64, 1.0)}), 64, incomplete, "CUDA device limits are incomplete"},
    };
    for (const auto& c : cases) {
        const CudaBatchLaunchCheck check = CheckCudaBatchLaunch(c.profile, c.batchSize, 0, c.limits);
        EXPECT_FALSE(check.ok) << c.name;
        EXPECT_EQ(check.message, c.message) << c.name;
        EXPECT_EQ(check.estimatedDeviceBytes, 0u) << c.name;
        EXPECT_EQ(check.headroomBytes, 0u) << c.name;
    }
}

TEST(CudaBatchLaunchCheck, TheNearestSampleLaunchShapeIsCheckedAgainstTheDevice)
{
    // Each row spoils one value of a sample that otherwise fits. With 4096 registers, 32 threads
    // need 131,072, more than a block's 65,536. With 255 a block needs only 8160, but 16 blocks
    // need 130,560 and overrun the multiprocessor.
    const struct {
        const char* name;
        void (*change)(CudaBatchProfileSample&);
        const char* message;
    } cases[] = {
        {"block too large", [](CudaBatchProfileSample& s) { s.threadsPerBlock = 2048; },
         "CUDA simulation block size exceeds the device limit"},
        {"no registers", [](CudaBatchProfileSample& s) { s.registersPerThread = 0; },
         "CUDA simulation register use exceeds the block limit"},
        {"registers beyond the block", [](CudaBatchProfileSample& s) { s.registersPerThread = 4096; },
         "CUDA simulation register use exceeds the block limit"},
        {"too many blocks", [](CudaBatchProfileSample& s) { s.activeBlocksPerMultiprocessor = 17; },
         "CUDA simulation occupancy exceeds multiprocessor limits"},
        {"registers beyond the multiprocessor",
         [](CudaBatchProfileSample& s) { s.registersPerThread = 255; },
         "CUDA simulation occupancy exceeds multiprocessor limits"},
        {"occupancy not a number", [](CudaBatchProfileSample& s) { s.occupancy = std::nan(""); },
         "CUDA simulation occupancy is invalid"},
        {"occupancy above one", [](CudaBatchProfileSample& s) { s.occupancy = 1.01; },
         "CUDA simulation occupancy is invalid"},
    };
    // NaN compares false with both bounds, so testing only for "below zero" or "above one" would
    // let that row through.
    for (const auto& c : cases) {
        CudaBatchProfileSample sample = Sample(64, 1.0);
        c.change(sample);
        const CudaBatchLaunchCheck check = CheckCudaBatchLaunch(Profile({sample}), 64, 0, Device());
        EXPECT_FALSE(check.ok) << c.name;
        EXPECT_EQ(check.message, c.message) << c.name;
    }

    // Equally near samples: the larger batch's launch values count.
    CudaBatchProfileSample larger = Sample(68, 1.0);
    larger.threadsPerBlock = 2048;
    // At 64 both samples are 4 away, so 68 with its oversized block decides. At 63 the distances
    // are 4 and 5, so the valid sample of 59 decides and the launch passes.
    EXPECT_EQ(CheckCudaBatchLaunch(Profile({Sample(60, 1.0), larger}), 64, 0, Device()).message,
              "CUDA simulation block size exceeds the device limit");
    EXPECT_TRUE(CheckCudaBatchLaunch(Profile({Sample(59, 1.0), larger}), 63, 0, Device()).ok);
}

TEST(CudaBatchLaunchCheck, TheGridMayBeFilledToNineTenths)
{
    CudaCalibrationSafetyLimits limits = Device();
    limits.maxGridSizeX = 100;  // 90 blocks of 32 threads
    const CudaDeviceProfile profile = Profile({Sample(64, 1.0)});
    // 90 x 32 = 2880 candidates fill the 90 blocks exactly. One more needs a 91st block, because a
    // partly filled block counts as a whole one.
    EXPECT_TRUE(CheckCudaBatchLaunch(profile, 90 * 32, 0, limits).ok);
    EXPECT_EQ(CheckCudaBatchLaunch(profile, 90 * 32 + 1, 0, limits).message,
              "CUDA batch launch is too close to the grid dimension limit");
}

TEST(CudaBatchLaunchCheck, HeadroomIsFifteenPercentWithAFloorOfHalfAGibibyte)
{
    // Fifteen percent of 8 GiB is 1,288,490,188.8, rounded up. For 2 GiB it would be about 322
    // million, so the floor applies, as it does for zero.
    EXPECT_EQ(CudaMemoryHeadroomBytes(8 * GiB), 1'288'490'189u);
    EXPECT_EQ(CudaMemoryHeadroomBytes(2 * GiB), 536'870'912u);
    EXPECT_EQ(CudaMemoryHeadroomBytes(0), 536'870'912u);

    CudaCalibrationSafetyLimits tight = Device();
    // Free memory equal to the headroom is already refused; there must be more than that.
    tight.freeMemoryBytes = 1'288'490'189;
    EXPECT_EQ(CheckCudaBatchLaunch(Profile({Sample(64, 1.0)}), 64, 0, tight).message,
              "CUDA free memory is already inside the required headroom");
}

TEST(CudaBatchLaunchCheck, MemoryEstimatesKeepTheHeadroomFree)
{
    const CudaDeviceProfile profile = Profile({Sample(64, 1.0)});
    // 1,000,000 bytes per candidate, plus 15 %, plus 1 KiB per resident thread plus 15 %.
    const CudaBatchLaunchCheck check = CheckCudaBatchLaunch(profile, 128, 0, Device());
    ASSERT_TRUE(check.ok) << check.message;
    // 128 x 1,000,000 x 1.15 is 147,200,000. With one thread per candidate, 128 x 1024 x 1.15 is
    // 150,732.8, rounded up.
    EXPECT_EQ(check.estimatedDeviceBytes, 147'200'000u + 150'733u);
    EXPECT_EQ(check.headroomBytes, 1'288'490'189u);

    // With 64 reserved only the slope beyond counts: the same 1,000,000 per candidate.
    EXPECT_EQ(EstimateCudaSlopeCapacityBytes(profile, 128), 147'200'000u);
    // Already reserved: only the resident threads.
    EXPECT_EQ(CheckCudaBatchLaunch(profile, 64, 64, Device()).estimatedDeviceBytes, 75'367u);

    CudaCalibrationSafetyLimits small = Device();
    // Only 100,000,000 bytes remain above the headroom, but the batch needs 147,350,733. The
    // refusal keeps both byte counts, while the kernel time stays zero because memory is checked
    // before time is predicted.
    small.freeMemoryBytes = 1'288'490'189 + 100'000'000;
    const CudaBatchLaunchCheck refused = CheckCudaBatchLaunch(profile, 128, 0, small);
    EXPECT_EQ(refused.message, "CUDA batch execution or reservation would consume memory headroom");
    EXPECT_EQ(refused.estimatedDeviceBytes, 147'350'733u);
    EXPECT_EQ(refused.headroomBytes, 1'288'490'189u);
    EXPECT_EQ(refused.predictedKernelMilliseconds, 0.0);
}

TEST(CudaBatchLaunchCheck, TwoSamplesGiveASlopeAndAnOffset)
{
    CudaBatchProfileSample first = Sample(100, 1.0);
    first.residentDeviceBytes = 300;
    CudaBatchProfileSample second = Sample(200, 1.0);
    second.residentDeviceBytes = 500;
    const CudaDeviceProfile profile = Profile({first, second});
    // Slope 2 per candidate, offset 100: (2 x 300 + 100) x 1.15 = 805.
    EXPECT_EQ(EstimateCudaFullCapacityBytes(profile, 300), 805u);
    EXPECT_EQ(EstimateCudaSlopeCapacityBytes(profile, 300), 690u);
}

TEST(CudaBatchLaunchCheck, KernelTimesArePredictedFromTheMeasuredSizes)
{
    EXPECT_DOUBLE_EQ(PredictCudaKernelMilliseconds(Profile({Sample(64, 40.0)}), 128), 100.0);

    // For 512 the steeper slope is 30 / 192 = 0.15625 ms per candidate. The 256 extra candidates
    // add 40 ms to the longest time of 40, and 80 x 1.25 gives 100 ms.
    const CudaDeviceProfile profile = Profile({Sample(64, 10.0), Sample(128, 30.0), Sample(256, 40.0)});
    const struct {
        std::uint32_t batchSize;
        double milliseconds;
    } cases[] = {
        {32, 10.0 * 1.25},   // below every size: the first
        {128, 30.0 * 1.25},  // a measured size
        {200, 40.0 * 1.25},  // between two: the larger time
        // beyond: the steeper of (40 - 30) / 128 and (40 - 10) / 192, from the longest time
        {512, (256.0 * (30.0 / 192.0) + 40.0) * 1.25},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(PredictCudaKernelMilliseconds(profile, c.batchSize), c.milliseconds) << c.batchSize;
    }
}

TEST(CudaBatchLaunchCheck, TheWatchdogAllowsAQuarterSecond)
{
    CudaCalibrationSafetyLimits watched = Device();
    watched.kernelExecutionTimeout = true;
    // 64 candidates in 100 ms: 128 are predicted at 200 ms plus a quarter, 250 ms.
    const CudaDeviceProfile profile = Profile({Sample(64, 100.0)});
    const CudaBatchLaunchCheck atLimit = CheckCudaBatchLaunch(profile, 128, 0, watched);
    EXPECT_TRUE(atLimit.ok) << atLimit.message;
    EXPECT_DOUBLE_EQ(atLimit.predictedKernelMilliseconds, 250.0);
    // 129 candidates are predicted at 201.5625 ms, about 251.95 with the quarter. This refusal
    // comes after the memory estimate, so both figures are filled in. Without the watchdog flag
    // the same batch passes.
    const CudaBatchLaunchCheck beyond = CheckCudaBatchLaunch(profile, 129, 0, watched);
    EXPECT_EQ(beyond.message, "CUDA batch is too close to the kernel watchdog limit");
    EXPECT_GT(beyond.predictedKernelMilliseconds, 250.0);
    EXPECT_GT(beyond.estimatedDeviceBytes, 0u);
    EXPECT_TRUE(CheckCudaBatchLaunch(profile, 129, 0, Device()).ok);
}

TEST(CudaBatchLaunchCheck, ARepeatedMeasurementKeepsTheLargerCostsAndTheNewLaunchValues)
{
    // The second measurement is cheaper but has a different block size, which shows which fields
    // keep their maximum and which are replaced. A sample with zero resident bytes is dropped, so
    // size 32 adds no entry.
    CudaBatchProfileSample again = Sample(64, 5.0);
    again.residentDeviceBytes = 10;
    again.threadsPerBlock = 64;
    CudaBatchProfileSample ignored = Sample(32, 1.0);
    ignored.residentDeviceBytes = 0;
    const CudaDeviceProfile profile = Profile({Sample(64, 9.0), again, ignored});
    ASSERT_EQ(profile.samples.size(), 1u);
    EXPECT_EQ(profile.samples[0].residentDeviceBytes, 64'000'000u);
    EXPECT_EQ(profile.samples[0].longestKernelMilliseconds, 9.0);
    EXPECT_EQ(profile.samples[0].threadsPerBlock, 64u);
}

}  // namespace cuda_batch_launch_check_test
