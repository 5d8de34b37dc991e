#pragma once

#include "simulation/backends/cuda/CudaTimelineDeviceApi.h"
#include "simulation/gpu_layouts/CudaCertificationRecords.h"

#include <span>

namespace vantorel::simulation {

// One detection's contacts put in the order the response takes them, on the
// given device: the list goes up, is sorted in place and comes back. At most
// cuda::collision::CollisionCapacity contacts, as a detection keeps.
// ExecuteCudaCollisionOrderingForCertification runs it on the process's
// device.
CudaCollisionOrderingExecution ExecuteCudaCollisionOrderingOn(
    CudaTimelineDeviceApi& device, std::span<const cuda::collision::CudaCollision> collisions) noexcept;

}  // namespace vantorel::simulation
