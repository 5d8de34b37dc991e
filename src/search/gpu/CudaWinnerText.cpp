/*
 * Turns a GPU winner's numbers into the one line of text shown for it. DescribeCudaWinner picks
 * the wording by target and hands the values on to shared formatters or to the helpers above it.
 * Which fields of the winner are read depends on the target: a volume entry uses only the time, a
 * finish time only the score, and only a pose reads the two detail values.
 */
#include "search/gpu/CudaWinnerText.h"

#include "search/evaluation/ScoreDescriptions.h"
#include "search/text/DurationText.h"

#include <cmath>
#include <cstdint>
#include <sstream>

namespace quenwick {

namespace cuda_winner_text_detail {

constexpr double DegreesPerRadian = 57.29577951308232;
constexpr double TwoToThe63 = 9223372036854775808.0;
constexpr double TwoToThe64 = 18446744073709551616.0;

// A score outside the counter's range shows as 0 rather than as garbage.
std::uint32_t StuntPoints(double score)
{
    // Infinity and NaN stay what they are through trunc, so the finite check below still catches
    // them. The check must come before the cast, because converting a double that the integer type
    // cannot hold is undefined.
    const double truncated = std::trunc(score);
    if (!std::isfinite(truncated) || truncated <= -TwoToThe63 || truncated >= TwoToThe63) {
        return 0;
    }
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(truncated));
}

std::uint64_t Nanoseconds(double score)
{
    // NaN, infinity, negative values and anything from 2^64 up give 0; otherwise the fraction is
    // cut, so 1500.9 becomes 1500.
    if (!std::isfinite(score) || score < 0.0 || score >= TwoToThe64) {
        return 0;
    }
    return static_cast<std::uint64_t>(score);
}

std::string PoseText(const CudaWinnerScore& winner)
{
    std::ostringstream text;
    // Eight significant digits apply to all three numbers, and trailing zeros are dropped: a
    // rotation of 0.5 rad prints as 28.64789 deg.
    text.precision(8);
    text << "Pose error: " << winner.score << " (position " << winner.detail0 << " m, rotation "
         << winner.detail1 * DegreesPerRadian << " deg) at " << FormatDurationMs(winner.timeMs);
    return text.str();
}

}  // namespace cuda_winner_text_detail

std::string DescribeCudaWinner(CudaWinnerTarget target, bool projectedVelocity, const CudaWinnerScore& winner)
{
    using namespace cuda_winner_text_detail;
    switch (target) {
    case CudaWinnerTarget::Velocity:
        return FormatMeasurementAt(projectedVelocity ? "Projected velocity" : "Velocity", winner.score, "m/s",
                                   winner.timeMs);
    case CudaWinnerTarget::Point: return FormatMeasurementAt("Point distance", winner.score, "m", winner.timeMs);
    case CudaWinnerTarget::Pose: return PoseText(winner);
    case CudaWinnerTarget::VolumeEntry: return FormatLabeledTime("Volume entry time", winner.timeMs);
    case CudaWinnerTarget::StuntPoints:
        return "Stunt points: " + std::to_string(StuntPoints(winner.score)) + " at " + FormatDurationMs(winner.timeMs);
    case CudaWinnerTarget::FinishTime:
        return "Precise finish time: " + FormatNanosecondDuration(Nanoseconds(winner.score));
    }
    // Reached only by a value outside the enumerators, which a cast from an integer can produce.
    return {};
}

}  // namespace quenwick
