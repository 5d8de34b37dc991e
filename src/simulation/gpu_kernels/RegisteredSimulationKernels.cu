// The registered variants of the search's simulation kernel at one launch
// bound, VANTOREL_SIMULATION_MINIMUM_BLOCKS: the build compiles this file
// once per bound, so that the variants' machine code is made in parallel.
// They read the session from the uploaded blocks.

#include "simulation/gpu_kernels/SimulateSearchCandidatesKernel.cuh"

#if VANTOREL_SESSION_LINKED_FACTS || !defined(VANTOREL_SIMULATION_MINIMUM_BLOCKS)
#error "the registered simulation kernels are compiled once per launch bound, with uploaded facts"
#endif

namespace vantorel::simulation::gpu_kernels {

#define VANTOREL_SEARCH_KERNEL_HANDLINGS(State, Stunts, Plain)                                                      \
    VANTOREL_SEARCH_KERNEL(State, Stunts, Plain, Generic, VANTOREL_SIMULATION_MINIMUM_BLOCKS)                      \
    VANTOREL_SEARCH_KERNEL(State, Stunts, Plain, Legacy, VANTOREL_SIMULATION_MINIMUM_BLOCKS)                       \
    VANTOREL_SEARCH_KERNEL(State, Stunts, Plain, GearedDriveDry, VANTOREL_SIMULATION_MINIMUM_BLOCKS)               \
    VANTOREL_SEARCH_KERNEL(State, Stunts, Plain, GearedDriveWater, VANTOREL_SIMULATION_MINIMUM_BLOCKS)

VANTOREL_SEARCH_KERNEL_HANDLINGS(CudaCandidatePhysicsState, false, true)
VANTOREL_SEARCH_KERNEL_HANDLINGS(CudaCandidatePhysicsState, false, false)
VANTOREL_SEARCH_KERNEL_HANDLINGS(CudaCandidateState, true, false)

}  // namespace vantorel::simulation::gpu_kernels
