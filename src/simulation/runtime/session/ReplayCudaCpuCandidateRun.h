#pragma once

#include "engine/core/Types.h"
#include "simulation/control/ReplayControlTick.h"
#include "simulation/gpu_layouts/CudaTimelineBatch.h"
#include "simulation/runtime/session/ReplaySimulationInstanceClone.h"

#include <span>
#include <string>

class ReplaySimulationSession;

// The CPU's run of what a device candidate runs, for the comparisons of the
// session's GPU hooks: from a start state, every tick on the session's
// optimized native binary32 step, with the results recorded as the device
// records them.

// Puts the session back into the start state; false when it refuses it.
bool RestoreReplayCudaStartState(ReplaySimulationSession& session, const ReplaySimulationInstanceClone& start);

// From start, the ticks; the output gets the candidate's status, counts, its
// observations and its final state encoded with the seed, the cursor after
// the last tick and the candidate id, with its unused slots cleared. False,
// with the reason, when the session refuses the start state, a step fails
// or the final state does not encode. The session is left after the run.
bool RunReplayCudaCpuCandidate(ReplaySimulationSession& session, const ReplaySimulationInstanceClone& start,
                               std::span<const ReplayControlTick> ticks, u32 validationSeed, u64 initialControlCursor,
                               u32 candidateId, vantorel::simulation::CudaCandidateTimelineOutput& output,
                               std::string& failure);
