#pragma once

#include "search/evaluation/IterationEvaluator.h"

#include <cmath>

namespace quenwick {

// A world position in metres, widened to double before any arithmetic.
struct WorldPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline WorldPoint CarPosition(const StateView& view)
{
    return {static_cast<double>(view.car.position.x), static_cast<double>(view.car.position.y),
            static_cast<double>(view.car.position.z)};
}

inline double Distance(const WorldPoint& a, const WorldPoint& b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double dz = a.z - b.z;
    return std::sqrt((dx * dx + dy * dy) + dz * dz);
}

}  // namespace quenwick
