#pragma once

#include "search/gpu/CudaDeviceProfile.h"

#include "vantorel/simulation/CudaDeviceLimits.h"

namespace quenwick {

// The device's answer as calibration limits; a failed query throws
// std::runtime_error "querying CUDA calibration safety limits failed: "
// and the runtime's text.
CudaCalibrationSafetyLimits CudaCalibrationLimitsOf(const vantorel::CudaDeviceLimitsQuery& query);

// The current device's limits, asked afresh.
CudaCalibrationSafetyLimits QueryCudaCalibrationLimits();

}  // namespace quenwick
