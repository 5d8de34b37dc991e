#pragma once

#include "search/evaluation/IterationEvaluator.h"
#include "simulation/gpu_kernels/TargetScores.h"

namespace quenwick {

// A world position in metres, widened to double before any arithmetic; the
// GPU's scoring measures with the same code.
using WorldPoint = vantorel::simulation::gpu_kernels::ScorePoint;

inline WorldPoint CarPosition(const StateView& view)
{
    return {static_cast<double>(view.car.position.x), static_cast<double>(view.car.position.y),
            static_cast<double>(view.car.position.z)};
}

inline double Distance(const WorldPoint& a, const WorldPoint& b)
{
    return vantorel::simulation::gpu_kernels::ScoreDistance(a, b);
}

}  // namespace quenwick
