#pragma once

#include "vantorel/experimental/PhysicsSandboxCudaSearchBatch.h"
#include "vantorel/simulation/CudaDeviceLimits.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quenwick {

// The device's limits that a batch launch must respect.
using CudaCalibrationSafetyLimits = vantorel::CudaDeviceLimits;

// One measured batch.
struct CudaBatchProfileSample {
    std::uint32_t batchSize = 0;
    std::uint32_t capacity = 0;
    std::uint64_t residentDeviceBytes = 0;
    // The longest of the batch's per-kernel times.
    double longestKernelMilliseconds = 0.0;
    std::uint32_t threadsPerBlock = 0;
    std::uint32_t registersPerThread = 0;
    std::uint64_t localBytesPerThread = 0;
    std::uint32_t activeBlocksPerMultiprocessor = 0;
    double occupancy = 0.0;
};

// At most one sample per (batch size, capacity), in order of first measurement.
struct CudaDeviceProfile {
    std::vector<CudaBatchProfileSample> samples;
};

// Merges a measurement: a repeated pair keeps the larger memory and kernel
// time and takes the new launch values; a sample with a zero size, capacity
// or memory is ignored.
void RecordCudaBatchProfile(CudaDeviceProfile& profile, const CudaBatchProfileSample& sample);

// The sample whose batch size is nearest; the larger one on a tie. Nothing
// for an empty profile.
std::optional<CudaBatchProfileSample> NearestCudaBatchProfileSample(const CudaDeviceProfile& profile,
                                                                    std::uint32_t batchSize);

// A measured batch as the profile keeps it: its size (at least 1), the
// capacity it ran in, its memory, its longest kernel and its launch shape.
CudaBatchProfileSample CudaBatchProfileSampleOf(const vantorel::experimental::PhysicsSandboxCudaSearchBatch& batch,
                                                std::uint32_t capacity);

}  // namespace quenwick
