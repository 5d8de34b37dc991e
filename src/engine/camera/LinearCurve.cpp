/*
 * Evaluates a piecewise-linear curve by scanning its keys from the left.
 */
#include "engine/camera/LinearCurve.h"

#include <cstddef>

namespace vantorel::camera::detail {

float LinearCurve::Evaluate(float position) const
{
    if (keys_.empty()) {
        return 0.0f;
    }
    if (position <= keys_.front().position) {
        return keys_.front().value;
    }
    // The first key at or beyond the position closes the interval, so of duplicate positions the
    // first gives the value.
    for (std::size_t i = 1; i < keys_.size(); ++i) {
        const CurveKey& right = keys_[i];
        if (position <= right.position) {
            const CurveKey& left = keys_[i - 1];
            const float interval = right.position - left.position;
            if (interval <= 0.0f) {
                return right.value;
            }
            // Between keys (0, 10) and (4, 30), position 1 gives blend 0.25 and value 15.
            const float blend = (position - left.position) / interval;
            return (right.value - left.value) * blend + left.value;
        }
    }
    return keys_.back().value;
}

}  // namespace vantorel::camera::detail
