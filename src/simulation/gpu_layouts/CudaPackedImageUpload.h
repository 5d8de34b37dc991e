#pragma once

#include "engine/core/Types.h"
#include "simulation/gpu_layouts/CudaDeviceScene.h"
#include "simulation/gpu_layouts/CudaSceneBytes.h"

#include <chrono>
#include <vector>

namespace vantorel::simulation {

// What one kind of image says when it cannot be packed, when it is on the
// device, and when the build has no GPU support.
struct CudaPackedImageTexts {
    const char* packingFailed;
    const char* uploaded;
    const char* unavailable;
};

// Packs an image with `pack` (bool(std::vector<u8>*)), times it and, in the
// GPU build, copies it into fresh device memory at *deviceData. The caller
// owns *deviceData and gives it back unless the answer is a success.
template <typename Pack>
CudaSceneTransferMetrics UploadPackedImage(const Pack& pack, const CudaPackedImageTexts& texts,
                                           void** deviceData) noexcept
{
    CudaSceneTransferMetrics metrics;
    try {
        const auto start = std::chrono::steady_clock::now();
        std::vector<u8> image;
        if (!pack(&image)) {
            metrics.diagnostic = texts.packingFailed;
            return metrics;
        }
        metrics.packMilliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        metrics.hostPackedBytes = image.size();
#if VANTOREL_WITH_CUDA
        if (!UploadCudaSceneBytes(image.data(), image.size(), deviceData, &metrics.uploadMilliseconds,
                                  &metrics.diagnostic)) {
            return metrics;
        }
        metrics.deviceBytes = image.size();
        metrics.success = true;
        metrics.diagnostic = texts.uploaded;
#else
        (void)deviceData;
        metrics.diagnostic = texts.unavailable;
#endif
    } catch (...) {
        // Only the image and the diagnostic text can throw; the record stays a failure.
        metrics.success = false;
    }
    return metrics;
}

}  // namespace vantorel::simulation
