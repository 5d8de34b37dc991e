#pragma once

#include "engine/core/math/GmAxis.h"

#include <cstddef>

struct GmMat3;
struct GmIso4;

// Three binary32 components. Every operation rounds after each product, sum
// and difference, in the order written: the named variants exist because the
// game's callers group the same sums differently, and those groupings must be
// kept apart for the results to match bit for bit.
struct GmVec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    static GmVec3 Zero() { return {}; }
    static GmVec3 ZeroForComputeCorpusForces() { return {}; }

    float Component(GmAxis axis) const;

    GmVec3 Negated() const { return {-x, -y, -z}; }
    GmVec3 operator-(const GmVec3& rhs) const { return {x - rhs.x, y - rhs.y, z - rhs.z}; }

    // (x*r.x + y*r.y) + z*r.z
    float Dot(const GmVec3& rhs) const { return (x * rhs.x + y * rhs.y) + z * rhs.z; }
    GmVec3 Cross(const GmVec3& rhs) const
    {
        return {y * rhs.z - z * rhs.y, z * rhs.x - x * rhs.z, x * rhs.y - y * rhs.x};
    }

    // (y*y + x*x) + z*z
    float LengthSquaredYXZ() const { return (y * y + x * x) + z * z; }
    float LengthSquaredForCollision() const { return (y * y + x * x) + z * z; }
    float PhysicsStep2LinearSpeedLength() const;
    float PhysicsStep2AngularSpeedLength() const;

    GmVec3 SubtractForCollision(const GmVec3& rhs) const { return {x - rhs.x, y - rhs.y, z - rhs.z}; }
    GmVec3 AddForCollision(const GmVec3& rhs) const { return {x + rhs.x, y + rhs.y, z + rhs.z}; }
    GmVec3 ScaleForCollision(float s) const { return {x * s, y * s, z * s}; }
    // Scaled by 1/sqrt(length squared) when epsilonSq < length squared;
    // otherwise (NaN included) unchanged.
    GmVec3 NormalizeForCollision(float epsilonSq) const;

    void ScaleInPlaceForComputeCorpusForces(float s)
    {
        x = x * s;
        y = y * s;
        z = s * z;
    }
    void AddScaledForComputeCorpusForces(GmVec3 value, float s)
    {
        value.ScaleInPlaceForComputeCorpusForces(s);
        x = value.x + x;
        y = value.y + y;
        z = value.z + z;
    }

    // 1 when every component lies within |reference| * 1e-5 of rhs's (x, y,
    // then z, stopping at the first failure); NaN fails.
    int IsNearlyEqual(const GmVec3& rhs) const;

    // Smallest / largest component, first of x and y, then against z.
    float MinComponentForGmSurf() const { return MinComponentForGmSurf(x, y, z); }
    float MaxComponentForGmSurf() const { return MaxComponentForGmSurf(x, y, z); }
    static float MinComponentForGmSurf(float a, float b, float c)
    {
        const float m = a < b ? a : b;
        return m < c ? m : c;
    }
    static float MaxComponentForGmSurf(float a, float b, float c)
    {
        const float m = a > b ? a : b;
        return m > c ? m : c;
    }

    // Matrix times vector / transposed matrix times vector / point through
    // an isometry, in place.
    void Mult(const GmMat3& m);
    void Mult(const GmIso4& t);
    void MultTranspose(const GmMat3& m);
    void SetMult(const GmVec3& source, const GmMat3& m);
    void SetMult(const GmVec3& source, const GmIso4& t);

    // The matrix applied with y's product first in the first sum of every row
    // (side A) or of row X only.
    void LocalToWorldMat3SideAForSolveImpulse(const GmMat3& r);
    void LocalToWorldMat3ForSolveImpulse(const GmMat3& r);

    void MultEllipsoidMeshWorldNormalForGmSurf(const GmMat3& m);
    // Inverse of a rigid transform: translation removed, then the transposed
    // rotation.
    void MultInverseIso4LocalForGmSurf(const GmIso4& t);
    void TransformAndNormalizeDirectionForGmSurf(const GmIso4& t, float epsilonSq);

    // Angle between two unit vectors. The dot product is shrunk by 1 - 1e-5
    // so that a rounding just past 1 stays inside acos's domain.
    static float GetAngle(const GmVec3& a, const GmVec3& b);
};

static_assert(sizeof(GmVec3) == 12);
static_assert(offsetof(GmVec3, x) == 0 && offsetof(GmVec3, y) == 4 && offsetof(GmVec3, z) == 8);
