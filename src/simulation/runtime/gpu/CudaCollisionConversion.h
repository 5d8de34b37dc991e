#pragma once

#include "engine/physics/collision/GmCollision.h"
#include "simulation/gpu_layouts/CudaCollisionLayout.h"

namespace vantorel::simulation {

// A CPU contact as the device lists it. The device's shape, surface and
// actor indices have no CPU counterpart and stay none.
cuda::collision::CudaCollision CudaCollisionOf(const GmCollision& contact) noexcept;

}  // namespace vantorel::simulation
