#pragma once

#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmVec3.h"

#include <bit>

// The scalar and vector vocabulary of the vehicle code. Each function has
// one evaluation order, left to right as written; the car's results match
// the game's only through these orders.
namespace SceneVehicleMath {

inline constexpr float Pi = std::bit_cast<float>(0x40490FDBu);
inline constexpr float HalfPi = Pi * 0.5f;
inline constexpr float QuarterPi = Pi * 0.25f;
inline constexpr float SpeedKilometersPerHourScale = std::bit_cast<float>(0x40666666u);
// A wheel's spin angle wraps at 256 turns.
inline constexpr float WheelSpinAnglePeriod = 512.0f * Pi;

inline GmVec3 Zero()
{
    return {};
}

inline GmVec3 Add(const GmVec3& l, const GmVec3& r)
{
    return GmMath::Add(l, r);
}

inline GmVec3 Subtract(const GmVec3& l, const GmVec3& r)
{
    return GmMath::Subtract(l, r);
}

inline void Accumulate(GmVec3& accumulator, const GmVec3& v)
{
    accumulator = Add(accumulator, v);
}

inline GmVec3 Scale(const GmVec3& v, float s)
{
    return GmMath::Scale(v, s);
}

inline float Dot(const GmVec3& l, const GmVec3& r)
{
    return GmMath::Dot(l, r);
}

inline float DotXYZ(const GmVec3& l, const GmVec3& r)
{
    return GmMath::Dot(l, r);
}

inline float DotYXZ(const GmVec3& l, const GmVec3& r)
{
    return (l.y * r.y + l.x * r.x) + l.z * r.z;
}

inline float LengthSquared(const GmVec3& v)
{
    return GmMath::LengthSquared(v);
}

inline float LengthSquaredYXZ(const GmVec3& v)
{
    return DotYXZ(v, v);
}

inline GmVec3 Cross(const GmVec3& l, const GmVec3& r)
{
    return GmMath::Cross(l, r);
}

// v at unit length when its squared length exceeds the minimum; otherwise
// (NaN included) the short fallback.
inline GmVec3 NormalizeOr(const GmVec3& v, const GmVec3& shortFallback, float minimumLengthSquared)
{
    return GmMath::NormalizeOr(v, shortFallback, minimumLengthSquared);
}

inline GmVec3 NormalizeIfLongEnough(const GmVec3& v, float minimumLengthSquared)
{
    return NormalizeOr(v, v, minimumLengthSquared);
}

inline float Angle(const GmVec3& l, const GmVec3& r)
{
    return GmVec3::GetAngle(l, r);
}

inline float SubtractProducts(float a, float b, float c, float d)
{
    return a * b - c * d;
}

inline float Reciprocal(float v)
{
    return 1.0f / v;
}

inline float VerticalComponent(const GmVec3& v)
{
    return v.y;
}

inline float ZeroScaled(float)
{
    return 0.0f;
}

}  // namespace SceneVehicleMath

// Moves current towards target by at most maxStep.
inline float SmoothValue(float current, float target, float maxStep)
{
    if (target + maxStep < current) {
        return current - maxStep;
    }
    if (target - maxStep > current) {
        return current + maxStep;
    }
    return target;
}
