#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/math/GmAxis.h"
#include "engine/core/math/GmVec3.h"
#include "engine/core/math/PhysicsTolerance.h"

#include <cstddef>

struct GmQuat;

// A 3x3 matrix held as its three columns; Element(row, column) is component
// `row` of column `column`. The default is the zero matrix.
struct GmMat3 {
    GmVec3 basisX;
    GmVec3 basisY;
    GmVec3 basisZ;

    VANTOREL_HOST_DEVICE const GmVec3& Basis(GmAxis column) const
    {
        switch (column) {
        case GmAxis::X:
            return basisX;
        case GmAxis::Y:
            return basisY;
        default:
            return basisZ;
        }
    }
    VANTOREL_HOST_DEVICE GmVec3& Basis(GmAxis column)
    {
        switch (column) {
        case GmAxis::X:
            return basisX;
        case GmAxis::Y:
            return basisY;
        default:
            return basisZ;
        }
    }
    VANTOREL_HOST_DEVICE float Element(GmAxis row, GmAxis column) const { return Basis(column).Component(row); }
    VANTOREL_HOST_DEVICE inline float& Element(GmAxis row, GmAxis column);

    VANTOREL_HOST_DEVICE GmVec3 Row(GmAxis axis) const
    {
        return {basisX.Component(axis), basisY.Component(axis), basisZ.Component(axis)};
    }
    VANTOREL_HOST_DEVICE inline void SetRow(GmAxis axis, const GmVec3& v);

    VANTOREL_HOST_DEVICE void Set(const GmMat3& m) { *this = m; }
    // The rotation of a unit quaternion; no normalisation. Defined with
    // GmQuat (GmQuat.h).
    VANTOREL_HOST_DEVICE inline void Set(const GmQuat& q);
    VANTOREL_HOST_DEVICE void SetIdentity() { SetDiagonal(1.0f, 1.0f, 1.0f); }
    VANTOREL_HOST_DEVICE void SetDiagonal(float x, float y, float z)
    {
        basisX = {x, 0.0f, 0.0f};
        basisY = {0.0f, y, 0.0f};
        basisZ = {0.0f, 0.0f, z};
    }
    // Quarter turns about Y, exact.
    void SetRotateQuarterY(u32 quarterTurns);

    VANTOREL_HOST_DEVICE inline void SetTranspose(const GmMat3& m);
    // Element-wise absolute values: the rotation that carries box extents.
    VANTOREL_HOST_DEVICE GmMat3 Absolute() const
    {
        return {{GmMath::Abs(basisX.x), GmMath::Abs(basisX.y), GmMath::Abs(basisX.z)},
                {GmMath::Abs(basisY.x), GmMath::Abs(basisY.y), GmMath::Abs(basisY.z)},
                {GmMath::Abs(basisZ.x), GmMath::Abs(basisZ.y), GmMath::Abs(basisZ.z)}};
    }
    // a applied first, then b (b x a as matrices).
    VANTOREL_HOST_DEVICE inline void SetMult(const GmMat3& a, const GmMat3& b);
    VANTOREL_HOST_DEVICE inline void Mult(const GmMat3& b);
    VANTOREL_HOST_DEVICE inline void Mult(float scale);
    // Each column v becomes (b.basisX . v, b.basisY . v, b.basisZ . v).
    VANTOREL_HOST_DEVICE inline void MultTranspose(const GmMat3& b);
    // left x this.
    VANTOREL_HOST_DEVICE inline void LeftMult(const GmMat3& left);

    // Turns rows X and Z (Y) or rows X and Y (Z) by the angle in radians.
    void RotateY(float angle);
    // The same on the caller's sine and cosine, which must give CIsin's and CIcos's bits.
    template <typename Sine, typename Cosine>
    VANTOREL_HOST_DEVICE inline void RotateY(float angle, const Sine& sine, const Cosine& cosine);
    void RotateZ(float angle);

    // Columns: normalised up x directionOfView, normalised up, and their cross
    // product. A vector too short to normalise is kept as it is.
    VANTOREL_HOST_DEVICE inline void SetUpVandDOV(const GmVec3& up, const GmVec3& directionOfView);
    // The same with the caller's square root, which must give GmMath::Sqrt's bits.
    template <typename SquareRoot>
    VANTOREL_HOST_DEVICE inline void SetUpVandDOV(const GmVec3& up, const GmVec3& directionOfView,
                                                  const SquareRoot& squareRoot);
    // Element-wise from * (1 - blend) + to * blend.
    VANTOREL_HOST_DEVICE inline void SetBlend(const GmMat3& from, const GmMat3& to, float blend);
    // Re-orthogonalises the rows from row X and row Y; row Y is rebuilt as a
    // cross product and not normalised again.
    VANTOREL_HOST_DEVICE inline void OrthoNormalize();
};

