/*
 * Stateless float helpers that normalise and blend directions, build a view rotation and limit
 * steps in time or value.
 */
#include "engine/camera/CameraMath.h"

#include "engine/core/binary32/ElementaryFunctions.h"

#include <algorithm>
#include <cmath>

namespace vantorel::camera::detail {

float Clamp(float value, float minimum, float maximum)
{
    return std::max(minimum, std::min(maximum, value));
}

GmVec3 Normalize(const GmVec3& v)
{
    const float lengthSquared = LengthSquared(v);
    if (lengthSquared <= VectorNormalizeEpsilonSquared) {
        return v;
    }
    return Scale(v, 1.0f / CIsqrt(lengthSquared));
}

void SetDovAndUp(GmMat3& r, const GmVec3& directionOfView, const GmVec3& up)
{
    const GmVec3 cross = Cross(up, directionOfView);
    const GmVec3 side = GmMath::NormalizeOr(cross, cross, VectorNormalizeEpsilonSquared);
    const GmVec3 direction = GmMath::NormalizeOr(directionOfView, directionOfView, VectorNormalizeEpsilonSquared);
    r.SetRow(GmAxis::X, side);
    // Side and direction are perpendicular, so with both at unit length their cross product has
    // unit length too.
    r.SetRow(GmAxis::Y, Cross(direction, side));
    r.SetRow(GmAxis::Z, direction);
}

GmVec3 SlerpVector(const GmVec3& from, const GmVec3& to, float blend)
{
    if (blend == 0.0f) {
        return from;
    }
    if (blend == 1.0f) {
        return to;
    }
    const float sine = CIsqrt(LengthSquared(Cross(from, to)));
    const float dot = Dot(from, to);
    float fromWeight = 1.0f - blend;
    float toWeight = blend;
    // For unit vectors that nearly agree, the sine is too small to divide by, so the linear
    // weights stay.
    if (1.0f - dot > VectorNormalizeEpsilonSquared) {
        // Rounding can push the sine slightly above 1, outside the arcsine's domain.
        const float angle = CIasin(Clamp(sine, -1.0f, 1.0f));
        fromWeight = CIsin((1.0f - blend) * angle) / sine;
        toWeight = CIsin(blend * angle) / sine;
    }
    return Add(Scale(from, fromWeight), Scale(to, toWeight));
}

u32 DeltaTimeMs(u32 nowMs, u32 beforeMs)
{
    // Unsigned subtraction would wrap: 90 - 100 would become huge and be capped to a 200 ms step.
    if (nowMs < beforeMs) {
        return 0;
    }
    return std::min(nowMs - beforeMs, MaximumFrameDeltaMs);
}

float RateLimit(float current, float target, float maximumStep)
{
    const float delta = target - current;
    // Landing on the target prevents overshoot: from 0 to 5 with step 2 gives 2, 4, 5.
    if (std::fabs(delta) <= maximumStep) {
        return target;
    }
    return current + (delta < 0.0f ? -maximumStep : maximumStep);
}

}  // namespace vantorel::camera::detail
