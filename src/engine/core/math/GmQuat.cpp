/*
 * Turns a rotation matrix into a quaternion and rescales a quaternion to unit length. The
 * conversion takes one component from a square root over the diagonal, then divides sums or
 * differences of mirrored off-diagonal elements by it to get the other three. Two small helpers
 * step through the axes in cyclic order and map an axis to its vector component, so one piece of
 * code serves all three axes when the trace is not positive.
 */
#include "engine/core/math/GmQuat.h"

#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/math/GmMat3.h"

namespace gm_quat_detail {

GmAxis NextAxis(GmAxis axis)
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

float& VectorPart(GmQuat& q, GmAxis axis)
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

void GmQuat::Set(const GmMat3& m)
{
    const auto e = [&m](GmAxis row, GmAxis column) { return m.Element(row, column); };
    const float trace = (e(GmAxis::X, GmAxis::X) + e(GmAxis::Y, GmAxis::Y)) + e(GmAxis::Z, GmAxis::Z);
    if (trace > 0.0f) {
        const float root = CIsqrt(trace + 1.0f);
        // root is 2w, so s is 1/(4w): the identity has trace 3, root 2, s 0.25 and w 1.
        const float s = 0.5f / root;
        w = root * 0.5f;
        x = (e(GmAxis::Z, GmAxis::Y) - e(GmAxis::Y, GmAxis::Z)) * s;
        y = (e(GmAxis::X, GmAxis::Z) - e(GmAxis::Z, GmAxis::X)) * s;
        z = (e(GmAxis::Y, GmAxis::X) - e(GmAxis::X, GmAxis::Y)) * s;
        return;
    }

    GmAxis d = GmAxis::X;
    if (e(GmAxis::X, GmAxis::X) < e(GmAxis::Y, GmAxis::Y)) {
        d = GmAxis::Y;
    }
    // e(d, d) already holds the larger of the first two, so d ends on the largest; ties keep the
    // earlier axis.
    if (e(d, d) < e(GmAxis::Z, GmAxis::Z)) {
        d = GmAxis::Z;
    }
    const GmAxis n = gm_quat_detail::NextAxis(d);
    const GmAxis f = gm_quat_detail::NextAxis(n);
    const float root = CIsqrt((e(d, d) - (e(f, f) + e(n, n))) + 1.0f);
    const float s = 0.5f / root;
    const float dValue = root * 0.5f;
    const float wValue = (e(f, n) - e(n, f)) * s;
    const float nValue = (e(d, n) + e(n, d)) * s;
    const float fValue = (e(d, f) + e(f, d)) * s;
    w = wValue;
    gm_quat_detail::VectorPart(*this, d) = dValue;
    gm_quat_detail::VectorPart(*this, n) = nValue;
    gm_quat_detail::VectorPart(*this, f) = fValue;
}

void GmQuat::Normalize()
{
    const float lengthSquared = ((x * x + w * w) + y * y) + z * z;
    const float k = 1.0f / CIsqrt(lengthSquared);
    w = w * k;
    x = x * k;
    y = y * k;
    z = z * k;
}
