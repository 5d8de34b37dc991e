#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "simulation/gpu_layouts/CudaCollisionLayout.h"
#include "simulation/gpu_layouts/CudaSceneRecords.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"

// The parameters of the kernels that certify single pieces of the step, in
// the order their entry points take them, and the reports they leave.
namespace vantorel::simulation::cuda_timeline_detail {

struct OrderCollisionsParameters {
    cuda::collision::CudaCollision* collisions = nullptr;
    u32 count = 0;
};

// Uploaded as "not placed"; the kernel leaves the placement's own result.
struct DeviceShapeWorldPoseResult {
    GmIso4 worldPose;
    u32 placement = 0xFFFFFFFFu;
};

struct PlaceShapeWorldPoseParameters {
    const CudaVehicleCollisionShape* shapes = nullptr;
    u32 shapeCount = 0;
    const CudaCandidateState* state = nullptr;
    u32 shapeIndex = 0;
    DeviceShapeWorldPoseResult* result = nullptr;
};

struct JudgeRaceContactParameters {
    CudaCandidateState* state = nullptr;
    const CudaSceneActor* actor = nullptr;
};

// Each body is stepped in place over the step at the same index.
struct IntegratePreCollisionDynamicsParameters {
    CudaDynamicBodyState* bodies = nullptr;
    const float* steps = nullptr;
    u32 count = 0;
};

}  // namespace vantorel::simulation::cuda_timeline_detail
