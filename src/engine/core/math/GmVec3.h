#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/math/GmAxis.h"
#include "engine/core/math/GmScalar.h"

#include <cstddef>

struct GmMat3;
struct GmIso4;

// Three binary32 components. Every operation rounds after each product, sum
// and difference, in the order written: the named variants exist because the
// game's callers group the same sums differently, and those groupings must be
// kept apart for the results to match bit for bit. The operations that take a
// matrix or a transform are defined with those types (GmMat3.h, GmIso4.h).
struct GmVec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    VANTOREL_HOST_DEVICE static GmVec3 Zero() { return {}; }
    VANTOREL_HOST_DEVICE static GmVec3 ZeroForComputeCorpusForces() { return {}; }

    VANTOREL_HOST_DEVICE float Component(GmAxis axis) const
    {
        switch (axis) {
        case GmAxis::X:
            return x;
        case GmAxis::Y:
            return y;
        default:
            return z;
        }
    }

    VANTOREL_HOST_DEVICE GmVec3 Negated() const { return {-x, -y, -z}; }
    VANTOREL_HOST_DEVICE GmVec3 operator-(const GmVec3& rhs) const { return {x - rhs.x, y - rhs.y, z - rhs.z}; }

    // (x*r.x + y*r.y) + z*r.z
    VANTOREL_HOST_DEVICE float Dot(const GmVec3& rhs) const { return (x * rhs.x + y * rhs.y) + z * rhs.z; }
    VANTOREL_HOST_DEVICE GmVec3 Cross(const GmVec3& rhs) const
    {
        return {y * rhs.z - z * rhs.y, z * rhs.x - x * rhs.z, x * rhs.y - y * rhs.x};
    }

    // (y*y + x*x) + z*z
    VANTOREL_HOST_DEVICE float LengthSquaredYXZ() const { return (y * y + x * x) + z * z; }
    VANTOREL_HOST_DEVICE float LengthSquaredForCollision() const { return (y * y + x * x) + z * z; }
    VANTOREL_HOST_DEVICE float PhysicsStep2LinearSpeedLength() const { return GmMath::Sqrt((y * y + x * x) + z * z); }
    VANTOREL_HOST_DEVICE float PhysicsStep2AngularSpeedLength() const
    {
        return GmMath::Sqrt((x * x + y * y) + z * z);
    }

    VANTOREL_HOST_DEVICE GmVec3 SubtractForCollision(const GmVec3& rhs) const
    {
        return {x - rhs.x, y - rhs.y, z - rhs.z};
    }
    VANTOREL_HOST_DEVICE GmVec3 AddForCollision(const GmVec3& rhs) const { return {x + rhs.x, y + rhs.y, z + rhs.z}; }
    VANTOREL_HOST_DEVICE GmVec3 ScaleForCollision(float s) const { return {x * s, y * s, z * s}; }
    // Scaled by 1/sqrt(length squared) when epsilonSq < length squared;
    // otherwise (NaN included) unchanged.
    VANTOREL_HOST_DEVICE GmVec3 NormalizeForCollision(float epsilonSq) const
    {
        const float lengthSquared = Dot(*this);
        if (epsilonSq < lengthSquared) {
            return ScaleForCollision(1.0f / GmMath::Sqrt(lengthSquared));
        }
        return *this;
    }

    VANTOREL_HOST_DEVICE void ScaleInPlaceForComputeCorpusForces(float s)
    {
        x = x * s;
        y = y * s;
        z = s * z;
    }
    VANTOREL_HOST_DEVICE void AddScaledForComputeCorpusForces(GmVec3 value, float s)
    {
        value.ScaleInPlaceForComputeCorpusForces(s);
        x = value.x + x;
        y = value.y + y;
        z = value.z + z;
    }

    // 1 when every component lies within |reference| * 1e-5 of rhs's (x, y,
    // then z, stopping at the first failure); NaN fails.
    VANTOREL_HOST_DEVICE int IsNearlyEqual(const GmVec3& rhs) const
    {
        return GmMath::NearlyEqual(x, rhs.x) && GmMath::NearlyEqual(y, rhs.y) && GmMath::NearlyEqual(z, rhs.z) ? 1 : 0;
    }

    // Smallest / largest component, first of x and y, then against z.
    VANTOREL_HOST_DEVICE float MinComponentForGmSurf() const { return MinComponentForGmSurf(x, y, z); }
    VANTOREL_HOST_DEVICE float MaxComponentForGmSurf() const { return MaxComponentForGmSurf(x, y, z); }
    VANTOREL_HOST_DEVICE static float MinComponentForGmSurf(float a, float b, float c)
    {
        const float m = a < b ? a : b;
        return m < c ? m : c;
    }
    VANTOREL_HOST_DEVICE static float MaxComponentForGmSurf(float a, float b, float c)
    {
        const float m = a > b ? a : b;
        return m > c ? m : c;
    }

    // Matrix times vector / transposed matrix times vector / point through
    // an isometry, in place.
    VANTOREL_HOST_DEVICE inline void Mult(const GmMat3& m);
    VANTOREL_HOST_DEVICE inline void Mult(const GmIso4& t);
    VANTOREL_HOST_DEVICE inline void MultTranspose(const GmMat3& m);
    VANTOREL_HOST_DEVICE inline void SetMult(const GmVec3& source, const GmMat3& m);
    VANTOREL_HOST_DEVICE inline void SetMult(const GmVec3& source, const GmIso4& t);

    // The matrix applied with y's product first in the first sum of every row
    // (side A) or of row X only.
    VANTOREL_HOST_DEVICE inline void LocalToWorldMat3SideAForSolveImpulse(const GmMat3& r);
    VANTOREL_HOST_DEVICE inline void LocalToWorldMat3ForSolveImpulse(const GmMat3& r);

    VANTOREL_HOST_DEVICE inline void MultEllipsoidMeshWorldNormalForGmSurf(const GmMat3& m);
    // Inverse of a rigid transform: translation removed, then the transposed
    // rotation.
    VANTOREL_HOST_DEVICE inline void MultInverseIso4LocalForGmSurf(const GmIso4& t);
    VANTOREL_HOST_DEVICE inline void TransformAndNormalizeDirectionForGmSurf(const GmIso4& t, float epsilonSq);

    // Angle between two unit vectors. The dot product is shrunk by 1 - 1e-5
    // so that a rounding just past 1 stays inside acos's domain.
    static float GetAngle(const GmVec3& a, const GmVec3& b);
};

