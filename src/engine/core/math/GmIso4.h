#pragma once

#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmVec3.h"

#include <cstddef>

// A rotation (which may also carry scale) followed by a translation: a point
// p maps to rotation * p + translation. Twelve binary32 values, stored in
// files and GPU records exactly in this order. Zero by default.
struct GmIso4 {
    GmMat3 rotation;
    GmVec3 translation;

    void Set(const GmMat3& r, const GmVec3& t)
    {
        rotation = r;
        translation = t;
    }
    void SetTranslation(const GmVec3& t) { translation = t; }
    void SetIdentity();
    // Diagonal rotation (exact zeros elsewhere) and the given translation.
    void SetNUScaleTrans(const GmVec3& scale, const GmVec3& t);

    GmMat3 RotationMatrix() const { return rotation; }
    const GmVec3& Translation() const { return translation; }
    const GmVec3& TranslationForGmSurf() const { return translation; }
    float Element(GmAxis row, GmAxis column) const { return rotation.Element(row, column); }
    // The rotation's Z column.
    const GmVec3& GetDir() const { return rotation.basisZ; }

    // Exact only for rigid transforms: transposed rotation, translation the
    // transposed rotation applied to the negated translation.
    void SetInverse(const GmIso4& t);
    // lhs applied first, then rhs. Either argument may be this object.
    void SetMult(const GmIso4& lhs, const GmIso4& rhs);
    void Mult(const GmIso4& rhs);
    // Mult by the SetInverse of rhs.
    void MultInverse(const GmIso4& rhs);
    // Rotation through GmMat3::SetBlend; translation from * (1 - blend) +
    // to * blend per component.
    void SetBlend(const GmIso4& from, const GmIso4& to, float blend);

    GmVec3 TransformPointForGmSurf(const GmVec3& p) const;
    GmVec3 SetMultPointForGmSurf(const GmVec3& p) const;
    GmVec3 InverseRotateTranslatedPointForGmSurf(const GmVec3& p) const;
    // Row k of the rotation and translation component k multiplied by s.k:
    // the transform then maps into the frame scaled by s.
    void ScaleRowsForGmSurf(const GmVec3& s);
};

static_assert(sizeof(GmIso4) == 48);
static_assert(offsetof(GmIso4, rotation) == 0 && offsetof(GmIso4, translation) == 36);