static_assert(sizeof(GmMat3) == 36);
static_assert(offsetof(GmMat3, basisX) == 0 && offsetof(GmMat3, basisY) == 12 && offsetof(GmMat3, basisZ) == 24);

namespace GmMath {

// The matrix times the column vector d: each row dotted with d.
VANTOREL_HOST_DEVICE inline GmVec3 TransformDirection(const GmMat3& m, const GmVec3& d)
{
    return {(m.basisX.x * d.x + m.basisY.x * d.y) + m.basisZ.x * d.z,
            (m.basisX.y * d.x + m.basisY.y * d.y) + m.basisZ.y * d.z,
            (m.basisX.z * d.x + m.basisY.z * d.y) + m.basisZ.z * d.z};
}

// The transposed matrix times d: each column dotted with d.
VANTOREL_HOST_DEVICE inline GmVec3 TransformDirectionTranspose(const GmMat3& m, const GmVec3& d)
{
    return {Dot(m.basisX, d), Dot(m.basisY, d), Dot(m.basisZ, d)};
}

// first applied, then second.
VANTOREL_HOST_DEVICE inline GmMat3 Compose(const GmMat3& first, const GmMat3& second)
{
    return {TransformDirection(second, first.basisX), TransformDirection(second, first.basisY),
            TransformDirection(second, first.basisZ)};
}

// The transpose of r times l.
VANTOREL_HOST_DEVICE inline GmMat3 MultiplyByTranspose(const GmMat3& l, const GmMat3& r)
{
    return {TransformDirectionTranspose(r, l.basisX), TransformDirectionTranspose(r, l.basisY),
            TransformDirectionTranspose(r, l.basisZ)};
}

}  // namespace GmMath

namespace gm_mat3_detail {

VANTOREL_HOST_DEVICE inline float& ComponentRef(GmVec3& v, GmAxis axis)
{
    switch (axis) {
    case GmAxis::X:
        return v.x;
    case GmAxis::Y:
        return v.y;
    default:
        return v.z;
    }
}

}  // namespace gm_mat3_detail

VANTOREL_HOST_DEVICE inline void GmVec3::Mult(const GmMat3& m)
{
    *this = GmMath::TransformDirection(m, *this);
}

VANTOREL_HOST_DEVICE inline void GmVec3::MultTranspose(const GmMat3& m)
{
    *this = GmMath::TransformDirectionTranspose(m, *this);
}

VANTOREL_HOST_DEVICE inline void GmVec3::SetMult(const GmVec3& source, const GmMat3& m)
{
    *this = GmMath::TransformDirection(m, source);
}

VANTOREL_HOST_DEVICE inline void GmVec3::LocalToWorldMat3SideAForSolveImpulse(const GmMat3& r)
{
    const GmVec3 v = *this;
    x = (r.basisY.x * v.y + r.basisX.x * v.x) + r.basisZ.x * v.z;
    y = (r.basisY.y * v.y + r.basisX.y * v.x) + r.basisZ.y * v.z;
    z = (r.basisY.z * v.y + r.basisX.z * v.x) + r.basisZ.z * v.z;
}

VANTOREL_HOST_DEVICE inline void GmVec3::LocalToWorldMat3ForSolveImpulse(const GmMat3& r)
{
    const GmVec3 v = *this;
    x = (r.basisY.x * v.y + r.basisX.x * v.x) + r.basisZ.x * v.z;
    y = (r.basisX.y * v.x + r.basisY.y * v.y) + r.basisZ.y * v.z;
    z = (r.basisX.z * v.x + r.basisY.z * v.y) + r.basisZ.z * v.z;
}

VANTOREL_HOST_DEVICE inline void GmVec3::MultEllipsoidMeshWorldNormalForGmSurf(const GmMat3& m)
{
    *this = GmMath::TransformDirection(m, *this);
}

VANTOREL_HOST_DEVICE inline float& GmMat3::Element(GmAxis row, GmAxis column)
{
    return gm_mat3_detail::ComponentRef(Basis(column), row);
}

