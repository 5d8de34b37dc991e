#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "simulation/gpu_kernels/BodyMath.h"

// The rigid transforms and boxes of the collision queries in the engine's
// evaluation orders (GmIso4, GmBoxAligned), callable from the kernels.
namespace vantorel::simulation::gpu_kernels::iso_math {

VANTOREL_HOST_DEVICE inline GmIso4 Identity()
{
    return {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}, {}};
}

VANTOREL_HOST_DEVICE inline GmVec3 TransformPoint(const GmIso4& t, const GmVec3& p)
{
    return body_math::Add(body_math::TransformDirection(t.rotation, p), t.translation);
}

VANTOREL_HOST_DEVICE inline GmIso4 Inverse(const GmIso4& t)
{
    const GmMat3 transposed = body_math::Transposed(t.rotation);
    const GmVec3 negated{-t.translation.x, -t.translation.y, -t.translation.z};
    return {transposed, body_math::TransformDirection(transposed, negated)};
}

// a applied first, then b.
VANTOREL_HOST_DEVICE inline GmIso4 Then(const GmIso4& a, const GmIso4& b)
{
    return {body_math::Compose(a.rotation, b.rotation), TransformPoint(b, a.translation)};
}

// a applied first, then the inverse of b.
VANTOREL_HOST_DEVICE inline GmIso4 ThenInverse(const GmIso4& a, const GmIso4& b)
{
    return Then(a, Inverse(b));
}

VANTOREL_HOST_DEVICE inline GmIso4 NonUniformScale(const GmVec3& s)
{
    return {{{s.x, 0.0f, 0.0f}, {0.0f, s.y, 0.0f}, {0.0f, 0.0f, s.z}}, {}};
}

// Each row and the translation's component scaled, as the surface queries do.
VANTOREL_HOST_DEVICE inline GmIso4 RowsScaled(GmIso4 t, const GmVec3& s)
{
    t.rotation.basisX.x = s.x * t.rotation.basisX.x;
    t.rotation.basisY.x = t.rotation.basisY.x * s.x;
    t.rotation.basisZ.x = s.x * t.rotation.basisZ.x;
    t.translation.x = t.translation.x * s.x;
    t.rotation.basisX.y = s.y * t.rotation.basisX.y;
    t.rotation.basisY.y = t.rotation.basisY.y * s.y;
    t.rotation.basisZ.y = s.y * t.rotation.basisZ.y;
    t.translation.y = t.translation.y * s.y;
    t.rotation.basisX.z = s.z * t.rotation.basisX.z;
    t.rotation.basisY.z = t.rotation.basisY.z * s.z;
    t.rotation.basisZ.z = s.z * t.rotation.basisZ.z;
    t.translation.z = t.translation.z * s.z;
    return t;
}

// Sign cleared on the bits, as fabs does.
VANTOREL_HOST_DEVICE inline float Magnitude(float v)
{
    return vantorel::BitCast<float>(vantorel::BitCast<u32>(v) & 0x7FFFFFFFu);
}

VANTOREL_HOST_DEVICE inline GmMat3 Absolute(const GmMat3& m)
{
    return {{Magnitude(m.basisX.x), Magnitude(m.basisX.y), Magnitude(m.basisX.z)},
            {Magnitude(m.basisY.x), Magnitude(m.basisY.y), Magnitude(m.basisY.z)},
            {Magnitude(m.basisZ.x), Magnitude(m.basisZ.y), Magnitude(m.basisZ.z)}};
}

// The box of half extents h about the origin, moved by t.
VANTOREL_HOST_DEVICE inline GmBoxAligned MovedBox(const GmVec3& h, const GmIso4& t)
{
    return {TransformPoint(t, {}), body_math::TransformDirection(Absolute(t.rotation), h)};
}

// z, then y, then x; a NaN distance overlaps.
VANTOREL_HOST_DEVICE inline bool BoxesMeet(const GmBoxAligned& query, const GmBoxAligned& candidate)
{
    return !(candidate.halfExtents.z + query.halfExtents.z < Magnitude(candidate.center.z - query.center.z)) &&
           !(candidate.halfExtents.y + query.halfExtents.y < Magnitude(candidate.center.y - query.center.y)) &&
           !(candidate.halfExtents.x + query.halfExtents.x < Magnitude(candidate.center.x - query.center.x));
}

}  // namespace vantorel::simulation::gpu_kernels::iso_math
