#include "simulation/gpu_layouts/CudaDeviceScene.h"

#include "simulation/gpu_layouts/CudaPackedScene.h"
#include "simulation/gpu_layouts/CudaSceneBytes.h"

#include <chrono>
#include <utility>
#include <vector>

namespace vantorel::simulation {

CudaDeviceScene::CudaDeviceScene(CudaDeviceScene&& other) noexcept
    : deviceData_(std::exchange(other.deviceData_, nullptr)),
      deviceBytes_(std::exchange(other.deviceBytes_, 0)),
      sceneHash_(std::exchange(other.sceneHash_, 0))
{
}

CudaDeviceScene& CudaDeviceScene::operator=(CudaDeviceScene&& other) noexcept
{
    if (this != &other) {
        Reset();
        deviceData_ = std::exchange(other.deviceData_, nullptr);
        deviceBytes_ = std::exchange(other.deviceBytes_, 0);
        sceneHash_ = std::exchange(other.sceneHash_, 0);
    }
    return *this;
}

CudaDeviceScene::~CudaDeviceScene()
{
    Reset();
}

void CudaDeviceScene::Reset() noexcept
{
#if VANTOREL_WITH_CUDA
    ReleaseCudaSceneBytes(deviceData_);
#endif
    deviceData_ = nullptr;
    deviceBytes_ = 0;
    sceneHash_ = 0;
}

CudaSceneTransferMetrics CudaDeviceScene::Upload(const CudaHostScene& scene) noexcept
{
    Reset();
    CudaSceneTransferMetrics metrics;
    try {
        const auto start = std::chrono::steady_clock::now();
        std::vector<u8> image;
        if (!PackCudaScene(scene, &image)) {
            metrics.diagnostic = "CUDA scene packing failed or exceeded layout bounds";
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
        sceneHash_ = scene.deterministicHash;
        metrics.deviceBytes = image.size();
        metrics.success = true;
        metrics.diagnostic = "CUDA immutable scene uploaded";
#else
        metrics.diagnostic = "CUDA scene upload unavailable in a CPU-only build";
#endif
    } catch (...) {
        // Only the diagnostic text can throw here; the record stays a failure.
        Reset();
        metrics.success = false;
    }
    return metrics;
}

}  // namespace vantorel::simulation