VANTOREL_HOST_DEVICE inline void GmMat3::SetRow(GmAxis axis, const GmVec3& v)
{
    const GmVec3 copy = v;
    gm_mat3_detail::ComponentRef(basisX, axis) = copy.x;
    gm_mat3_detail::ComponentRef(basisY, axis) = copy.y;
    gm_mat3_detail::ComponentRef(basisZ, axis) = copy.z;
}

VANTOREL_HOST_DEVICE inline void GmMat3::SetTranspose(const GmMat3& m)
{
    const GmMat3 copy = m;
    basisX = copy.Row(GmAxis::X);
    basisY = copy.Row(GmAxis::Y);
    basisZ = copy.Row(GmAxis::Z);
}

VANTOREL_HOST_DEVICE inline void GmMat3::SetMult(const GmMat3& a, const GmMat3& b)
{
    *this = GmMath::Compose(a, b);
}

VANTOREL_HOST_DEVICE inline void GmMat3::Mult(const GmMat3& b)
{
    *this = GmMath::Compose(*this, b);
}

VANTOREL_HOST_DEVICE inline void GmMat3::Mult(float scale)
{
    basisX = GmMath::Scale(basisX, scale);
    basisY = GmMath::Scale(basisY, scale);
    basisZ = GmMath::Scale(basisZ, scale);
}

VANTOREL_HOST_DEVICE inline void GmMat3::MultTranspose(const GmMat3& b)
{
    *this = GmMath::MultiplyByTranspose(*this, b);
}

VANTOREL_HOST_DEVICE inline void GmMat3::LeftMult(const GmMat3& left)
{
    *this = GmMath::Compose(*this, left);
}

VANTOREL_HOST_DEVICE inline void GmMat3::SetUpVandDOV(const GmVec3& up, const GmVec3& directionOfView)
{
    SetUpVandDOV(up, directionOfView, [](float value) { return GmMath::Sqrt(value); });
}

template <typename SquareRoot>
VANTOREL_HOST_DEVICE inline void GmMat3::SetUpVandDOV(const GmVec3& up, const GmVec3& directionOfView,
                                                      const SquareRoot& squareRoot)
{
    const float minimum = PhysicsTolerance::SurfaceDirectionLengthSquared;
    const GmVec3 side = GmMath::Cross(up, directionOfView);
    const GmVec3 x = GmMath::NormalizeOr(side, side, minimum, squareRoot);
    const GmVec3 y = GmMath::NormalizeOr(up, up, minimum, squareRoot);
    basisX = x;
    basisY = y;
    basisZ = GmMath::Cross(x, y);
}

template <typename Sine, typename Cosine>
VANTOREL_HOST_DEVICE inline void GmMat3::RotateY(float angle, const Sine& sine, const Cosine& cosine)
{
    const float s = sine(angle);
    const float c = cosine(angle);
    const GmVec3 rowX = Row(GmAxis::X);
    const GmVec3 rowZ = Row(GmAxis::Z);
    SetRow(GmAxis::X, GmMath::Add(GmMath::Scale(rowX, c), GmMath::Scale(rowZ, s)));
    SetRow(GmAxis::Z, GmMath::Add(GmMath::Scale(rowX, -s), GmMath::Scale(rowZ, c)));
}

VANTOREL_HOST_DEVICE inline void GmMat3::SetBlend(const GmMat3& from, const GmMat3& to, float blend)
{
    const float keep = 1.0f - blend;
    const GmMat3 a = from;
    const GmMat3 b = to;
    basisX = GmMath::Add(GmMath::Scale(a.basisX, keep), GmMath::Scale(b.basisX, blend));
    basisY = GmMath::Add(GmMath::Scale(a.basisY, keep), GmMath::Scale(b.basisY, blend));
    basisZ = GmMath::Add(GmMath::Scale(a.basisZ, keep), GmMath::Scale(b.basisZ, blend));
}

VANTOREL_HOST_DEVICE inline void GmMat3::OrthoNormalize()
{
    const float minimum = PhysicsTolerance::SurfaceDirectionLengthSquared;
    const GmVec3 rowX = Row(GmAxis::X);
    const GmVec3 rx = GmMath::NormalizeOr(rowX, rowX, minimum);
    const GmVec3 seed = GmMath::Cross(rx, Row(GmAxis::Y));
    const GmVec3 rz = GmMath::NormalizeOr(seed, seed, minimum);
    SetRow(GmAxis::X, rx);
    SetRow(GmAxis::Y, GmMath::Cross(rz, rx));
    SetRow(GmAxis::Z, rz);
}
