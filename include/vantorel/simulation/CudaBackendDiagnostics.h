#pragma once

#include <cstdint>
#include <string>

namespace vantorel {

// Whether a CUDA device can run the GPU backend.
enum class CudaBackendStatus : std::uint8_t {
    NotCompiled = 0,
    // The runtime version, driver version or device count query failed.
    RuntimeUnavailable = 1,
    NoDevice = 2,
    // Compute capability below 7.5.
    UnsupportedDevice = 3,
    // The current device, its properties or its primary context failed.
    InitializationFailed = 4,
    Ready = 5,
};

// What the device query found; fields it did not reach keep their defaults.
struct CudaBackendDiagnostics {
    CudaBackendStatus status = CudaBackendStatus::NotCompiled;
    std::int32_t runtimeVersion = 0;
    std::int32_t driverVersion = 0;
    std::int32_t deviceCount = 0;
    std::int32_t deviceIndex = -1;
    std::int32_t computeCapabilityMajor = 0;
    std::int32_t computeCapabilityMinor = 0;
    std::uint64_t globalMemoryBytes = 0;
    std::string deviceName;
    // One sentence on the outcome.
    std::string diagnostic;

    bool IsReady() const noexcept { return status == CudaBackendStatus::Ready; }
};

}  // namespace vantorel
