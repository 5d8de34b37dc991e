#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/binary32/PortableElementaryFunctions.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmQuat.h"
#include "engine/core/math/GmVec3.h"

// The vector operations of the rigid-body code in the engine's evaluation
// orders (GmMath, GmMat3, GmQuat), each product, sum and difference rounded
// on its own, callable from the kernels.
namespace vantorel::simulation::gpu_kernels::body_math {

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

// source + rate * dt per component: the product, then the sum.
VANTOREL_HOST_DEVICE inline GmVec3 Advanced(const GmVec3& source, const GmVec3& rate, float dt)
{
    return Add(source, Scale(rate, dt));
}

// (y*y + x*x) + z*z
VANTOREL_HOST_DEVICE inline float LengthSquaredYXZ(const GmVec3& v)
{
    return (v.y * v.y + v.x * v.x) + v.z * v.z;
}

// The matrix times the column vector d: each row dotted with d.
VANTOREL_HOST_DEVICE inline GmVec3 TransformDirection(const GmMat3& m, const GmVec3& d)
{
    return {(m.basisX.x * d.x + m.basisY.x * d.y) + m.basisZ.x * d.z,
            (m.basisX.y * d.x + m.basisY.y * d.y) + m.basisZ.y * d.z,
            (m.basisX.z * d.x + m.basisY.z * d.y) + m.basisZ.z * d.z};
}

// first applied, then second.
VANTOREL_HOST_DEVICE inline GmMat3 Compose(const GmMat3& first, const GmMat3& second)
{
    return {TransformDirection(second, first.basisX), TransformDirection(second, first.basisY),
            TransformDirection(second, first.basisZ)};
}

VANTOREL_HOST_DEVICE inline GmMat3 Transposed(const GmMat3& m)
{
    return {{m.basisX.x, m.basisY.x, m.basisZ.x}, {m.basisX.y, m.basisY.y, m.basisZ.y},
            {m.basisX.z, m.basisY.z, m.basisZ.z}};
}

// The rotation of a unit quaternion; no normalisation.
VANTOREL_HOST_DEVICE inline GmMat3 RotationOf(const GmQuat& q)
{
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
    return {{(1.0f - yy) - zz, xy + zw, xz - yw}, {xy - zw, (1.0f - xx) - zz, yz + xw},
            {xz + yw, yz - xw, (1.0f - xx) - yy}};
}

// One reciprocal square root and four products.
VANTOREL_HOST_DEVICE inline GmQuat Normalized(const GmQuat& q)
{
    const float lengthSquared = ((q.x * q.x + q.w * q.w) + q.y * q.y) + q.z * q.z;
    const float k = 1.0f / binary32_portable::Sqrt(lengthSquared);
    return {q.w * k, q.x * k, q.y * k, q.z * k};
}

}  // namespace vantorel::simulation::gpu_kernels::body_math
