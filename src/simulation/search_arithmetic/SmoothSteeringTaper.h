#pragma once

#include "engine/core/Types.h"

#include <cmath>

namespace vantorel::simulation::gpu_kernels {

// The share of a smooth-steering amplitude `distanceMs` from the centre:
// a raised cosine from 1 at the centre to 0 at the radius, 1 without a
// radius. The device reads a table of these bits, so the order of
// operations is fixed: the distance in ms, times pi, over the radius. Host
// only: the device's cosine may differ in its last bit.
inline double SmoothSteeringWeight(u64 distanceMs, s64 radiusMs)
{
    constexpr double Pi = 3.14159265358979323846;
    if (radiusMs == 0) {
        return 1.0;
    }
    const double x = static_cast<double>(distanceMs) * Pi / static_cast<double>(radiusMs);
    return 0.5 * (1.0 + std::cos(x));
}

}  // namespace vantorel::simulation::gpu_kernels
