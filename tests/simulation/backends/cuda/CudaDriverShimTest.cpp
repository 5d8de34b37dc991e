/*
 * Calls CUDA driver functions directly, then the runtime diagnostics built on top of them, on a
 * machine that has no driver. Each test first asks DriverMissing and skips itself when a driver
 * answers, because the expected errors hold only without one. Outputs are preset to recognisable
 * values, so a call that writes to them despite failing is caught.
 */
#include "simulation/gpu_layouts/CudaRuntimeDiagnostics.h"

#include <cuda.h>
#include <cuda_runtime_api.h>

#include <gtest/gtest.h>

#include <string>

namespace cuda_driver_shim_test {

using namespace vantorel;
using namespace vantorel::simulation;

// These machines have the toolkit but no driver; with a driver the answers
// are the driver's own.
bool DriverMissing()
{
    // The runtime can report success with version 0 when no driver is installed, so an error and a
    // zero both count as missing.
    int version = 0;
    return cudaDriverGetVersion(&version) != cudaSuccess || version == 0;
}

TEST(CudaDriverShim, WithoutADriverEveryCallIsNotInitializedAndTouchesNoOutput)
{
    if (!DriverMissing()) {
        GTEST_SKIP() << "a CUDA driver is installed";
    }
    // An arbitrary non-null address that is only compared, never dereferenced. It shows whether
    // the failed load overwrote the handle.
    auto* const marker = reinterpret_cast<CUmodule>(0x1234);
    CUmodule module = marker;
    EXPECT_EQ(cuModuleLoadData(&module, "image"), CUDA_ERROR_NOT_INITIALIZED);
    EXPECT_EQ(module, marker);

    unsigned int count = 77;
    EXPECT_EQ(cuModuleGetFunctionCount(&count, nullptr), CUDA_ERROR_NOT_INITIALIZED);
    EXPECT_EQ(count, 77u);
    CUdeviceptr address = 5;
    std::size_t bytes = 6;
    EXPECT_EQ(cuModuleGetGlobal(&address, &bytes, nullptr, "name"), CUDA_ERROR_NOT_INITIALIZED);
    EXPECT_EQ(address, 5u);
    EXPECT_EQ(bytes, 6u);
    // Shared by the next two calls and checked once after both, so a write by either one shows up.
    int value = 9;
    EXPECT_EQ(cuFuncGetAttribute(&value, CU_FUNC_ATTRIBUTE_NUM_REGS, nullptr), CUDA_ERROR_NOT_INITIALIZED);
    EXPECT_EQ(cuOccupancyMaxActiveBlocksPerMultiprocessor(&value, nullptr, 32, 0), CUDA_ERROR_NOT_INITIALIZED);
    EXPECT_EQ(value, 9);
    const char* name = "kept";
    EXPECT_EQ(cuFuncGetName(&name, nullptr), CUDA_ERROR_NOT_INITIALIZED);
    EXPECT_STREQ(name, "kept");
    CUfunction function = nullptr;
    EXPECT_EQ(cuModuleEnumerateFunctions(&function, 1, nullptr), CUDA_ERROR_NOT_INITIALIZED);
    // Destination 0 and the null handles below are enough, since the expected error comes back
    // before any of them matters.
    EXPECT_EQ(cuMemcpyHtoD(0, &value, sizeof value), CUDA_ERROR_NOT_INITIALIZED);
    EXPECT_EQ(cuLaunchKernel(nullptr, 1, 1, 1, 32, 1, 1, 0, nullptr, nullptr, nullptr), CUDA_ERROR_NOT_INITIALIZED);
    EXPECT_EQ(cuModuleUnload(nullptr), CUDA_ERROR_NOT_INITIALIZED);
}

TEST(CudaDriverShim, WithoutADriverErrorTextsStillHaveAText)
{
    if (!DriverMissing()) {
        GTEST_SKIP() << "a CUDA driver is installed";
    }
    // Starts null, so the text compared below can only have come from the call.
    const char* text = nullptr;
    EXPECT_EQ(cuGetErrorString(CUDA_ERROR_INVALID_VALUE, &text), CUDA_SUCCESS);
    EXPECT_STREQ(text, "CUDA driver is unavailable");
    // A null output pointer is accepted as well and still reports success.
    EXPECT_EQ(cuGetErrorString(CUDA_ERROR_INVALID_VALUE, nullptr), CUDA_SUCCESS);
}

TEST(CudaDriverShim, WithoutADriverTheBackendReportsTheRuntimeUnavailable)
{
    if (!DriverMissing()) {
        GTEST_SKIP() << "a CUDA driver is installed";
    }
    const CudaBackendDiagnostics diagnostics = QueryCudaRuntimeDiagnostics();
    EXPECT_EQ(diagnostics.status, CudaBackendStatus::RuntimeUnavailable);
    // The runtime library knows its own version without a driver, so this is positive while the
    // driver version stays 0.
    EXPECT_GT(diagnostics.runtimeVersion, 0);
    EXPECT_EQ(diagnostics.driverVersion, 0);
    EXPECT_EQ(diagnostics.deviceIndex, -1);
    // A result of 0 from rfind with position 0 means the text starts with this prefix.
    EXPECT_EQ(diagnostics.diagnostic.rfind("cudaGetDeviceCount failed: ", 0), 0u) << diagnostics.diagnostic;
    EXPECT_NE(diagnostics.diagnostic.find("(CUDA error 35)"), std::string::npos) << diagnostics.diagnostic;
    EXPECT_FALSE(IsCudaBackendReady());
}

}  // namespace cuda_driver_shim_test
