#include "simulation/gpu_layouts/CudaDeviceStaticConfiguration.h"

#include "simulation/gpu_layouts/CudaPackedStaticConfiguration.h"
#include "simulation/gpu_layouts/CudaSceneBytes.h"

#include <chrono>
#include <utility>
#include <vector>

namespace vantorel::simulation {

CudaDeviceStaticConfiguration::CudaDeviceStaticConfiguration(CudaDeviceStaticConfiguration&& other) noexcept
    : deviceData_(std::exchange(other.deviceData_, nullptr)),
      deviceBytes_(std::exchange(other.deviceBytes_, 0)),
      configurationHash_(std::exchange(other.configurationHash_, 0))
{
}

CudaDeviceStaticConfiguration& CudaDeviceStaticConfiguration::operator=(CudaDeviceStaticConfiguration&& other) noexcept
{
    if (this != &other) {
        Reset();
        deviceData_ = std::exchange(other.deviceData_, nullptr);
        deviceBytes_ = std::exchange(other.deviceBytes_, 0);
        configurationHash_ = std::exchange(other.configurationHash_, 0);
    }
    return *this;
}

CudaDeviceStaticConfiguration::~CudaDeviceStaticConfiguration()
{
    Reset();
}

void CudaDeviceStaticConfiguration::Reset() noexcept
{
#if VANTOREL_WITH_CUDA
    ReleaseCudaSceneBytes(deviceData_);
#endif
    deviceData_ = nullptr;
    deviceBytes_ = 0;
    configurationHash_ = 0;
}

CudaStaticConfigurationTransferMetrics CudaDeviceStaticConfiguration::Upload(
    const CudaHostStaticConfiguration& configuration) noexcept
{
    Reset();
    CudaStaticConfigurationTransferMetrics metrics;
    try {
        const auto start = std::chrono::steady_clock::now();
        std::vector<u8> image;
        if (!PackCudaStaticConfiguration(configuration, &image)) {
            metrics.diagnostic = "CUDA static configuration packing failed";
            return metrics;
        }
        metrics.packMilliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        metrics.hostPackedBytes = image.size();
#if VANTOREL_WITH_CUDA
        if (!UploadCudaSceneBytes(image.data(), image.size(), &deviceData_, &metrics.uploadMilliseconds,
                                  &metrics.diagnostic)) {
            Reset();
            return metrics;
        }
        deviceBytes_ = image.size();
        configurationHash_ = configuration.deterministicHash;
        metrics.deviceBytes = image.size();
        metrics.success = true;
        metrics.diagnostic = "CUDA immutable vehicle and environment configuration uploaded";
#else
        metrics.diagnostic = "CUDA static configuration upload unavailable in a CPU-only build";
#endif
    } catch (...) {
        // Only the diagnostic text can throw here; the record stays a failure.
        Reset();
        metrics.success = false;
    }
    return metrics;
}

}  // namespace vantorel::simulation
