/*
 * Applies a list of stunt commands to one race state in a single kernel launch and returns the
 * resulting state with the kernel's verdict. Execute fills the buffers, launches, then downloads
 * the report and the state, going on only while the previous call succeeded. A device error
 * becomes a diagnostic naming the phase, while a command the kernel rejects is read from its
 * report.
 */
#include "simulation/backends/cuda/CudaStuntCommands.h"

#include "engine/core/errors/NeverThrowing.h"
#include "simulation/backends/cuda/CudaTimelineDeviceBuffer.h"

#include <limits>

namespace vantorel::simulation {

namespace cuda_stunt_commands_detail {

using cuda_timeline_detail::DeviceStuntResult;

// The race state, the commands and the kernel's report.
struct DeviceBuffers {
    CudaTimelineDeviceBuffer state;
    CudaTimelineDeviceBuffer commands;
    CudaTimelineDeviceBuffer result;

    explicit DeviceBuffers(CudaTimelineDeviceApi& device) : state(device), commands(device), result(device) {}

    int Setup(const CudaRaceState& initialState, std::span<const CudaStuntCommand> stuntCommands)
    {
        // The report goes up with its default values, so the kernel does not start on
        // uninitialised device memory.
        const DeviceStuntResult initialResult;
        int error = state.Upload(&initialState, sizeof(CudaRaceState));
        if (error == CudaTimelineDeviceApi::Success) {
            error = commands.Upload(stuntCommands.data(), stuntCommands.size_bytes());
        }
        if (error == CudaTimelineDeviceApi::Success) {
            error = result.Upload(&initialResult, sizeof(DeviceStuntResult));
        }
        return error;
    }
};

CudaStuntExecution Execute(CudaTimelineDeviceApi& device, const CudaRaceState& initialState,
                           std::span<const CudaStuntCommand> commands)
{
    CudaStuntExecution execution;
    // The kernel takes the count as a u32, so a longer span would be cut by the cast below:
    // 4294967296 commands would arrive as 0.
    if (commands.empty() || commands.size() > std::numeric_limits<u32>::max()) {
        execution.diagnostic = "invalid CUDA stunt certification request";
        return execution;
    }
    DeviceStuntResult deviceResult;
    int failure = CudaTimelineDeviceApi::Success;
    {
        // The inner block frees the three buffers before the report is judged, which is why
        // deviceResult and failure are declared outside it.
        DeviceBuffers buffers(device);
        const int setup = buffers.Setup(initialState, commands);
        if (setup != CudaTimelineDeviceApi::Success) {
            execution.diagnostic = CudaTimelineErrorReport(device, "CUDA stunt setup", setup);
            return execution;
        }
        cuda_timeline_detail::ExecuteStuntCommandsParameters parameters{
            buffers.state.As<CudaRaceState>(), buffers.commands.As<const CudaStuntCommand>(),
            static_cast<u32>(commands.size()), buffers.result.As<DeviceStuntResult>()};
        failure = device.LaunchExecuteStuntCommands(parameters);
        if (failure == CudaTimelineDeviceApi::Success) {
            // No explicit wait is needed after the launch, because the copy itself waits for the
            // kernel.
            failure = buffers.result.Download(&deviceResult, sizeof deviceResult);
        }
        if (failure == CudaTimelineDeviceApi::Success) {
            failure = buffers.state.Download(&execution.finalState, sizeof(CudaRaceState));
        }
    }
    if (failure != CudaTimelineDeviceApi::Success) {
        execution.diagnostic = CudaTimelineErrorReport(device, "CUDA stunt execution", failure);
        return execution;
    }
    execution.failureCommand = deviceResult.failureCommand;
    execution.failureDetail = deviceResult.failureDetail;
    // NoTick in failureCommand means that no command failed. A report with failureCommand 3 gives
    // success false, yet finalState still holds the state downloaded after that run.
    execution.success = deviceResult.failureCommand == cuda_timeline_detail::NoTick;
    execution.diagnostic =
        execution.success ? "CUDA stunt certification kernel completed" : "CUDA stunt certification command failed";
    return execution;
}

}  // namespace cuda_stunt_commands_detail

CudaStuntExecution ExecuteCudaStuntCommandsOn(CudaTimelineDeviceApi& device, const CudaRaceState& initialState,
                                              std::span<const CudaStuntCommand> commands) noexcept
{
    // Only the diagnostic texts allocate.
    return NeverThrowing([&] { return cuda_stunt_commands_detail::Execute(device, initialState, commands); });
}

}  // namespace vantorel::simulation
