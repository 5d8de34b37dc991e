/*
 * Holds one packed static configuration in device memory and releases it on reset, on destruction
 * and before taking over another. Upload goes through the same UploadPackedImage path as the
 * scene, with its own packer and texts, and fills in size and hash only after the copy succeeded.
 */
#include "simulation/gpu_layouts/CudaDeviceStaticConfiguration.h"

#include "simulation/gpu_layouts/CudaPackedStaticConfiguration.h"
#include "simulation/gpu_layouts/CudaPackedImageUpload.h"
#include "simulation/gpu_layouts/CudaSceneBytes.h"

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
    // Pointer, size and hash are cleared together, so the accessors do not describe memory already
    // given back.
    deviceData_ = nullptr;
    deviceBytes_ = 0;
    configurationHash_ = 0;
}

CudaStaticConfigurationTransferMetrics CudaDeviceStaticConfiguration::Upload(
    const CudaHostStaticConfiguration& configuration) noexcept
{
    // The slot has to be emptied before UploadPackedImage receives its address, or a new block
    // could replace the only pointer to the old one.
    Reset();
    CudaSceneTransferMetrics metrics = UploadPackedImage(
        [&](std::vector<u8>* image) { return PackCudaStaticConfiguration(configuration, image); },
        {"CUDA static configuration packing failed",
         "CUDA immutable vehicle and environment configuration uploaded",
         "CUDA static configuration upload unavailable in a CPU-only build"}, &deviceData_);
    if (!metrics.success) {
        Reset();
        return metrics;
    }
    deviceBytes_ = metrics.deviceBytes;
    // The hash is copied as stored, and packing does not verify it, so it must be brought up to
    // date before the upload.
    configurationHash_ = configuration.deterministicHash;
    return metrics;
}

}  // namespace vantorel::simulation
