#pragma once

#include <cstddef>

struct GmMat3;

// A rotation quaternion, w first. Zero by default.
struct GmQuat {
    float w = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    void Set(const GmQuat& q) { *this = q; }
    // The quaternion of a rotation matrix: the trace branch when the trace is
    // positive, otherwise the branch of the dominant diagonal axis.
    void Set(const GmMat3& m);
    // One reciprocal square root and four products; a zero quaternion gives
    // non-finite components.
    void Normalize();
};

static_assert(sizeof(GmQuat) == 16);
static_assert(offsetof(GmQuat, w) == 0 && offsetof(GmQuat, x) == 4 && offsetof(GmQuat, y) == 8
              && offsetof(GmQuat, z) == 12);
