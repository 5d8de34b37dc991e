#include "simulation/backends/cuda/CudaStuntCertification.h"

#include "simulation/backends/cuda/CudaRuntimeErrorText.h"

#include <cuda_runtime_api.h>

#include <limits>

namespace vantorel::simulation {

namespace cuda_stunt_certification_detail {

constexpr u32 NoCommand = 0xFFFFFFFFu;

// What the kernel reports; uploaded as "no command failed".
struct DeviceResult {
    u32 failureCommand = NoCommand;
    u32 failureDetail = 0;
};
static_assert(sizeof(DeviceResult) == 8);

// Releases the three device buffers on every way out.
struct DeviceBuffers {
    CudaRaceState* state = nullptr;
    CudaStuntCommand* commands = nullptr;
    DeviceResult* result = nullptr;
    ~DeviceBuffers()
    {
        cudaFree(state);
        cudaFree(commands);
        cudaFree(result);
    }
};

// The device code of the stunt rules is not part of this build, so the
// launch answers as the runtime does for a kernel it does not hold.
cudaError_t LaunchStuntCommands(CudaRaceState*, const CudaStuntCommand*, u32, DeviceResult*) noexcept
{
    return cudaErrorInvalidDeviceFunction;
}

cudaError_t Setup(DeviceBuffers& buffers, const CudaRaceState& initialState, std::span<const CudaStuntCommand> commands)
{
    const DeviceResult initialResult;
    cudaError_t error = cudaMalloc(reinterpret_cast<void**>(&buffers.state), sizeof(CudaRaceState));
    if (error == cudaSuccess) {
        error = cudaMalloc(reinterpret_cast<void**>(&buffers.commands), commands.size_bytes());
    }
    if (error == cudaSuccess) {
        error = cudaMalloc(reinterpret_cast<void**>(&buffers.result), sizeof(DeviceResult));
    }
    if (error == cudaSuccess) {
        error = cudaMemcpy(buffers.state, &initialState, sizeof(CudaRaceState), cudaMemcpyHostToDevice);
    }
    if (error == cudaSuccess) {
        error = cudaMemcpy(buffers.commands, commands.data(), commands.size_bytes(), cudaMemcpyHostToDevice);
    }
    if (error == cudaSuccess) {
        error = cudaMemcpy(buffers.result, &initialResult, sizeof(DeviceResult), cudaMemcpyHostToDevice);
    }
    return error;
}

CudaStuntExecution Execute(const CudaRaceState& initialState, std::span<const CudaStuntCommand> commands)
{
    CudaStuntExecution execution;
    if (commands.empty() || commands.size() > std::numeric_limits<u32>::max()) {
        execution.diagnostic = "invalid CUDA stunt certification request";
        return execution;
    }
    DeviceResult deviceResult;
    cudaError_t failure = cudaSuccess;
    {
        DeviceBuffers buffers;
        const cudaError_t setup = Setup(buffers, initialState, commands);
        if (setup != cudaSuccess) {
            execution.diagnostic = CudaRuntimeErrorText("CUDA stunt setup", setup);
            return execution;
        }
        failure = LaunchStuntCommands(buffers.state, buffers.commands, static_cast<u32>(commands.size()),
                                      buffers.result);
        if (failure == cudaSuccess) {
            failure = cudaMemcpy(&deviceResult, buffers.result, sizeof deviceResult, cudaMemcpyDeviceToHost);
        }
        if (failure == cudaSuccess) {
            failure = cudaMemcpy(&execution.finalState, buffers.state, sizeof(CudaRaceState), cudaMemcpyDeviceToHost);
        }
    }
    if (failure != cudaSuccess) {
        execution.diagnostic = CudaRuntimeErrorText("CUDA stunt execution", failure);
        return execution;
    }
    execution.failureCommand = deviceResult.failureCommand;
    execution.failureDetail = deviceResult.failureDetail;
    execution.success = deviceResult.failureCommand == NoCommand;
    execution.diagnostic =
        execution.success ? "CUDA stunt certification kernel completed" : "CUDA stunt certification command failed";
    return execution;
}

}  // namespace cuda_stunt_certification_detail

CudaStuntExecution ExecuteCudaStuntCommandsForCertification(const CudaRaceState& initialState,
                                                            std::span<const CudaStuntCommand> commands) noexcept
{
    try {
        return cuda_stunt_certification_detail::Execute(initialState, commands);
    } catch (...) {
        return {};
    }
}

}  // namespace vantorel::simulation
