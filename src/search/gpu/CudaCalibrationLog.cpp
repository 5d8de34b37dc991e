/*
 * Turns batch measures and calibration decisions into single lines of key=value fields for the
 * standard log stream. The line builders only return text, and each Log function hands that text
 * to one shared writer. Batch lines pass through an environment switch first, while calibration
 * lines go straight to the writer.
 */
#include "search/gpu/CudaCalibrationLog.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>

namespace quenwick {

namespace cuda_calibration_log_detail {

// Scales by 2^-20 through the exponent and keeps the fraction: 1,572,864 bytes give 1.5.
double Mebibytes(std::uint64_t bytes)
{
    return std::ldexp(static_cast<double>(bytes), -20);
}

// The flush sends each line out at once, so the last measures are not left in a buffer if a later
// batch ends the process.
void Write(const std::string& line)
{
    std::clog << line << '\n' << std::flush;
}

}  // namespace cuda_calibration_log_detail

// Only the exact text "0" switches the profile off among non-empty values; "false" and "00" count
// as on. The null test must come first, because getenv returns null for an unset variable and the
// other tests read characters.
bool IsCudaProfileValue(const char* value) noexcept
{
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

bool IsCudaProfileEnabled()
{
    // The static is initialised on the first call, so changing the variable later in the process
    // has no effect.
    static const bool enabled = IsCudaProfileValue(std::getenv("QUENWICK_CUDA_PROFILE"));
    return enabled;
}

std::string CudaBatchProfileLine(const char* phase, const vantorel::experimental::PhysicsSandboxCudaSearchBatch& batch,
                                 std::uint64_t timelineTicks, std::int64_t wallNanoseconds)
{
    using cuda_calibration_log_detail::Mebibytes;
    const auto& metrics = batch.metrics;
    const double wallMs = static_cast<double>(wallNanoseconds) / 1'000'000.0;
    // 1000 candidates in 250 ms give 4000 per second. A wall time of zero or less reports 0
    // instead of dividing.
    const double attemptsPerSecond = wallMs > 0.0 ? static_cast<double>(batch.candidateCount) * 1000.0 / wallMs : 0.0;
    // Counts evaluated candidates against simulation kernel time alone, unlike the wall-clock rate
    // above. With 300 ticks, 1000 evaluated candidates and 50 ms, the result is 6,000,000 ticks
    // per second.
    const double ticksPerSecond =
        metrics.simulationKernelMilliseconds > 0.0
            ? static_cast<double>(timelineTicks) * static_cast<double>(batch.evaluatedCandidateCount) * 1000.0 /
                  metrics.simulationKernelMilliseconds
            : 0.0;
    std::ostringstream line;
    line << "quenwick_cuda_batch phase=" << phase << " first_candidate=" << batch.firstCandidateId
         << " candidates=" << batch.candidateCount << " active=" << batch.evaluatedCandidateCount
         << " timeline_ticks=" << timelineTicks << " attempts_per_second=" << attemptsPerSecond
         << " physics_ticks_per_second=" << ticksPerSecond << " wall_ms=" << wallMs
         << " kernel_ms=" << metrics.kernelMilliseconds << " mutation_ms=" << metrics.mutationKernelMilliseconds
         << " simulation_ms=" << metrics.simulationKernelMilliseconds
         << " finish_refinement_ms=" << metrics.finishRefinementKernelMilliseconds
         << " winner_capture_ms=" << metrics.winnerStateCaptureKernelMilliseconds
         << " finalization_ms=" << metrics.finalizationKernelMilliseconds << " best_changed=" << batch.bestChanged
         << " resident_mib=" << Mebibytes(metrics.residentDeviceBytes);
    return line.str();
}

void LogCudaBatchProfile(const char* phase, const vantorel::experimental::PhysicsSandboxCudaSearchBatch& batch,
                         std::uint64_t timelineTicks, std::int64_t wallNanoseconds)
{
    // Testing the switch before building the line spares the formatting cost when the profile is
    // off.
    if (IsCudaProfileEnabled()) {
        cuda_calibration_log_detail::Write(CudaBatchProfileLine(phase, batch, timelineTicks, wallNanoseconds));
    }
}

std::string CudaCalibrationRejectedLine(std::uint32_t candidateCount, const CudaBatchLaunchCheck& check)
{
    using cuda_calibration_log_detail::Mebibytes;
    std::ostringstream line;
    // The quotes hold a message with spaces together as one field.
    line << "quenwick_cuda_calibration_rejected candidates=" << candidateCount << " reason=\"" << check.message
         << "\" transient_mib=" << Mebibytes(check.estimatedDeviceBytes)
         << " reserved_headroom_mib=" << Mebibytes(check.headroomBytes)
         << " predicted_kernel_ms=" << check.predictedKernelMilliseconds;
    return line.str();
}

std::string CudaCalibrationSelectedLine(const CudaThroughputCalibration& calibration)
{
    std::ostringstream line;
    line << "quenwick_cuda_calibration_selected candidates=" << calibration.BestBatch()
         << " sustained_iterations_per_second=" << calibration.BestThroughput()
         << " reliable_candidates=" << calibration.ResultCount();
    return line.str();
}

void LogCudaCalibrationRejected(std::uint32_t candidateCount, const CudaBatchLaunchCheck& check)
{
    cuda_calibration_log_detail::Write(CudaCalibrationRejectedLine(candidateCount, check));
}

void LogCudaCalibrationSelected(const CudaThroughputCalibration& calibration)
{
    cuda_calibration_log_detail::Write(CudaCalibrationSelectedLine(calibration));
}

}  // namespace quenwick
