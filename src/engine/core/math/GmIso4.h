#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmVec3.h"

#include <cstddef>

// A rotation (which may also carry scale) followed by a translation: a point
// p maps to rotation * p + translation. Twelve binary32 values, stored in
// files and GPU records exactly in this order. Zero by default.
struct GmIso4 {
    GmMat3 rotation;
    GmVec3 translation;

    VANTOREL_HOST_DEVICE void Set(const GmMat3& r, const GmVec3& t)
    {
        rotation = r;
        translation = t;
    }
    VANTOREL_HOST_DEVICE void SetTranslation(const GmVec3& t) { translation = t; }
    VANTOREL_HOST_DEVICE void SetIdentity()
    {
        rotation.SetIdentity();
        translation = {};
    }
    // Diagonal rotation (exact zeros elsewhere) and the given translation.
    VANTOREL_HOST_DEVICE void SetNUScaleTrans(const GmVec3& scale, const GmVec3& t)
    {
        const GmVec3 s = scale;
        translation = t;
        rotation.SetDiagonal(s.x, s.y, s.z);
    }

    VANTOREL_HOST_DEVICE GmMat3 RotationMatrix() const { return rotation; }
    VANTOREL_HOST_DEVICE const GmVec3& Translation() const { return translation; }
    VANTOREL_HOST_DEVICE const GmVec3& TranslationForGmSurf() const { return translation; }
    VANTOREL_HOST_DEVICE float Element(GmAxis row, GmAxis column) const { return rotation.Element(row, column); }
    // The rotation's Z column.
    VANTOREL_HOST_DEVICE const GmVec3& GetDir() const { return rotation.basisZ; }

    // Exact only for rigid transforms: transposed rotation, translation the
    // transposed rotation applied to the negated translation.
    VANTOREL_HOT_INLINE VANTOREL_HOST_DEVICE inline void SetInverse(const GmIso4& t);
    // lhs applied first, then rhs. Either argument may be this object.
    VANTOREL_HOT_INLINE VANTOREL_HOST_DEVICE inline void SetMult(const GmIso4& lhs, const GmIso4& rhs);
    VANTOREL_HOST_DEVICE void Mult(const GmIso4& rhs) { SetMult(*this, rhs); }
    // Mult by the SetInverse of rhs.
    VANTOREL_HOST_DEVICE void MultInverse(const GmIso4& rhs)
    {
        GmIso4 inverse;
        inverse.SetInverse(rhs);
        Mult(inverse);
    }
    // Rotation through GmMat3::SetBlend; translation from * (1 - blend) +
    // to * blend per component.
    VANTOREL_HOST_DEVICE inline void SetBlend(const GmIso4& from, const GmIso4& to, float blend);

    VANTOREL_HOST_DEVICE inline GmVec3 TransformPointForGmSurf(const GmVec3& p) const;
    VANTOREL_HOST_DEVICE inline GmVec3 SetMultPointForGmSurf(const GmVec3& p) const;
    VANTOREL_HOST_DEVICE inline GmVec3 InverseRotateTranslatedPointForGmSurf(const GmVec3& p) const;
    // Row k of the rotation and translation component k multiplied by s.k:
    // the transform then maps into the frame scaled by s.
    VANTOREL_HOST_DEVICE inline void ScaleRowsForGmSurf(const GmVec3& s);
};

static_assert(sizeof(GmIso4) == 48);
static_assert(offsetof(GmIso4, rotation) == 0 && offsetof(GmIso4, translation) == 36);

namespace GmMath {

VANTOREL_HOST_DEVICE inline GmVec3 TransformPoint(const GmIso4& t, const GmVec3& p)
{
    return Add(TransformDirection(t.rotation, p), t.translation);
}

}  // namespace GmMath

VANTOREL_HOST_DEVICE inline void GmVec3::Mult(const GmIso4& t)
{
    *this = GmMath::TransformPoint(t, *this);
}

VANTOREL_HOST_DEVICE inline void GmVec3::SetMult(const GmVec3& source, const GmIso4& t)
{
    *this = GmMath::TransformPoint(t, source);
}

VANTOREL_HOST_DEVICE inline void GmVec3::MultInverseIso4LocalForGmSurf(const GmIso4& t)
{
    const GmIso4 copy = t;
    *this = *this - copy.translation;
    MultTranspose(copy.rotation);
}

VANTOREL_HOST_DEVICE inline void GmVec3::TransformAndNormalizeDirectionForGmSurf(const GmIso4& t, float epsilonSq)
{
    Mult(t.rotation);
    *this = NormalizeForCollision(epsilonSq);
}

VANTOREL_HOT_INLINE VANTOREL_HOST_DEVICE inline void GmIso4::SetInverse(const GmIso4& t)
{
    const GmIso4 source = t;
    GmMat3 transposed;
    transposed.SetTranspose(source.rotation);
    rotation = transposed;
    translation = GmMath::TransformDirection(transposed, GmMath::Negate(source.translation));
}

VANTOREL_HOT_INLINE VANTOREL_HOST_DEVICE inline void GmIso4::SetMult(const GmIso4& lhs, const GmIso4& rhs)
{
    // Copies first: the result may be either argument.
    const GmIso4 a = lhs;
    const GmIso4 b = rhs;
    rotation = GmMath::Compose(a.rotation, b.rotation);
    translation = GmMath::TransformPoint(b, a.translation);
}

VANTOREL_HOST_DEVICE inline void GmIso4::SetBlend(const GmIso4& from, const GmIso4& to, float blend)
{
    const GmIso4 a = from;
    const GmIso4 b = to;
    rotation.SetBlend(a.rotation, b.rotation, blend);
    translation = GmMath::Add(GmMath::Scale(a.translation, 1.0f - blend), GmMath::Scale(b.translation, blend));
}

VANTOREL_HOST_DEVICE inline GmVec3 GmIso4::TransformPointForGmSurf(const GmVec3& p) const
{
    return GmMath::TransformPoint(*this, p);
}

VANTOREL_HOST_DEVICE inline GmVec3 GmIso4::SetMultPointForGmSurf(const GmVec3& p) const
{
    return GmMath::TransformPoint(*this, p);
}

VANTOREL_HOST_DEVICE inline GmVec3 GmIso4::InverseRotateTranslatedPointForGmSurf(const GmVec3& p) const
{
    return GmMath::TransformDirectionTranspose(rotation, GmMath::Subtract(p, translation));
}

VANTOREL_HOST_DEVICE inline void GmIso4::ScaleRowsForGmSurf(const GmVec3& s)
{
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
