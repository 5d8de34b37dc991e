#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmVec3.h"

#include <bit>

// The constants and vector operations the race cameras share. Binary32
// throughout, each operation rounded on its own in the order written.
namespace vantorel::camera::detail {

inline constexpr float Pi = std::bit_cast<float>(0x40490FDBu);
inline constexpr float MillisecondsToSeconds = std::bit_cast<float>(0x3A83126Fu);
inline constexpr float VectorNormalizeEpsilonSquared = std::bit_cast<float>(0x3727C5ACu);
// Inputs beyond it count as pressed, steering beyond plus or minus it as steering.
inline constexpr float ActivityThreshold = std::bit_cast<float>(0x3DCCCCCDu);
inline constexpr GmVec3 WorldUp = {0.0f, 1.0f, 0.0f};
// A pause between two frames counts as at most this long.
inline constexpr u32 MaximumFrameDeltaMs = 200;

using GmMath::Add;
using GmMath::Cross;
using GmMath::Dot;
using GmMath::LengthSquared;
using GmMath::Scale;
using GmMath::Subtract;

// std::max(minimum, std::min(maximum, value)): a NaN value gives maximum.
float Clamp(float value, float minimum, float maximum);

// Unit length unless the squared length is at most the epsilon.
GmVec3 Normalize(const GmVec3& v);

// Each component is one basis vector of r dotted with v: car (or camera)
// axes to world axes.
inline GmVec3 TransformDirection(const GmMat3& r, const GmVec3& v)
{
    return GmMath::TransformDirectionTranspose(r, v);
}

// World axes to car (or camera) axes.
inline GmVec3 InverseTransformDirection(const GmMat3& r, const GmVec3& v)
{
    return GmMath::TransformDirection(r, v);
}

// Rows X, Y, Z of r: the side (up x direction), the camera's up and the
// direction of view, each normalised where it is long enough.
void SetDovAndUp(GmMat3& r, const GmVec3& directionOfView, const GmVec3& up);

// Spherical blend of two unit vectors; the angle comes from the sine alone,
// so it never exceeds a right angle. Linear when the vectors nearly agree.
GmVec3 SlerpVector(const GmVec3& from, const GmVec3& to, float blend);

// 0 when time went back, else at most MaximumFrameDeltaMs.
u32 DeltaTimeMs(u32 nowMs, u32 beforeMs);

// current moved towards target by at most maximumStep.
float RateLimit(float current, float target, float maximumStep);

}  // namespace vantorel::camera::detail
