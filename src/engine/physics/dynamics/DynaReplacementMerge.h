#pragma once

#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmVec3.h"
#include "engine/physics/dynamics/DynamicsConstants.h"

#include <cstddef>
#include <vector>

// CHmsDyna's merge of its pending collision replacements, written once for
// the reference dynamics and the optimized ticks, which differ only in the
// square root they take.
namespace hms_dyna_replacement_merge {

// z*z + (y*y + x*x)
inline float ReplacementLengthSquared(const GmVec3& v)
{
    return v.z * v.z + (v.y * v.y + v.x * v.x);
}

// The replacements merged so that those pointing the same way do not add
// up, shortened along the result; zero when none is pending or the merge is
// too short. squareRoot must give CIsqrt's bits.
template <typename SquareRoot>
GmVec3 MergedReplacement(const std::vector<GmVec3>& pending, const SquareRoot& squareRoot)
{
    namespace k = dynamics_constants;
    if (pending.empty()) {
        return {};
    }

    GmVec3 sum = pending.front();
    for (std::size_t index = 1; index < pending.size(); ++index) {
        const GmVec3& next = pending[index];
        GmVec3 work = sum;
        const float projection = (next.x * sum.x + sum.y * next.y) + sum.z * next.z;
        if (projection > 0.0f) {
            // Take out the part of the sum that the next one already covers.
            const float lengthSquared = ReplacementLengthSquared(sum);
            if (k::SquaredLengthEpsilon < lengthSquared) {
                const float covered = lengthSquared < projection ? lengthSquared : projection;
                const float fraction = covered / lengthSquared;
                work = GmMath::Subtract(work, GmMath::Scale(work, fraction));
            }
        }
        sum = GmMath::Add(work, next);
    }

    const float lengthSquared = ReplacementLengthSquared(sum);
    const float shortening = k::ReplacementShortening;
    if (!(lengthSquared > shortening * shortening)) {
        return {};
    }
    const float inverseLength = 1.0f / squareRoot(lengthSquared);
    const GmVec3 direction = GmMath::Scale(sum, inverseLength);
    return GmMath::Subtract(sum, GmMath::Scale(direction, shortening));
}

}  // namespace hms_dyna_replacement_merge
