#pragma once

#include "engine/core/Types.h"
#include "simulation/gpu_layouts/CudaHostScene.h"

#include <string>

namespace vantorel::simulation {

// The outcome of one upload of a packed image.
struct CudaSceneTransferMetrics {
    bool success = false;
    u64 hostPackedBytes = 0;
    u64 deviceBytes = 0;
    double packMilliseconds = 0.0;
    double uploadMilliseconds = 0.0;
    std::string diagnostic;
};

// The owner of one device copy of a packed scene. Every upload first gives
// back the copy held, so a failed upload leaves the owner empty. Without GPU
// support the scene is still packed and timed, and nothing is held.
class CudaDeviceScene {
public:
    CudaDeviceScene() = default;
    CudaDeviceScene(const CudaDeviceScene&) = delete;
    CudaDeviceScene& operator=(const CudaDeviceScene&) = delete;
    CudaDeviceScene(CudaDeviceScene&& other) noexcept;
    CudaDeviceScene& operator=(CudaDeviceScene&& other) noexcept;
    ~CudaDeviceScene();

    CudaSceneTransferMetrics Upload(const CudaHostScene& scene) noexcept;
    void Reset() noexcept;

    bool Ready() const noexcept { return deviceData_ != nullptr; }
    u64 SceneHash() const noexcept { return sceneHash_; }
    u64 DeviceBytes() const noexcept { return deviceBytes_; }
    const void* DeviceData() const noexcept { return deviceData_; }

private:
    void* deviceData_ = nullptr;
    u64 deviceBytes_ = 0;
    u64 sceneHash_ = 0;
};

}  // namespace vantorel::simulation
