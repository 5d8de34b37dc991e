#include "simulation/backends/cuda/CudaStuntCommands.h"

#include <limits>

namespace vantorel::simulation {

namespace cuda_stunt_commands_detail {

using cuda_timeline_detail::DeviceStuntResult;

// The three device buffers, released on every way out.
struct DeviceBuffers {
    CudaTimelineDeviceApi& device;
    void* state = nullptr;
    void* commands = nullptr;
    void* result = nullptr;

    ~DeviceBuffers()
    {
        for (void* buffer : {state, commands, result}) {
            if (buffer != nullptr) {
                device.Free(buffer);
            }
        }
    }
};

int Setup(DeviceBuffers& buffers, const CudaRaceState& initialState, std::span<const CudaStuntCommand> commands)
{
    CudaTimelineDeviceApi& device = buffers.device;
    const DeviceStuntResult initialResult;
    int error = device.Allocate(&buffers.state, sizeof(CudaRaceState));
    if (error == CudaTimelineDeviceApi::Success) {
        error = device.Allocate(&buffers.commands, commands.size_bytes());
    }
    if (error == CudaTimelineDeviceApi::Success) {
        error = device.Allocate(&buffers.result, sizeof(DeviceStuntResult));
    }
    if (error == CudaTimelineDeviceApi::Success) {
        error = device.CopyToDevice(buffers.state, &initialState, sizeof(CudaRaceState));
    }
    if (error == CudaTimelineDeviceApi::Success) {
        error = device.CopyToDevice(buffers.commands, commands.data(), commands.size_bytes());
    }
    if (error == CudaTimelineDeviceApi::Success) {
        error = device.CopyToDevice(buffers.result, &initialResult, sizeof(DeviceStuntResult));
    }
    return error;
}

CudaStuntExecution Execute(CudaTimelineDeviceApi& device, const CudaRaceState& initialState,
                           std::span<const CudaStuntCommand> commands)
{
    CudaStuntExecution execution;
    if (commands.empty() || commands.size() > std::numeric_limits<u32>::max()) {
        execution.diagnostic = "invalid CUDA stunt certification request";
        return execution;
    }
    DeviceStuntResult deviceResult;
    int failure = CudaTimelineDeviceApi::Success;
    {
        DeviceBuffers buffers{device};
        const int setup = Setup(buffers, initialState, commands);
        if (setup != CudaTimelineDeviceApi::Success) {
            execution.diagnostic = CudaTimelineErrorReport(device, "CUDA stunt setup", setup);
            return execution;
        }
        cuda_timeline_detail::ExecuteStuntCommandsParameters parameters{
            static_cast<CudaRaceState*>(buffers.state), static_cast<const CudaStuntCommand*>(buffers.commands),
            static_cast<u32>(commands.size()), static_cast<DeviceStuntResult*>(buffers.result)};
        failure = device.LaunchExecuteStuntCommands(parameters);
        if (failure == CudaTimelineDeviceApi::Success) {
            failure = device.CopyToHost(&deviceResult, buffers.result, sizeof deviceResult);
        }
        if (failure == CudaTimelineDeviceApi::Success) {
            failure = device.CopyToHost(&execution.finalState, buffers.state, sizeof(CudaRaceState));
        }
    }
    if (failure != CudaTimelineDeviceApi::Success) {
        execution.diagnostic = CudaTimelineErrorReport(device, "CUDA stunt execution", failure);
        return execution;
    }
    execution.failureCommand = deviceResult.failureCommand;
    execution.failureDetail = deviceResult.failureDetail;
    execution.success = deviceResult.failureCommand == cuda_timeline_detail::NoTick;
    execution.diagnostic =
        execution.success ? "CUDA stunt certification kernel completed" : "CUDA stunt certification command failed";
    return execution;
}

}  // namespace cuda_stunt_commands_detail

CudaStuntExecution ExecuteCudaStuntCommandsOn(CudaTimelineDeviceApi& device, const CudaRaceState& initialState,
                                              std::span<const CudaStuntCommand> commands) noexcept
{
    try {
        return cuda_stunt_commands_detail::Execute(device, initialState, commands);
    } catch (...) {
        // Only the diagnostic texts allocate.
        return {};
    }
}

}  // namespace vantorel::simulation
