/*
 * Checks the conversion of a device query into calibration limits, and the exception raised when
 * the query fails. CudaCalibrationLimitsOf takes a query result made by hand, so both outcomes can
 * be tested without a GPU; QueryCudaCalibrationLimits asks the real machine.
 */
#include "search/gpu/QueryCudaCalibrationLimits.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace query_cuda_calibration_limits_test {

using namespace quenwick;

TEST(QueryCudaCalibrationLimits, EveryLimitIsTakenFromTheDevice)
{
    // The numeric values all differ, even neighbours such as 65536 and 65537, so a limit copied
    // from the wrong field is caught.
    vantorel::CudaDeviceLimits device;
    device.totalMemoryBytes = 8;
    device.freeMemoryBytes = 7;
    device.maxThreadsPerBlock = 1024;
    device.maxGridSizeX = 2147483647;
    device.registersPerBlock = 65536;
    device.registersPerMultiprocessor = 65537;
    device.maxThreadsPerMultiprocessor = 1536;
    device.maxBlocksPerMultiprocessor = 16;
    device.multiprocessorCount = 46;
    device.kernelExecutionTimeout = true;
    const CudaCalibrationSafetyLimits limits = CudaCalibrationLimitsOf({device, {}});
    EXPECT_EQ(limits.totalMemoryBytes, 8u);
    EXPECT_EQ(limits.freeMemoryBytes, 7u);
    EXPECT_EQ(limits.maxThreadsPerBlock, 1024u);
    EXPECT_EQ(limits.maxGridSizeX, 2147483647u);
    EXPECT_EQ(limits.registersPerBlock, 65536u);
    EXPECT_EQ(limits.registersPerMultiprocessor, 65537u);
    EXPECT_EQ(limits.maxThreadsPerMultiprocessor, 1536u);
    EXPECT_EQ(limits.maxBlocksPerMultiprocessor, 16u);
    EXPECT_EQ(limits.multiprocessorCount, 46u);
    EXPECT_TRUE(limits.kernelExecutionTimeout);
}

TEST(QueryCudaCalibrationLimits, AFailedQueryThrowsWithTheRuntimeText)
{
    try {
        CudaCalibrationLimitsOf({std::nullopt, "no CUDA-capable device is detected"});
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "querying CUDA calibration safety limits failed: no CUDA-capable device is detected");
    }
    // This machine's own device, or its absence.
    try {
        // With a usable device this returns and nothing is compared. Otherwise only the prefix is
        // checked, since the rest of the text depends on the machine; rfind from position 0
        // matches at the start alone.
        QueryCudaCalibrationLimits();
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("querying CUDA calibration safety limits failed: ", 0), 0u);
    }
}

}  // namespace query_cuda_calibration_limits_test
