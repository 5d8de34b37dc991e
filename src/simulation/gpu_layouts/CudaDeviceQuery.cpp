/*
 * Probes the CUDA runtime one step at a time and reports the outcome as a single diagnostics
 * value. The steps run from the runtime and driver versions through the device count, the current
 * device and its properties to the creation of a context. The first step that fails sets the
 * status and the text and ends the probe, while fields filled before it keep what was learned. The
 * public entry point turns an exception from the probe into a failure status.
 */
#include "simulation/gpu_layouts/CudaRuntimeDiagnostics.h"

#include <cuda_runtime_api.h>

#include <cstdio>
#include <string>

namespace vantorel::simulation {

namespace cuda_device_query_detail {

// Long enough for any device name and runtime error text; longer text is cut.
constexpr std::size_t DiagnosticCapacity = 768;

// Records a failed runtime call; true when the call failed.
bool Failed(cudaError_t result, const char* call, CudaBackendStatus status, CudaBackendDiagnostics& diagnostics)
{
    if (result == cudaSuccess) {
        return false;
    }
    const char* text = cudaGetErrorString(result);
    diagnostics.status = status;
    char buffer[DiagnosticCapacity];
    // snprintf cuts at the size it is given and still terminates the text, so a long message
    // cannot overrun the buffer.
    std::snprintf(buffer, sizeof buffer, "%s failed: %s (CUDA error %d)", call,
                  text != nullptr ? text : "unknown CUDA runtime error", static_cast<int>(result));
    diagnostics.diagnostic = buffer;
    return true;
}

CudaBackendDiagnostics Query()
{
    CudaBackendDiagnostics diagnostics;
    constexpr CudaBackendStatus runtimeFailure = CudaBackendStatus::RuntimeUnavailable;
    constexpr CudaBackendStatus initializationFailure = CudaBackendStatus::InitializationFailed;
    // The chain stops at the first failure, so a later call cannot overwrite the status and text
    // of an earlier one.
    if (Failed(cudaRuntimeGetVersion(&diagnostics.runtimeVersion), "cudaRuntimeGetVersion", runtimeFailure,
               diagnostics) ||
        Failed(cudaDriverGetVersion(&diagnostics.driverVersion), "cudaDriverGetVersion", runtimeFailure,
               diagnostics) ||
        Failed(cudaGetDeviceCount(&diagnostics.deviceCount), "cudaGetDeviceCount", runtimeFailure, diagnostics)) {
        return diagnostics;
    }
    // A call that succeeds with a count of zero gets its own status, apart from a failed call,
    // which reads as RuntimeUnavailable.
    if (diagnostics.deviceCount == 0) {
        diagnostics.status = CudaBackendStatus::NoDevice;
        diagnostics.diagnostic = "CUDA runtime reported no CUDA-capable devices";
        return diagnostics;
    }
    // This asks for the calling thread's current device; the probe neither picks among several
    // devices nor changes the selection.
    int device = -1;
    if (Failed(cudaGetDevice(&device), "cudaGetDevice", initializationFailure, diagnostics)) {
        return diagnostics;
    }
    diagnostics.deviceIndex = device;
    cudaDeviceProp properties{};
    if (Failed(cudaGetDeviceProperties(&properties, device), "cudaGetDeviceProperties", initializationFailure,
               diagnostics)) {
        return diagnostics;
    }
    diagnostics.computeCapabilityMajor = properties.major;
    diagnostics.computeCapabilityMinor = properties.minor;
    diagnostics.globalMemoryBytes = properties.totalGlobalMem;
    diagnostics.deviceName = properties.name;
    // The minor number matters only within major 7: 7.0 is refused, 7.5 passes, and 8.0 passes
    // because its major is already above 7. The device fields are filled by now, so a refused
    // device can still be named.
    if (properties.major < 7 || (properties.major == 7 && properties.minor < 5)) {
        diagnostics.status = CudaBackendStatus::UnsupportedDevice;
        diagnostics.diagnostic = "CUDA backend requires compute capability 7.5 or newer";
        return diagnostics;
    }
    // Freeing null creates the primary context.
    if (Failed(cudaFree(nullptr), "CUDA primary-context initialization", initializationFailure, diagnostics)) {
        return diagnostics;
    }
    diagnostics.status = CudaBackendStatus::Ready;
    char buffer[DiagnosticCapacity];
    std::snprintf(buffer, sizeof buffer,
                  "CUDA device %d ready: %s, compute capability %d.%d, driver %d, runtime %d, %llu bytes global memory",
                  device, diagnostics.deviceName.c_str(), properties.major, properties.minor, diagnostics.driverVersion,
                  diagnostics.runtimeVersion, static_cast<unsigned long long>(diagnostics.globalMemoryBytes));
    diagnostics.diagnostic = buffer;
    return diagnostics;
}

}  // namespace cuda_device_query_detail

CudaBackendDiagnostics QueryCompiledCudaRuntimeDiagnostics() noexcept
{
    try {
        return cuda_device_query_detail::Query();
    } catch (...) {
        // The query's door: any escape reads as a runtime that failed to start.
        CudaBackendDiagnostics diagnostics;
        // This is a new record, so nothing Query had gathered survives. The text is left at its
        // default, since building one here could throw again and end the program.
        diagnostics.status = CudaBackendStatus::InitializationFailed;
        return diagnostics;
    }
}

}  // namespace vantorel::simulation
