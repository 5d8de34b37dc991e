/*
 * Builds, chains, inverts and blends transforms, and applies them to points. Chaining runs left to
 * right: Mult appends a transform after the current one, and MultInverse appends the inverse that
 * SetInverse builds.
 */
#include "engine/core/math/GmIso4.h"

#include "engine/core/math/GmMath.h"

void GmIso4::SetIdentity()
{
    rotation.SetIdentity();
    translation = {};
}

void GmIso4::SetNUScaleTrans(const GmVec3& scale, const GmVec3& t)
{
    // scale may be this object's own translation, which the next line overwrites.
    const GmVec3 s = scale;
    translation = t;
    rotation.SetDiagonal(s.x, s.y, s.z);
}

void GmIso4::SetInverse(const GmIso4& t)
{
    const GmIso4 source = t;
    GmMat3 transposed;
    transposed.SetTranspose(source.rotation);
    rotation = transposed;
    // With a scale of 2 the transpose still scales by 2, so a round trip would scale by 4.
    translation = GmMath::TransformDirection(transposed, GmMath::Negate(source.translation));
}

void GmIso4::SetMult(const GmIso4& lhs, const GmIso4& rhs)
{
    // Copies first: the result may be either argument.
    const GmIso4 a = lhs;
    const GmIso4 b = rhs;
    rotation = GmMath::Compose(a.rotation, b.rotation);
    // A translation of (1, 0, 0) followed by a uniform scale of 2 ends at (2, 0, 0).
    translation = GmMath::TransformPoint(b, a.translation);
}

void GmIso4::Mult(const GmIso4& rhs)
{
    SetMult(*this, rhs);
}

void GmIso4::MultInverse(const GmIso4& rhs)
{
    GmIso4 inverse;
    inverse.SetInverse(rhs);
    Mult(inverse);
}

void GmIso4::SetBlend(const GmIso4& from, const GmIso4& to, float blend)
{
    const GmIso4 a = from;
    const GmIso4 b = to;
    // The blend need not stay a rotation: halfway between identity and a half turn about Y,
    // columns X and Z are zero.
    rotation.SetBlend(a.rotation, b.rotation, blend);
    translation = GmMath::Add(GmMath::Scale(a.translation, 1.0f - blend), GmMath::Scale(b.translation, blend));
}

GmVec3 GmIso4::TransformPointForGmSurf(const GmVec3& p) const
{
    return GmMath::TransformPoint(*this, p);
}

GmVec3 GmIso4::SetMultPointForGmSurf(const GmVec3& p) const
{
    return GmMath::TransformPoint(*this, p);
}

GmVec3 GmIso4::InverseRotateTranslatedPointForGmSurf(const GmVec3& p) const
{
    // Subtracting before rotating undoes the forward order without building an inverse.
    return GmMath::TransformDirectionTranspose(rotation, GmMath::Subtract(p, translation));
}

void GmIso4::ScaleRowsForGmSurf(const GmVec3& s)
{
    // s may refer to a vector inside this transform, which the rows below overwrite.
    const GmVec3 scale = s;
    rotation.basisX.x = scale.x * rotation.basisX.x;
    rotation.basisY.x = rotation.basisY.x * scale.x;
    rotation.basisZ.x = scale.x * rotation.basisZ.x;
    translation.x = translation.x * scale.x;

    rotation.basisX.y = scale.y * rotation.basisX.y;
    rotation.basisY.y = rotation.basisY.y * scale.y;
    rotation.basisZ.y = scale.y * rotation.basisZ.y;
    translation.y = translation.y * scale.y;

    rotation.basisX.z = scale.z * rotation.basisX.z;
    rotation.basisY.z = rotation.basisY.z * scale.z;
    rotation.basisZ.z = scale.z * rotation.basisZ.z;
    translation.z = translation.z * scale.z;
}
