#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace vantorel::experimental {

// The taper a smooth-steering deformation applies at each tick of distance
// from its centre: a raised cosine from 1 at the centre to 0 at the radius,
// or the single weight 1 without a radius. Nothing when the table, already
// `existingWeights` long, would not stay addressable by 32 bits, or when the
// radius is negative.
std::optional<std::vector<double>> CudaSmoothSteeringWeights(std::int64_t radiusMs, std::uint32_t tickDurationMs,
                                                             std::uint64_t existingWeights);

}  // namespace vantorel::experimental
