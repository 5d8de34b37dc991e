#pragma once

#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmVec3.h"

// The shared vector operations with their one evaluation order each; the
// members of GmVec3, GmMat3 and GmIso4 are written in terms of these. Each
// product, sum and difference rounds to binary32 on its own.
namespace GmMath {

inline float Dot(const GmVec3& l, const GmVec3& r)
{
    return (l.x * r.x + l.y * r.y) + l.z * r.z;
}

inline float LengthSquared(const GmVec3& v)
{
    return Dot(v, v);
}

inline GmVec3 Add(const GmVec3& l, const GmVec3& r)
{
    return {l.x + r.x, l.y + r.y, l.z + r.z};
}

inline GmVec3 Subtract(const GmVec3& l, const GmVec3& r)
{
    return {l.x - r.x, l.y - r.y, l.z - r.z};
}

inline GmVec3 Scale(const GmVec3& v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}

// Sign flips, also of zeros and NaNs.
inline GmVec3 Negate(const GmVec3& v)
{
    return {-v.x, -v.y, -v.z};
}

inline GmVec3 Cross(const GmVec3& l, const GmVec3& r)
{
    return {l.y * r.z - l.z * r.y, l.z * r.x - l.x * r.z, l.x * r.y - l.y * r.x};
}

// v scaled to unit length when its squared length exceeds the minimum;
// otherwise (NaN included) the fallback.
inline GmVec3 NormalizeOr(const GmVec3& v, const GmVec3& fallback, float minimumLengthSquared)
{
    const float lengthSquared = LengthSquared(v);
    if (lengthSquared > minimumLengthSquared) {
        return Scale(v, 1.0f / CIsqrt(lengthSquared));
    }
    return fallback;
}

// The matrix times the column vector d: each row dotted with d.
inline GmVec3 TransformDirection(const GmMat3& m, const GmVec3& d)
{
    return {(m.basisX.x * d.x + m.basisY.x * d.y) + m.basisZ.x * d.z,
            (m.basisX.y * d.x + m.basisY.y * d.y) + m.basisZ.y * d.z,
            (m.basisX.z * d.x + m.basisY.z * d.y) + m.basisZ.z * d.z};
}

// The transposed matrix times d: each column dotted with d.
inline GmVec3 TransformDirectionTranspose(const GmMat3& m, const GmVec3& d)
{
    return {Dot(m.basisX, d), Dot(m.basisY, d), Dot(m.basisZ, d)};
}

inline GmVec3 TransformPoint(const GmIso4& t, const GmVec3& p)
{
    return Add(TransformDirection(t.rotation, p), t.translation);
}

// first applied, then second.
inline GmMat3 Compose(const GmMat3& first, const GmMat3& second)
{
    return {TransformDirection(second, first.basisX), TransformDirection(second, first.basisY),
            TransformDirection(second, first.basisZ)};
}

// The transpose of r times l.
inline GmMat3 MultiplyByTranspose(const GmMat3& l, const GmMat3& r)
{
    return {TransformDirectionTranspose(r, l.basisX), TransformDirectionTranspose(r, l.basisY),
            TransformDirectionTranspose(r, l.basisZ)};
}

// value within |reference| * 1e-5 of reference, bounds included; NaN fails.
bool NearlyEqual(float value, float reference);

}  // namespace GmMath