static_assert(sizeof(GmVec3) == 12);
static_assert(offsetof(GmVec3, x) == 0 && offsetof(GmVec3, y) == 4 && offsetof(GmVec3, z) == 8);

// The shared vector operations with their one evaluation order each. Each
// product, sum and difference rounds to binary32 on its own.
namespace GmMath {

// (l.x*r.x + l.y*r.y) + l.z*r.z
VANTOREL_HOST_DEVICE inline float Dot(const GmVec3& l, const GmVec3& r)
{
    return (l.x * r.x + l.y * r.y) + l.z * r.z;
}

VANTOREL_HOST_DEVICE inline float LengthSquared(const GmVec3& v)
{
    return Dot(v, v);
}

VANTOREL_HOST_DEVICE inline GmVec3 Add(const GmVec3& l, const GmVec3& r)
{
    return {l.x + r.x, l.y + r.y, l.z + r.z};
}

VANTOREL_HOST_DEVICE inline GmVec3 Subtract(const GmVec3& l, const GmVec3& r)
{
    return {l.x - r.x, l.y - r.y, l.z - r.z};
}

VANTOREL_HOST_DEVICE inline GmVec3 Scale(const GmVec3& v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}

// Sign flips, also of zeros and NaNs.
VANTOREL_HOST_DEVICE inline GmVec3 Negate(const GmVec3& v)
{
    return {-v.x, -v.y, -v.z};
}

VANTOREL_HOST_DEVICE inline GmVec3 Cross(const GmVec3& l, const GmVec3& r)
{
    return {l.y * r.z - l.z * r.y, l.z * r.x - l.x * r.z, l.x * r.y - l.y * r.x};
}

// v scaled to unit length when its squared length exceeds the minimum;
// otherwise (NaN included) the fallback. squareRoot must give Sqrt's bits.
template <typename SquareRoot>
VANTOREL_HOST_DEVICE inline GmVec3 NormalizeOr(const GmVec3& v, const GmVec3& fallback, float minimumLengthSquared,
                                               const SquareRoot& squareRoot)
{
    const float lengthSquared = LengthSquared(v);
    if (lengthSquared > minimumLengthSquared) {
        return Scale(v, 1.0f / squareRoot(lengthSquared));
    }
    return fallback;
}

VANTOREL_HOST_DEVICE inline GmVec3 NormalizeOr(const GmVec3& v, const GmVec3& fallback, float minimumLengthSquared)
{
    return NormalizeOr(v, fallback, minimumLengthSquared, [](float value) { return Sqrt(value); });
}

}  // namespace GmMath
