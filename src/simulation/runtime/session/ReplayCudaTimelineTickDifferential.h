#pragma once

#include "engine/core/Types.h"
#include "simulation/control/ReplayControlTick.h"
#include "simulation/runtime/session/ReplayCudaVehiclePrefixDifferential.h"
#include "simulation/runtime/session/ReplaySimulationCudaRuns.h"

class ReplaySimulationSession;

// One whole tick from the session's state on the device against the CPU's
// optimized native binary32 step of it: the final states' bytes (the
// mismatch offset is into the state record). The session's state is put
// back as it was. Callers hold a deterministic execution scope.
ReplayCudaVehiclePrefixDifferential RunReplayCudaTimelineTickDifferential(ReplaySimulationSession& session,
                                                                          const ReplayCudaRunDevice& device,
                                                                          const ReplayControlTick& tick,
                                                                          u32 validationSeed) noexcept;
