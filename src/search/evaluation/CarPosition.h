#pragma once

#include "search/evaluation/IterationEvaluator.h"
#include "simulation/search_arithmetic/TargetScores.h"

namespace quenwick {

// A world position in metres, widened to double before any arithmetic; the
// GPU's scoring measures with the same code.
using WorldPoint = vantorel::simulation::gpu_kernels::ScorePoint;

inline WorldPoint CarPosition(const StateView& view)
{
    return {static_cast<double>(view.car.position.x), static_cast<double>(view.car.position.y),
            static_cast<double>(view.car.position.z)};
}

// The car's orientation quaternion, widened to double.
inline vantorel::simulation::gpu_kernels::ScoreRotation CarRotation(const StateView& view)
{
    return {static_cast<double>(view.car.rotationX), static_cast<double>(view.car.rotationY),
            static_cast<double>(view.car.rotationZ), static_cast<double>(view.car.rotationW)};
}

inline double Distance(const WorldPoint& a, const WorldPoint& b)
{
    return vantorel::simulation::gpu_kernels::ScoreDistance(a, b);
}

}  // namespace quenwick
