#pragma once

#include "simulation/backends/cuda/CudaTimelineDeviceApi.h"
#include "simulation/gpu_layouts/CudaCertificationRecords.h"

#include <span>

namespace vantorel::simulation {

// The stunt commands applied to one race state on the given device: the
// state, the commands and the kernel's report in three device buffers that
// live only inside the call. ExecuteCudaStuntCommandsForCertification runs
// it on the process's device.
CudaStuntExecution ExecuteCudaStuntCommandsOn(CudaTimelineDeviceApi& device, const CudaRaceState& initialState,
                                              std::span<const CudaStuntCommand> commands) noexcept;

}  // namespace vantorel::simulation
