#pragma once

#include "simulation/gpu_layouts/CudaStateLayout.h"

#include <vector>

namespace vantorel::simulation {

// The fixed bodies the pre-collision dynamics are certified on, each with
// its step: every dynamic type, spins on both sides of the turning
// threshold, no, a loose and a binding angular limit, pending replacements
// or none, at the step lengths of one to four substeps. The same on every
// call.
struct CudaPreCollisionDynamicsSamples {
    std::vector<CudaDynamicBodyState> bodies;
    std::vector<float> steps;
};

CudaPreCollisionDynamicsSamples MakeCudaPreCollisionDynamicsSamples();

}  // namespace vantorel::simulation
