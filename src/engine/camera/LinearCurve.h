#pragma once

#include "engine/camera/RaceCameraConfig.h"

#include <initializer_list>
#include <vector>

namespace vantorel::camera::detail {

// A piecewise-linear curve over keys kept as given (positions ascending),
// constant beyond its ends; 0 without keys.
class LinearCurve {
public:
    LinearCurve() = default;
    explicit LinearCurve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {}
    LinearCurve(std::initializer_list<CurveKey> keys) : keys_(keys) {}

    const std::vector<CurveKey>& Keys() const { return keys_; }

    // A NaN position gives the last key's value.
    float Evaluate(float position) const;

private:
    std::vector<CurveKey> keys_;
};

}  // namespace vantorel::camera::detail
