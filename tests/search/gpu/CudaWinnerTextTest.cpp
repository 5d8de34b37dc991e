#include "search/gpu/CudaCalibrationLog.h"
#include "search/gpu/CudaWinnerText.h"

#include <gtest/gtest.h>

#include <string>

namespace cuda_winner_text_test {

using namespace quenwick;

TEST(CudaWinnerText, EachTargetDescribesItsWinner)
{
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
    EXPECT_EQ(DescribeCudaWinner(CudaWinnerTarget::StuntPoints, false, {1e300, 0}), "Stunt points: 0 at 00:00:00");
    EXPECT_EQ(DescribeCudaWinner(CudaWinnerTarget::FinishTime, false, {-5.0, 0}), "Precise finish time: 0.000000000");
}

TEST(CudaCalibrationLog, TheProfileSwitchWantsAValueOtherThanZero)
{
    const struct {
        const char* value;
        bool enabled;
    } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"00", true}, {"1", true}, {"yes", true}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsCudaProfileValue(c.value), c.enabled) << (c.value != nullptr ? c.value : "unset");
    }
}

TEST(CudaCalibrationLog, TheCalibrationLinesNameEveryMeasure)
{
    CudaBatchLaunchCheck check;
    check.message = "CUDA batch is too close to the kernel watchdog limit";
    check.estimatedDeviceBytes = 3 * 1048576ull / 2;
    check.headroomBytes = 1'288'490'189;
    check.predictedKernelMilliseconds = 312.5;
    EXPECT_EQ(CudaCalibrationRejectedLine(256, check),
              "quenwick_cuda_calibration_rejected candidates=256 reason=\"CUDA batch is too close to the kernel "
              "watchdog limit\" transient_mib=1.5 reserved_headroom_mib=1228.8 predicted_kernel_ms=312.5");

    CudaThroughputCalibration calibration;
    for (int i = 0; i < 5; ++i) {
        calibration.RecordBatch(1, 8'000'000);
    }
    EXPECT_EQ(CudaCalibrationSelectedLine(calibration),
              "quenwick_cuda_calibration_selected candidates=1 sustained_iterations_per_second=125 "
              "reliable_candidates=1");
}

}  // namespace cuda_winner_text_test
