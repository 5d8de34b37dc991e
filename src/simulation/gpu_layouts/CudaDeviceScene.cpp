/*
 * Puts a packed host scene into device memory and keeps the handle to it. Upload empties the
 * object, lets UploadPackedImage pack and copy, and records size and hash only on success. Moves
 * hand over all three fields and zero the source, so one object is left to release the block.
 */
#include "simulation/gpu_layouts/CudaDeviceScene.h"

#include "simulation/gpu_layouts/CudaPackedScene.h"
#include "simulation/gpu_layouts/CudaPackedImageUpload.h"
#include "simulation/gpu_layouts/CudaSceneBytes.h"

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
    // Without this test a self-move would release the very block it means to keep.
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
    CudaSceneTransferMetrics metrics = UploadPackedImage(
        [&](std::vector<u8>* image) { return PackCudaScene(scene, image); },
        {"CUDA scene packing failed or exceeded layout bounds", "CUDA immutable scene uploaded",
         "CUDA scene upload unavailable in a CPU-only build"}, &deviceData_);
    if (!metrics.success) {
        // The pointer slot stays this object's to give back after a failure. A CPU-only build
        // reports no success, so its uploads end here too.
        Reset();
        return metrics;
    }
    deviceBytes_ = metrics.deviceBytes;
    sceneHash_ = scene.deterministicHash;
    return metrics;
}

}  // namespace vantorel::simulation
