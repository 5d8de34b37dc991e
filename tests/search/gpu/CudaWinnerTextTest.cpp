/*
 * Pins the exact text and numbers reported about a GPU search: the sentence describing a winner,
 * the calibration and per-batch log lines, and the sample a batch adds to a device profile. Inputs
 * are plain values filled in by each test, so no search session runs. Most checks compare whole
 * strings, which means a change of wording, field order, spacing or rounding fails here.
 */
#include "search/gpu/CudaCalibrationLog.h"
#include "search/gpu/CudaDeviceProfile.h"
#include "search/gpu/CudaWinnerText.h"

#include <gtest/gtest.h>

#include <string>

namespace cuda_winner_text_test {

using namespace quenwick;

TEST(CudaWinnerText, EachTargetDescribesItsWinner)
{
    // The winner's braces hold the score, the time in milliseconds, then position error and
    // rotation error in radians, so pi/2 prints as 90 deg. A finish time score counts nanoseconds:
    // 65500000000 is 65.5 s, printed as 1:05.500000000. Stunt points drop their fraction, 1234.9
    // giving 1234.
    const struct {
        CudaWinnerTarget target;
        bool projected;
        CudaWinnerScore winner;
        const char* text;
    } cases[] = {
        {CudaWinnerTarget::Velocity, false, {123.4567891234, 5230}, "Velocity: 123.456789 m/s at 00:00:05.23"},
        {CudaWinnerTarget::Velocity, true, {50.0, 1000}, "Projected velocity: 50 m/s at 00:00:01"},
        {CudaWinnerTarget::Point, false, {2.5, 1500}, "Point distance: 2.5 m at 00:00:01.5"},
        {CudaWinnerTarget::Pose, false, {0.123456789, 2000, 1.5, 3.14159265358979 / 2.0},
         "Pose error: 0.12345679 (position 1.5 m, rotation 90 deg) at 00:00:02"},
        {CudaWinnerTarget::VolumeEntry, false, {2500, 2500}, "Volume entry time: 00:00:02.5"},
        {CudaWinnerTarget::StuntPoints, false, {1234.9, 4000}, "Stunt points: 1234 at 00:00:04"},
        {CudaWinnerTarget::FinishTime, false, {65500000000.0, 0}, "Precise finish time: 1:05.500000000"},
        {CudaWinnerTarget::FinishTime, false, {0.0, 0}, "Precise finish time: 0.000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DescribeCudaWinner(c.target, c.projected, c.winner), c.text);
    }
}

TEST(CudaWinnerText, ScoresOutsideTheirCounterShowAsZero)
{
    // 1e300 fits no 64-bit integer, and C++ leaves such a conversion undefined, so the range has
    // to be tested before the cast.
    EXPECT_EQ(DescribeCudaWinner(CudaWinnerTarget::StuntPoints, false, {1e300, 0}), "Stunt points: 0 at 00:00:00");
    EXPECT_EQ(DescribeCudaWinner(CudaWinnerTarget::FinishTime, false, {-5.0, 0}), "Precise finish time: 0.000000000");
}

TEST(CudaCalibrationLog, TheProfileSwitchWantsAValueOtherThanZero)
{
    const struct {
        const char* value;
        bool enabled;
    } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"00", true}, {"1", true}, {"yes", true}};
    // The value is not read as a number: "00" enables the profile, while unset, empty and exactly
    // "0" leave it off.
    for (const auto& c : cases) {
        EXPECT_EQ(IsCudaProfileValue(c.value), c.enabled) << (c.value != nullptr ? c.value : "unset");
    }
}

