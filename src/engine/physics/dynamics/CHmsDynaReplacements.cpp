#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/math/GmMath.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/dynamics/DynamicsConstants.h"

namespace hms_dyna_replacement_detail {

// z*z + (y*y + x*x)
float ReplacementLengthSquared(const GmVec3& v)
{
    return v.z * v.z + (v.y * v.y + v.x * v.x);
}

}  // namespace hms_dyna_replacement_detail

void CHmsDyna::ComputeSynthetizedReplacement(GmVec3& out) const
{
    namespace d = hms_dyna_replacement_detail;
    namespace k = dynamics_constants;
    const std::vector<GmVec3>& pending = pendingCollisionReplacements_;
    if (pending.empty()) {
        out = {};
        return;
    }

    GmVec3 sum = pending.front();
    for (std::size_t index = 1; index < pending.size(); ++index) {
        const GmVec3 next = pending[index];
        GmVec3 work = sum;
        const float projection = (next.x * sum.x + sum.y * next.y) + sum.z * next.z;
        if (projection > 0.0f) {
            // Take out the part of the sum that the next one already covers.
            const float lengthSquared = d::ReplacementLengthSquared(sum);
            if (k::SquaredLengthEpsilon < lengthSquared) {
                const float covered = lengthSquared < projection ? lengthSquared : projection;
                const float fraction = covered / lengthSquared;
                work = GmMath::Subtract(work, GmMath::Scale(work, fraction));
            }
        }
        sum = GmMath::Add(work, next);
    }

    const float lengthSquared = d::ReplacementLengthSquared(sum);
    const float shortening = k::ReplacementShortening;
    if (!(lengthSquared > shortening * shortening)) {
        out = {};
        return;
    }
    const float inverseLength = 1.0f / CIsqrt(lengthSquared);
    const GmVec3 direction = GmMath::Scale(sum, inverseLength);
    out = GmMath::Subtract(sum, GmMath::Scale(direction, shortening));
}
