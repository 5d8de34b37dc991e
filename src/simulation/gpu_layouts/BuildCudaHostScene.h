#pragma once

#include "engine/core/Types.h"
#include "simulation/gpu_layouts/CudaHostScene.h"

class StaticSceneModelCollection;

namespace vantorel::simulation {

enum class CudaSceneBuildResult : u8 {
    Success = 0,
    InvalidSource = 1,
    PrototypeConstructionFailed = 2,
    UnsupportedGeometry = 3,
    ActorOverflow = 4,
    SurfaceOverflow = 5,
    MaterialOverflow = 6,
    VertexOverflow = 7,
    TriangleOverflow = 8,
    OctreeOverflow = 9,
    AccelerationOverflow = 10,
    CheckpointOverflow = 11,
    AllocationFailed = 12,
};

// "success", "invalid_source", ...; "unknown" outside the table.
const char* CudaSceneBuildResultName(CudaSceneBuildResult result) noexcept;

// Flattens the installed static scene: one actor per model, one surface per
// collidable surface of its collision tree, the shared material, vertex,
// triangle and octree arrays, one tree per collision group and the hash.
// Writes destination only on success.
CudaSceneBuildResult BuildCudaHostScene(const StaticSceneModelCollection& source, CudaHostScene* destination,
                                        const CudaSceneBuildLimits& limits = {}) noexcept;

}  // namespace vantorel::simulation
