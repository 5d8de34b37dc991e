#pragma once

#include "engine/core/Types.h"
#include "simulation/control/ReplayControlTick.h"
#include "simulation/runtime/session/ReplayCudaVehiclePrefixDifferential.h"
#include "simulation/runtime/session/ReplaySimulationCudaRuns.h"

#include <span>

class ReplaySimulationSession;

// A candidate batch on the device against the same candidates run one after
// the other on the CPU from the session's state with the optimized native
// binary32 step. Compared, candidate by candidate: the final state's bytes,
// then the observation count and each observation's bytes; then the winner.
// The bytes form one stream, each candidate's state followed by its
// observations, and a mismatch is reported at its offset in that stream.
// The session is put back into its start state. Callers hold a
// deterministic execution scope.
ReplayCudaVehiclePrefixDifferential RunReplayCudaCandidateBatchDifferential(
    ReplaySimulationSession& session, const ReplayCudaRunDevice& device, std::span<const ReplayControlTick> ticks,
    u32 candidateCount, bool mutateControls, u32 validationSeed, u64 initialControlCursor) noexcept;
