// The registered variants of the search's simulation kernel at one launch
// bound, VANTOREL_SIMULATION_MINIMUM_BLOCKS: the build compiles this file
// once per bound, so that the variants' machine code is made in parallel.
// They read the session from the uploaded blocks.

#include "simulation/gpu_kernels/SimulateSearchCandidatesKernel.cuh"

#if VANTOREL_SESSION_LINKED_FACTS || !defined(VANTOREL_SIMULATION_MINIMUM_BLOCKS)
#error "the registered simulation kernels are compiled once per launch bound, with uploaded facts"
#endif

namespace vantorel::simulation::gpu_kernels {

// The executor's 36 keys (state type, stunts, plain ticks, handling, launch
// bound) meet two instances per bound: the plain-ticks and handling keys of a
// state type all run its one body.
VANTOREL_SEARCH_KERNEL(CudaCandidatePhysicsState, false, VANTOREL_SIMULATION_MINIMUM_BLOCKS)
VANTOREL_SEARCH_KERNEL(CudaCandidateState, true, VANTOREL_SIMULATION_MINIMUM_BLOCKS)

}  // namespace vantorel::simulation::gpu_kernels
