#include "search/gpu/QueryCudaCalibrationLimits.h"

#include "vantorel/validation/CudaBackend.h"

#include <stdexcept>
#include <string>

namespace quenwick {

CudaCalibrationSafetyLimits CudaCalibrationLimitsOf(const vantorel::CudaDeviceLimitsQuery& query)
{
    if (!query.limits) {
        throw std::runtime_error("querying CUDA calibration safety limits failed: " + query.error);
    }
    const vantorel::CudaDeviceLimits& device = *query.limits;
    CudaCalibrationSafetyLimits limits;
    limits.totalMemoryBytes = device.totalMemoryBytes;
    limits.freeMemoryBytes = device.freeMemoryBytes;
    limits.maxThreadsPerBlock = device.maxThreadsPerBlock;
    limits.maxGridSizeX = device.maxGridSizeX;
    limits.registersPerBlock = device.registersPerBlock;
    limits.registersPerMultiprocessor = device.registersPerMultiprocessor;
    limits.maxThreadsPerMultiprocessor = device.maxThreadsPerMultiprocessor;
    limits.maxBlocksPerMultiprocessor = device.maxBlocksPerMultiprocessor;
    limits.multiprocessorCount = device.multiprocessorCount;
    limits.kernelExecutionTimeout = device.kernelExecutionTimeout;
    return limits;
}

CudaCalibrationSafetyLimits QueryCudaCalibrationLimits()
{
    return CudaCalibrationLimitsOf(vantorel::QueryCudaDeviceLimits());
}

}  // namespace quenwick
