#pragma once

#include "search/gpu/CudaBatchLaunchCheck.h"
#include "search/gpu/CudaThroughputCalibration.h"

#include "vantorel/experimental/PhysicsSandboxCudaSearchBatch.h"

#include <cstdint>
#include <string>

namespace quenwick {

// Whether QUENWICK_CUDA_PROFILE asks for a line per GPU batch: set, not
// empty and not "0". Read once per process.
bool IsCudaProfileEnabled();
bool IsCudaProfileValue(const char* value) noexcept;

// One batch's measures ("baseline" or "mutations"), written only when the
// profile is on.
std::string CudaBatchProfileLine(const char* phase, const vantorel::experimental::PhysicsSandboxCudaSearchBatch& batch,
                                 std::uint64_t timelineTicks, std::int64_t wallNanoseconds);
void LogCudaBatchProfile(const char* phase, const vantorel::experimental::PhysicsSandboxCudaSearchBatch& batch,
                         std::uint64_t timelineTicks, std::int64_t wallNanoseconds);

// The calibration's lines, written to the log stream whether or not the
// profile is on.
std::string CudaCalibrationRejectedLine(std::uint32_t candidateCount, const CudaBatchLaunchCheck& check);
std::string CudaCalibrationSelectedLine(const CudaThroughputCalibration& calibration);
void LogCudaCalibrationRejected(std::uint32_t candidateCount, const CudaBatchLaunchCheck& check);
void LogCudaCalibrationSelected(const CudaThroughputCalibration& calibration);

}  // namespace quenwick
