/*
 * Describes a curve by its keys, pairs of position and value, and by the way to interpolate
 * between them.
 */
#pragma once

#include "engine/core/Types.h"

#include <vector>

enum class ReplayTuningCurveInterpolation : u32 {
    Constant = 0,
    Linear = 1,
};

struct ReplayTuningCurveKey {
    float position = 0.0f;
    float value = 0.0f;

    // Floats compare exactly, so a key holding NaN differs even from its own copy.
    friend bool operator==(const ReplayTuningCurveKey&, const ReplayTuningCurveKey&) = default;
};

// One key curve of the car tuning.
struct ReplayTuningCurveDefinition {
    // A default curve is linear and has no keys.
    ReplayTuningCurveInterpolation interpolation = ReplayTuningCurveInterpolation::Linear;
    std::vector<ReplayTuningCurveKey> keys;

    friend bool operator==(const ReplayTuningCurveDefinition&, const ReplayTuningCurveDefinition&) = default;
};
