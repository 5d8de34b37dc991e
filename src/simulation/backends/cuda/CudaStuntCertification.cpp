/*
 * Applies a list of stunt commands to one race state by handing both to ExecuteCudaStuntCommandsOn
 * with the process's own device.
 */
#include "simulation/backends/cuda/CudaStuntCertification.h"

#include "simulation/backends/cuda/CudaStuntCommands.h"

namespace vantorel::simulation {

CudaStuntExecution ExecuteCudaStuntCommandsForCertification(const CudaRaceState& initialState,
                                                            std::span<const CudaStuntCommand> commands) noexcept
{
    return ExecuteCudaStuntCommandsOn(CudaRuntimeTimelineDeviceApi(), initialState, commands);
}

}  // namespace vantorel::simulation
