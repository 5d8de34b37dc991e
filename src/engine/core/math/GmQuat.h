/*
 * Defines the quaternion and both directions of conversion between it and a rotation matrix,
 * usable on host and device. GmMat3::Set is defined here because its body needs the complete
 * GmQuat, while this header already includes the matrix type. Both conversions assume a proper
 * rotation or a unit quaternion and do not normalize their input, so callers with drifted values
 * need Normalize first.
 */
#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmScalar.h"

#include <cstddef>

// A rotation quaternion, w first. Zero by default.
struct GmQuat {
    float w = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    VANTOREL_HOST_DEVICE void Set(const GmQuat& q) { *this = q; }
    // The quaternion of a rotation matrix: the trace branch when the trace is
    // positive, otherwise the branch of the dominant diagonal axis.
    VANTOREL_HOST_DEVICE inline void Set(const GmMat3& m);
    // One reciprocal square root and four products; a zero quaternion gives
    // non-finite components.
    VANTOREL_HOST_DEVICE void Normalize()
    {
        Normalize([](float value) { return GmMath::Sqrt(value); });
    }
    // The same with the caller's square root, which must give GmMath::Sqrt's bits.
    template <typename SquareRoot>
    VANTOREL_HOST_DEVICE void Normalize(const SquareRoot& squareRoot)
    {
        // Each addition rounds, so regrouping this sum can change the last bits of the result.
        const float lengthSquared = ((x * x + w * w) + y * y) + z * z;
        const float k = 1.0f / squareRoot(lengthSquared);
        w = w * k;
        x = x * k;
        y = y * k;
        z = z * k;
    }
};

static_assert(sizeof(GmQuat) == 16);
static_assert(offsetof(GmQuat, w) == 0 && offsetof(GmQuat, x) == 4 && offsetof(GmQuat, y) == 8
              && offsetof(GmQuat, z) == 12);

namespace gm_quat_detail {

VANTOREL_HOST_DEVICE inline GmAxis NextAxis(GmAxis axis)
{
    switch (axis) {
    case GmAxis::X:
        return GmAxis::Y;
    case GmAxis::Y:
        return GmAxis::Z;
    default:
        return GmAxis::X;
    }
}

// Returns a reference into q, so assigning through it writes the component; w cannot be reached
// this way.
VANTOREL_HOST_DEVICE inline float& VectorPart(GmQuat& q, GmAxis axis)
{
    switch (axis) {
    case GmAxis::X:
        return q.x;
    case GmAxis::Y:
        return q.y;
    default:
        return q.z;
    }
}

}  // namespace gm_quat_detail

VANTOREL_HOST_DEVICE inline void GmQuat::Set(const GmMat3& m)
{
    const float xx = m.Element(GmAxis::X, GmAxis::X);
    const float yy = m.Element(GmAxis::Y, GmAxis::Y);
    const float zz = m.Element(GmAxis::Z, GmAxis::Z);
    const float trace = (xx + yy) + zz;
    // Here 4w² equals trace + 1 and exceeds 1, so w is above 0.5 and the division below has a
    // divisor well away from zero.
    if (trace > 0.0f) {
        const float root = GmMath::Sqrt(trace + 1.0f);
        const float s = 0.5f / root;
        w = root * 0.5f;
        x = (m.Element(GmAxis::Z, GmAxis::Y) - m.Element(GmAxis::Y, GmAxis::Z)) * s;
        y = (m.Element(GmAxis::X, GmAxis::Z) - m.Element(GmAxis::Z, GmAxis::X)) * s;
        z = (m.Element(GmAxis::Y, GmAxis::X) - m.Element(GmAxis::X, GmAxis::Y)) * s;
        return;
    }

    // Without a positive trace w may be near or at zero, as in a half turn, so the largest vector
    // component serves as divisor instead.
    GmAxis d = GmAxis::X;
    if (xx < yy) {
        d = GmAxis::Y;
    }
    if (m.Element(d, d) < zz) {
        d = GmAxis::Z;
    }
    // d, n and f stay in cyclic order (Y gives Z, then X), which keeps the sign of the w
    // difference right for each choice of d.
    const GmAxis n = gm_quat_detail::NextAxis(d);
    const GmAxis f = gm_quat_detail::NextAxis(n);
    // This root is twice the d component. A half turn about Y has diagonal (-1, 1, -1), so d is Y,
    // root is sqrt(1 + 2 + 1) = 2, y becomes 1 and w, x and z become 0.
    const float root = GmMath::Sqrt((m.Element(d, d) - (m.Element(f, f) + m.Element(n, n))) + 1.0f);
    const float s = 0.5f / root;
    const float dValue = root * 0.5f;
    const float wValue = (m.Element(f, n) - m.Element(n, f)) * s;
    const float nValue = (m.Element(d, n) + m.Element(n, d)) * s;
    const float fValue = (m.Element(d, f) + m.Element(f, d)) * s;
    w = wValue;
    gm_quat_detail::VectorPart(*this, d) = dValue;
    gm_quat_detail::VectorPart(*this, n) = nValue;
    gm_quat_detail::VectorPart(*this, f) = fValue;
}

VANTOREL_HOST_DEVICE inline void GmMat3::Set(const GmQuat& q)
{
    // Doubling first puts the factor 2 of the rotation formula into every product below, so xw
    // stands for 2·x·w.
    const float tx = q.x * 2.0f;
    const float ty = q.y * 2.0f;
    const float tz = q.z * 2.0f;
    const float xw = q.w * tx;
    const float yw = q.w * ty;
    const float zw = q.w * tz;
    const float xx = q.x * tx;
    const float xy = q.x * ty;
    const float xz = q.x * tz;
    const float yy = q.y * ty;
    const float yz = q.y * tz;
    const float zz = q.z * tz;
    // A quarter turn about Z has w = z = sqrt(0.5), so zz and zw are about 1, basisX is about (0,
    // 1, 0) and basisY about (-1, 0, 0).
    basisX = {(1.0f - yy) - zz, xy + zw, xz - yw};
    basisY = {xy - zw, (1.0f - xx) - zz, yz + xw};
    basisZ = {xz + yw, yz - xw, (1.0f - xx) - yy};
}
