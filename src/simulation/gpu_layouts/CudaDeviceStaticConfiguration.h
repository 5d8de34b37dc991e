#pragma once

#include "engine/core/Types.h"
#include "simulation/gpu_layouts/CudaDeviceScene.h"
#include "simulation/gpu_layouts/CudaHostStaticConfiguration.h"

namespace vantorel::simulation {

using CudaStaticConfigurationTransferMetrics = CudaSceneTransferMetrics;

// The owner of one device copy of a packed static configuration, kept with
// the hash it was made from so that an unchanged configuration is not sent
// again. Without GPU support the configuration is packed and timed only.
class CudaDeviceStaticConfiguration {
public:
    CudaDeviceStaticConfiguration() = default;
    CudaDeviceStaticConfiguration(const CudaDeviceStaticConfiguration&) = delete;
    CudaDeviceStaticConfiguration& operator=(const CudaDeviceStaticConfiguration&) = delete;
    CudaDeviceStaticConfiguration(CudaDeviceStaticConfiguration&& other) noexcept;
    CudaDeviceStaticConfiguration& operator=(CudaDeviceStaticConfiguration&& other) noexcept;
    ~CudaDeviceStaticConfiguration();

    CudaStaticConfigurationTransferMetrics Upload(const CudaHostStaticConfiguration& configuration) noexcept;
    void Reset() noexcept;

    bool Ready() const noexcept { return deviceData_ != nullptr; }
    u64 ConfigurationHash() const noexcept { return configurationHash_; }
    u64 DeviceBytes() const noexcept { return deviceBytes_; }
    const void* DeviceData() const noexcept { return deviceData_; }

private:
    void* deviceData_ = nullptr;
    u64 deviceBytes_ = 0;
    u64 configurationHash_ = 0;
};

}  // namespace vantorel::simulation
