#include "validation/api/sandbox/CudaSmoothSteeringWeights.h"

#include <cmath>

namespace vantorel::experimental {

namespace cuda_smooth_steering_weights_detail {

constexpr double Pi = 3.14159265358979323846;
constexpr std::uint64_t MaximumTableLength = 4294967295u;

}  // namespace cuda_smooth_steering_weights_detail

std::optional<std::vector<double>> CudaSmoothSteeringWeights(std::int64_t radiusMs, std::uint32_t tickDurationMs,
                                                             std::uint64_t existingWeights)
{
    using namespace cuda_smooth_steering_weights_detail;
    if (radiusMs < 0 || tickDurationMs == 0 || existingWeights > MaximumTableLength) {
        return std::nullopt;
    }
    const auto radiusTicks = static_cast<std::uint64_t>(radiusMs) / tickDurationMs;
    if (radiusTicks > MaximumTableLength - existingWeights) {
        return std::nullopt;
    }
    std::vector<double> weights(radiusTicks + 1, 1.0);
    if (radiusMs == 0) {
        return weights;
    }
    // The device reads these bits, so the order of operations is fixed:
    // the distance in ms, times pi, over the radius.
    for (std::uint64_t d = 0; d <= radiusTicks; ++d) {
        const double x = static_cast<double>(d * tickDurationMs) * Pi / static_cast<double>(radiusMs);
        weights[d] = 0.5 * (1.0 + std::cos(x));
    }
    return weights;
}

}  // namespace vantorel::experimental
