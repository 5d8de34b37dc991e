#pragma once

#include "engine/core/math/GmVec3.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"

#include <type_traits>

namespace vantorel::simulation::gpu_kernels {

// The state a search kernel steps a candidate in: its physics record with
// room for the collision replacements past the inline one, which the full
// record keeps behind the stunts. A fraction of the full record's size, so
// each candidate's fits in its share of the collision scratch.
struct CandidateStepState : CudaCandidatePhysicsState {
    CudaFixedArray<GmVec3, CudaCollisionReplacementOverflowCapacity> collisionReplacementOverflow;
};

static_assert(std::is_trivially_copyable_v<CandidateStepState>);

}  // namespace vantorel::simulation::gpu_kernels
