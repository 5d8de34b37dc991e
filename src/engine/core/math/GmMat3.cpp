#include "engine/core/math/GmMat3.h"

#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmQuat.h"
#include "engine/core/math/PhysicsTolerance.h"

#include <cmath>

namespace gm_mat3_detail {

float& ComponentRef(GmVec3& v, GmAxis axis)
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

const GmVec3& GmMat3::Basis(GmAxis column) const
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

GmVec3& GmMat3::Basis(GmAxis column)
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

float& GmMat3::Element(GmAxis row, GmAxis column)
{
    return gm_mat3_detail::ComponentRef(Basis(column), row);
}

void GmMat3::SetRow(GmAxis axis, const GmVec3& v)
{
    const GmVec3 copy = v;
    gm_mat3_detail::ComponentRef(basisX, axis) = copy.x;
    gm_mat3_detail::ComponentRef(basisY, axis) = copy.y;
    gm_mat3_detail::ComponentRef(basisZ, axis) = copy.z;
}

void GmMat3::Set(const GmQuat& q)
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
    basisX = {(1.0f - yy) - zz, xy + zw, xz - yw};
    basisY = {xy - zw, (1.0f - xx) - zz, yz + xw};
    basisZ = {xz + yw, yz - xw, (1.0f - xx) - yy};
}

void GmMat3::SetIdentity()
{
    SetDiagonal(1.0f, 1.0f, 1.0f);
}

void GmMat3::SetDiagonal(float x, float y, float z)
{
    basisX = {x, 0.0f, 0.0f};
    basisY = {0.0f, y, 0.0f};
    basisZ = {0.0f, 0.0f, z};
}

void GmMat3::SetRotateQuarterY(u32 quarterTurns)
{
    static constexpr float cosines[4] = {1.0f, 0.0f, -1.0f, 0.0f};
    const float c = cosines[quarterTurns & 3u];
    const float s = cosines[(quarterTurns + 3u) & 3u];
    basisX = {c, 0.0f, -s};
    basisY = {0.0f, 1.0f, 0.0f};
    basisZ = {s, 0.0f, c};
}

GmMat3 GmMat3::Absolute() const
{
    return {{std::fabs(basisX.x), std::fabs(basisX.y), std::fabs(basisX.z)},
            {std::fabs(basisY.x), std::fabs(basisY.y), std::fabs(basisY.z)},
            {std::fabs(basisZ.x), std::fabs(basisZ.y), std::fabs(basisZ.z)}};
}

void GmMat3::SetTranspose(const GmMat3& m)
{
    const GmMat3 copy = m;
    basisX = copy.Row(GmAxis::X);
    basisY = copy.Row(GmAxis::Y);
    basisZ = copy.Row(GmAxis::Z);
}

void GmMat3::SetMult(const GmMat3& a, const GmMat3& b)
{
    *this = GmMath::Compose(a, b);
}

void GmMat3::Mult(const GmMat3& b)
{
    *this = GmMath::Compose(*this, b);
}

void GmMat3::Mult(float scale)
{
    basisX = GmMath::Scale(basisX, scale);
    basisY = GmMath::Scale(basisY, scale);
    basisZ = GmMath::Scale(basisZ, scale);
}

void GmMat3::MultTranspose(const GmMat3& b)
{
    *this = GmMath::MultiplyByTranspose(*this, b);
}

void GmMat3::LeftMult(const GmMat3& left)
{
    *this = GmMath::Compose(*this, left);
}

void GmMat3::RotateY(float angle)
{
    const float s = CIsin(angle);
    const float c = CIcos(angle);
    const GmVec3 rowX = Row(GmAxis::X);
    const GmVec3 rowZ = Row(GmAxis::Z);
    SetRow(GmAxis::X, GmMath::Add(GmMath::Scale(rowX, c), GmMath::Scale(rowZ, s)));
    SetRow(GmAxis::Z, GmMath::Add(GmMath::Scale(rowX, -s), GmMath::Scale(rowZ, c)));
}

void GmMat3::RotateZ(float angle)
{
    const float s = CIsin(angle);
    const float c = CIcos(angle);
    const GmVec3 rowX = Row(GmAxis::X);
    const GmVec3 rowY = Row(GmAxis::Y);
    SetRow(GmAxis::X, GmMath::Subtract(GmMath::Scale(rowX, c), GmMath::Scale(rowY, s)));
    SetRow(GmAxis::Y, GmMath::Add(GmMath::Scale(rowX, s), GmMath::Scale(rowY, c)));
}

void GmMat3::SetUpVandDOV(const GmVec3& up, const GmVec3& directionOfView)
{
    const float minimum = PhysicsTolerance::SurfaceDirectionLengthSquared;
    const GmVec3 side = GmMath::Cross(up, directionOfView);
    const GmVec3 x = GmMath::NormalizeOr(side, side, minimum);
    const GmVec3 y = GmMath::NormalizeOr(up, up, minimum);
    basisX = x;
    basisY = y;
    basisZ = GmMath::Cross(x, y);
}

void GmMat3::SetBlend(const GmMat3& from, const GmMat3& to, float blend)
{
    const float keep = 1.0f - blend;
    const GmMat3 a = from;
    const GmMat3 b = to;
    basisX = GmMath::Add(GmMath::Scale(a.basisX, keep), GmMath::Scale(b.basisX, blend));
    basisY = GmMath::Add(GmMath::Scale(a.basisY, keep), GmMath::Scale(b.basisY, blend));
    basisZ = GmMath::Add(GmMath::Scale(a.basisZ, keep), GmMath::Scale(b.basisZ, blend));
}

void GmMat3::OrthoNormalize()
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
