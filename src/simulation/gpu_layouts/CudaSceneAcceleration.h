#pragma once

#include "engine/core/Types.h"
#include "simulation/gpu_layouts/CudaHostScene.h"

namespace vantorel::simulation {

// Appends the tree of each collision group 1 to 5 over its static-collision
// surfaces and fills the group ranges; false when the cells would pass
// maximumCells (the scene's cells are then partly appended).
bool BuildCudaSceneAcceleration(CudaHostScene& scene, u32 maximumCells);

}  // namespace vantorel::simulation
