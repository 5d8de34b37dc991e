/*
 * Gives the device's calibration limits or throws with the query's error text; keeping the
 * conversion apart from the query lets it work on any answer passed in.
 */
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
    return *query.limits;
}

CudaCalibrationSafetyLimits QueryCudaCalibrationLimits()
{
    return CudaCalibrationLimitsOf(vantorel::QueryCudaDeviceLimits());
}

}  // namespace quenwick
