#pragma once

#include "engine/core/math/GmAxis.h"
#include "engine/core/math/GmVec3.h"

#include <cstddef>

struct GmQuat;

// A 3x3 matrix held as its three columns; Element(row, column) is component
// `row` of column `column`. The default is the zero matrix.
struct GmMat3 {
    GmVec3 basisX;
    GmVec3 basisY;
    GmVec3 basisZ;

    const GmVec3& Basis(GmAxis column) const;
    GmVec3& Basis(GmAxis column);
    float Element(GmAxis row, GmAxis column) const { return Basis(column).Component(row); }
    float& Element(GmAxis row, GmAxis column);

    GmVec3 Row(GmAxis axis) const { return {basisX.Component(axis), basisY.Component(axis), basisZ.Component(axis)}; }
    void SetRow(GmAxis axis, const GmVec3& v);

    void Set(const GmMat3& m) { *this = m; }
    // The rotation of a unit quaternion; no normalisation.
    void Set(const GmQuat& q);
    void SetIdentity();
    void SetDiagonal(float x, float y, float z);
    // Quarter turns about Y, exact.
    void SetRotateQuarterY(u32 quarterTurns);

    void SetTranspose(const GmMat3& m);
    // Element-wise absolute values: the rotation that carries box extents.
    GmMat3 Absolute() const;
    // a applied first, then b (b x a as matrices).
    void SetMult(const GmMat3& a, const GmMat3& b);
    void Mult(const GmMat3& b);
    void Mult(float scale);
    // Each column v becomes (b.basisX . v, b.basisY . v, b.basisZ . v).
    void MultTranspose(const GmMat3& b);
    // left x this.
    void LeftMult(const GmMat3& left);

    // Turns rows X and Z (Y) or rows X and Y (Z) by the angle in radians.
    void RotateY(float angle);
    void RotateZ(float angle);

    // Columns: normalised up x directionOfView, normalised up, and their cross
    // product. A vector too short to normalise is kept as it is.
    void SetUpVandDOV(const GmVec3& up, const GmVec3& directionOfView);
    // Element-wise from * (1 - blend) + to * blend.
    void SetBlend(const GmMat3& from, const GmMat3& to, float blend);
    // Re-orthogonalises the rows from row X and row Y; row Y is rebuilt as a
    // cross product and not normalised again.
    void OrthoNormalize();
};

static_assert(sizeof(GmMat3) == 36);
static_assert(offsetof(GmMat3, basisX) == 0 && offsetof(GmMat3, basisY) == 12 && offsetof(GmMat3, basisZ) == 24);
