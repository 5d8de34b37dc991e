#pragma once

#include "search/gpu/CudaDeviceProfile.h"

#include <cstdint>
#include <string>

namespace quenwick {

struct CudaBatchLaunchCheck {
    bool ok = false;
    // Empty when ok, else the first limit the batch breaks.
    std::string message;
    std::uint64_t estimatedDeviceBytes = 0;
    std::uint64_t headroomBytes = 0;
    double predictedKernelMilliseconds = 0.0;
};

// Whether a batch of this size may run with `reserved` candidates of
// capacity already held, judged from the measured profile and the device's
// limits, with the memory and longest-kernel estimates behind the answer.
CudaBatchLaunchCheck CheckCudaBatchLaunch(const CudaDeviceProfile& profile, std::uint32_t batchSize,
                                          std::uint32_t reserved, const CudaCalibrationSafetyLimits& limits);

// The device memory that must stay free: 15 % of the total, at least 512 MiB;
// nothing when 15 % does not fit in 64 bits.
std::optional<std::uint64_t> CudaMemoryHeadroomBytes(std::uint64_t totalMemoryBytes);

// The longest kernel time a batch of this size is expected to take, with a
// quarter of margin.
double PredictCudaKernelMilliseconds(const CudaDeviceProfile& profile, std::uint32_t batchSize);

// The extra capacity memory of a batch of this size: from nothing reserved
// (full) or on top of a reservation (slope).
std::uint64_t EstimateCudaFullCapacityBytes(const CudaDeviceProfile& profile, std::uint32_t batchSize);
std::uint64_t EstimateCudaSlopeCapacityBytes(const CudaDeviceProfile& profile, std::uint32_t batchSize);

}  // namespace quenwick
