#pragma once

#include "engine/core/math/GmAxis.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmVec3.h"

#include <cstddef>

// An axis-aligned box as centre and half extents. A box whose x half extent
// is negative holds nothing (the null box).
struct GmBoxAligned {
    GmVec3 center;
    GmVec3 halfExtents;

    static GmBoxAligned FromCenterHalfExtents(const GmVec3& c, const GmVec3& h) { return {c, h}; }
    const GmVec3& Center() const { return center; }
    const GmVec3& HalfExtents() const { return halfExtents; }

    void SetMinMax(const GmVec3& minimum, const GmVec3& maximum);

    // The axis-aligned box around the transformed box: the centre as a point,
    // the half extents through the absolute rotation.
    void SetMult(const GmBoxAligned& box, const GmIso4& t);
    void Mult(const GmIso4& t);

    // 1 when the boxes meet on z, y and x (tested in that order); touching
    // boxes meet and a NaN on an axis counts as meeting.
    int TestInter(const GmBoxAligned& other) const;

    // Grows this box to hold other. A box whose x half extent is not >= 0
    // (NaN included) is replaced by other; such an other changes nothing.
    void Union(const GmBoxAligned& other);
    // The hull of two boxes that both hold something: per axis the smaller
    // minimum and the larger maximum corner, each taken only when strictly
    // beyond, so a NaN corner of other never wins.
    void HullWith(const GmBoxAligned& other);

    // The plug-tree flavour of the null box: centre 0, half extents -1. Its
    // validity only looks at x and lets a NaN x through.
    void SetInvalidForPlugTree();
    int IsValidForPlugTreeRefresh() const { return halfExtents.x < 0.0f ? 0 : 1; }
    // As Union, but only an x half extent below 0 counts as no box.
    void AddValidPlugTreeBox(const GmBoxAligned& other);

    // X, then Y or Z only when strictly longer.
    GmAxis LongestAxis() const;

    // max when v > max, else min when v < min, else v (NaN passes through).
    static float ClampScalarForGmSurf(float v, float minimum, float maximum)
    {
        if (v > maximum) {
            return maximum;
        }
        if (v < minimum) {
            return minimum;
        }
        return v;
    }
    // 1 unless radius < |distance|.
    static int SatAxisOverlapsForGmSurf(float distance, float radius);

    // Separating-axis test of this box against other placed into this box's
    // frame by otherToSelf; absOtherToSelf holds the absolute values of its
    // rotation, which callers usually have at hand.
    int OverlapsOrientedRelativeTo(const GmBoxAligned& other, const GmIso4& otherToSelf,
                                   const GmMat3& absOtherToSelf) const;
};

static_assert(sizeof(GmBoxAligned) == 24);
static_assert(offsetof(GmBoxAligned, center) == 0 && offsetof(GmBoxAligned, halfExtents) == 12);
