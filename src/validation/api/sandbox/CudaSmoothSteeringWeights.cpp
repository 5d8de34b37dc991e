/*
 * Tabulates the smooth-steering taper, one weight per whole tick of distance, and refuses a table
 * that 32-bit indices could not reach.
 */
#include "validation/api/sandbox/CudaSmoothSteeringWeights.h"

#include "simulation/search_arithmetic/SmoothSteeringTaper.h"

namespace vantorel::experimental {

namespace cuda_smooth_steering_weights_detail {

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
    // The guard above keeps this subtraction from wrapping, and the last new index,
    // existingWeights + radiusTicks, still fits.
    if (radiusTicks > MaximumTableLength - existingWeights) {
        return std::nullopt;
    }
    // A radius of 50 ms at 10 ms ticks gives six weights, for 0 to 50 ms.
    std::vector<double> weights(radiusTicks + 1);
    for (std::uint64_t d = 0; d <= radiusTicks; ++d) {
        weights[d] = simulation::gpu_kernels::SmoothSteeringWeight(d * tickDurationMs, radiusMs);
    }
    return weights;
}

}  // namespace vantorel::experimental
