#pragma once

#include "simulation/backends/cuda/CudaTimelineDeviceApi.h"
#include "simulation/gpu_layouts/CudaCertificationRecords.h"

namespace vantorel::simulation {

// The body's step before collision on the given device over the fixed
// samples (CudaPreCollisionDynamicsSamples.h), each result compared field by
// field, bit for bit, with the same step run here. Every state is checked;
// the first that differs is named. CertifyCudaPreCollisionDynamics runs it
// on the process's device.
CudaDynamicsCertificationResult CertifyCudaPreCollisionDynamicsOn(CudaTimelineDeviceApi& device) noexcept;

}  // namespace vantorel::simulation
