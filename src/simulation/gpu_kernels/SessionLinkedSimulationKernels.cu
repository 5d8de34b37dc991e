// The search's simulation kernel as a session links it: compiled with
// VANTOREL_SESSION_LINKED_FACTS into the LTO-IR that the program carries,
// it reads every fact through the functions a session's compiled facts
// define, so each fact becomes a constant.

#include "simulation/gpu_kernels/SimulateSearchCandidatesKernel.cuh"

#if !VANTOREL_SESSION_LINKED_FACTS
#error "the session-linked simulation kernels are compiled with VANTOREL_SESSION_LINKED_FACTS"
#endif

namespace vantorel::simulation::gpu_kernels {

// A session kernel runs every search of its session: physics states, any
// tick encoding, the handling its facts name; one at each launch bound.
VANTOREL_SEARCH_KERNEL(CudaCandidatePhysicsState, false, 16)
VANTOREL_SEARCH_KERNEL(CudaCandidatePhysicsState, false, 17)
VANTOREL_SEARCH_KERNEL(CudaCandidatePhysicsState, false, 24)

}  // namespace vantorel::simulation::gpu_kernels
