#pragma once

#include "engine/core/Types.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"
#include "simulation/runtime/session/ReplaySimulationInstanceClone.h"

namespace vantorel::simulation {

// A session's instance clone into one candidate record, with what a clone
// does not hold: the validation seed, the next control tick, the candidate's
// number and the random state (callers pass the clone's own). A failure
// after the checks of the body leaves the record partly written.
CudaStateConversionResult EncodeCudaCandidateState(const ReplaySimulationInstanceClone& source, u32 validationSeed,
                                                   u64 controlCursor, u32 candidateId, u32 randomState,
                                                   CudaCandidateState* destination) noexcept;

// A candidate record back into an instance clone, whose wheels are bound to
// no render tree; the seed, cursor and candidate id stay in the record. On
// failure the clone is untouched.
CudaStateConversionResult DecodeCudaCandidateState(const CudaCandidateState& source,
                                                   ReplaySimulationInstanceClone* destination) noexcept;

}  // namespace vantorel::simulation
