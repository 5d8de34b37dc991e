#pragma once

#include "simulation/gpu_layouts/CudaCertificationRecords.h"

#include <span>

namespace vantorel::simulation {

// Applies stunt commands to one race state on the device, as the session does
// for the stunt overtime penalty. A failing command still returns the state
// the device left, with the command's index and the kernel's reason.
CudaStuntExecution ExecuteCudaStuntCommandsForCertification(const CudaRaceState& initialState,
                                                            std::span<const CudaStuntCommand> commands) noexcept;

}  // namespace vantorel::simulation
