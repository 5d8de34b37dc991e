#pragma once

#include "simulation/backends/cuda/CudaTimelineDeviceApi.h"
#include "simulation/gpu_layouts/CudaCertificationRecords.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"

#include <span>

namespace vantorel::simulation {

// The world pose of one of the car's collision shapes (in traversal order,
// as the packed configuration holds them) at the state's body location, on
// the given device: every shape is placed as the detection places them and
// the one asked for comes back. A placement the shapes or the state's wheels
// do not allow fails with the placement's result.
// ExecuteCudaShapeWorldPoseForCertification runs it on the process's device.
CudaShapeWorldPoseExecution ExecuteCudaShapeWorldPoseOn(CudaTimelineDeviceApi& device,
                                                        std::span<const CudaVehicleCollisionShape> shapes,
                                                        const CudaCandidateState& state, u32 shapeIndex) noexcept;

}  // namespace vantorel::simulation
