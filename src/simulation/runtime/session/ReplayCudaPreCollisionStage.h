#pragma once

#include "engine/core/Types.h"
#include "simulation/runtime/session/ReplaySimulationCudaRuns.h"

class ReplaySimulationSession;

// The device's force pass and pre-collision integration over dt from the
// session's state (dt 0: the world's tick period), its result restored
// into the session. False, with the session as it was, when there is no
// runtime or configuration block, the device piece fails or the session
// refuses its result.
bool StageReplayCudaPreCollision(ReplaySimulationSession& session, const ReplayCudaRunDevice& device, float dt,
                                 u32 validationSeed) noexcept;
