#pragma once

#include "engine/core/Types.h"
#include "simulation/control/ReplayControlTick.h"
#include "simulation/gpu_layouts/CudaTimelineBatch.h"
#include "simulation/runtime/session/ReplaySimulationCudaRuns.h"

#include <cstddef>
#include <span>

class ReplaySimulationSession;

// The candidate batches of the session's comparison hooks: every candidate
// starts from the session's current state and runs the same ticks, the
// ones after the first with their steering moved when controls are mutated.

// A candidate's version of a tick: when mutated and the candidate is not
// the first, the steering becomes
// clamp(steering + ((index mod 9) - 4) * 0.015625, -1, 1).
ReplayControlTick CandidateControlTick(const ReplayControlTick& tick, std::size_t candidateIndex,
                                       bool mutateControls) noexcept;

// The batch on the device; each candidate encoded from the session's state
// with the seed, the cursor and its index as candidate id. The session's
// state is not changed.
vantorel::simulation::CudaTimelineBatchResult ExecuteReplayCudaCandidateBatch(
    const ReplaySimulationSession& session, const ReplayCudaRunDevice& device,
    std::span<const ReplayControlTick> ticks, u32 candidateCount, bool mutateControls, u32 validationSeed,
    u64 initialControlCursor, bool cancellationRequested) noexcept;
