#pragma once

#include "simulation/gpu_layouts/CudaDeviceScene.h"
#include "simulation/gpu_layouts/CudaDeviceStaticConfiguration.h"
#include "simulation/gpu_layouts/CudaHostScene.h"
#include "simulation/gpu_layouts/CudaHostStaticConfiguration.h"
#include "simulation/gpu_layouts/CudaTimelineBatch.h"

#include <memory>
#include <optional>
#include <string>

namespace vantorel::simulation {
class CudaSessionModule;
}

// What a session on the GPU backend keeps of its map and car on the device:
// immutable copies made once per scene and configuration, the kernel module
// specialised for them, built at most once between resets, and the metrics
// of its last device timeline.
struct ReplaySimulationCudaState {
    std::optional<vantorel::simulation::CudaHostScene> hostScene;
    vantorel::simulation::CudaDeviceScene deviceScene;
    // Present once an upload was tried.
    std::optional<vantorel::simulation::CudaSceneTransferMetrics> sceneTransfer;
    std::optional<vantorel::simulation::CudaHostStaticConfiguration> hostConfiguration;
    vantorel::simulation::CudaDeviceStaticConfiguration deviceConfiguration;
    std::optional<vantorel::simulation::CudaStaticConfigurationTransferMetrics> configurationTransfer;
    std::shared_ptr<const vantorel::simulation::CudaSessionModule> searchSpecialization;
    std::string searchSpecializationDiagnostic;
    bool searchSpecializationAttempted = false;
    std::optional<vantorel::simulation::CudaTimelineExecutionMetrics> timelineMetrics;
};