TEST(CudaCalibrationLog, TheCalibrationLinesNameEveryMeasure)
{
    CudaBatchLaunchCheck check;
    check.message = "CUDA batch is too close to the kernel watchdog limit";
    // 1572864 bytes, which prints as 1.5 MiB.
    check.estimatedDeviceBytes = 3 * 1048576ull / 2;
    // 1228.8 MiB rounded up to a whole byte; the excess disappears in the printed digits.
    check.headroomBytes = 1'288'490'189;
    check.predictedKernelMilliseconds = 312.5;
    EXPECT_EQ(CudaCalibrationRejectedLine(256, check),
              "quenwick_cuda_calibration_rejected candidates=256 reason=\"CUDA batch is too close to the kernel "
              "watchdog limit\" transient_mib=1.5 reserved_headroom_mib=1228.8 predicted_kernel_ms=312.5");

    CudaThroughputCalibration calibration;
    // One candidate in 8,000,000 ns is 125 candidates per second, the sustained rate expected
    // below.
    for (int i = 0; i < 5; ++i) {
        calibration.RecordBatch(1, 8'000'000);
    }
    EXPECT_EQ(CudaCalibrationSelectedLine(calibration),
              "quenwick_cuda_calibration_selected candidates=1 sustained_iterations_per_second=125 "
              "reliable_candidates=1");
}

TEST(CudaCalibrationLog, TheBatchLineReportsRatesAndKernelTimes)
{
    vantorel::experimental::PhysicsSandboxCudaSearchBatch batch;
    batch.firstCandidateId = 512;
    batch.candidateCount = 256;
    batch.evaluatedCandidateCount = 200;
    batch.bestChanged = true;
    batch.metrics.kernelMilliseconds = 12.5;
    batch.metrics.simulationKernelMilliseconds = 10.0;
    batch.metrics.residentDeviceBytes = 3 * 1048576ull;
    // The two rates use different counts and clocks. Attempts are all 256 candidates over the 20
    // ms of wall time, 12800 per second; physics ticks are the 200 evaluated candidates times 301
    // ticks over the 10 ms of simulation kernel time, 6.02e+06 per second.
    EXPECT_EQ(CudaBatchProfileLine("mutations", batch, 301, 20'000'000),
              "quenwick_cuda_batch phase=mutations first_candidate=512 candidates=256 active=200 timeline_ticks=301 "
              "attempts_per_second=12800 physics_ticks_per_second=6.02e+06 wall_ms=20 kernel_ms=12.5 mutation_ms=0 "
              "simulation_ms=10 finish_refinement_ms=0 winner_capture_ms=0 finalization_ms=0 best_changed=1 "
              "resident_mib=3");

    // No simulation time and no wall time give rates of zero.
    batch.metrics.simulationKernelMilliseconds = 0.0;
    const std::string idle = CudaBatchProfileLine("baseline", batch, 301, 0);
    EXPECT_NE(idle.find(" attempts_per_second=0 physics_ticks_per_second=0 wall_ms=0 "), std::string::npos) << idle;
}

TEST(CudaCalibrationLog, ABatchBecomesAProfileSampleWithItsLongestKernel)
{
    vantorel::experimental::PhysicsSandboxCudaSearchBatch batch;
    batch.metrics.residentDeviceBytes = 1000;
    batch.metrics.mutationKernelMilliseconds = 2.0;
    batch.metrics.winnerReductionKernelMilliseconds = 3.5;
    batch.metrics.kernelMilliseconds = 9.0;  // the whole batch, not one kernel
    batch.metrics.simulationThreadsPerBlock = 32;
    // The longest kernel is the larger of the single kernel times, 3.5 over 2.0; taking the 9.0
    // total would overstate it.
    const CudaBatchProfileSample sample = CudaBatchProfileSampleOf(batch, 64);
    EXPECT_EQ(sample.batchSize, 1u);
    EXPECT_EQ(sample.capacity, 64u);
    EXPECT_EQ(sample.residentDeviceBytes, 1000u);
    EXPECT_EQ(sample.longestKernelMilliseconds, 3.5);
    EXPECT_EQ(sample.threadsPerBlock, 32u);
}

}  // namespace cuda_winner_text_test
