#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/math/GmAxis.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmScalar.h"
#include "engine/core/math/GmVec3.h"

#include <cstddef>

// An axis-aligned box as centre and half extents. A box whose x half extent
// is negative holds nothing (the null box).
struct GmBoxAligned {
    GmVec3 center;
    GmVec3 halfExtents;

    VANTOREL_HOST_DEVICE static GmBoxAligned FromCenterHalfExtents(const GmVec3& c, const GmVec3& h) { return {c, h}; }
    VANTOREL_HOST_DEVICE const GmVec3& Center() const { return center; }
    VANTOREL_HOST_DEVICE const GmVec3& HalfExtents() const { return halfExtents; }

    VANTOREL_HOST_DEVICE void SetMinMax(const GmVec3& minimum, const GmVec3& maximum)
    {
        const GmVec3 lo = minimum;
        const GmVec3 hi = maximum;
        center = GmMath::Scale(GmMath::Add(lo, hi), 0.5f);
        halfExtents = GmMath::Scale(GmMath::Subtract(hi, lo), 0.5f);
    }

    // The axis-aligned box around the transformed box: the centre as a point,
    // the half extents through the absolute rotation.
    VANTOREL_HOT_INLINE VANTOREL_HOST_DEVICE void SetMult(const GmBoxAligned& box, const GmIso4& t)
    {
        const GmBoxAligned source = box;
        const GmIso4 transform = t;
        center = GmMath::TransformPoint(transform, source.center);
        halfExtents = GmMath::TransformDirection(transform.rotation.Absolute(), source.halfExtents);
    }
    VANTOREL_HOST_DEVICE void Mult(const GmIso4& t) { SetMult(*this, t); }

    // 1 when the boxes meet on z, y and x (tested in that order); touching
    // boxes meet and a NaN on an axis counts as meeting.
    VANTOREL_HOST_DEVICE int TestInter(const GmBoxAligned& other) const
    {
        if (other.halfExtents.z + halfExtents.z < GmMath::Abs(other.center.z - center.z)) {
            return 0;
        }
        if (other.halfExtents.y + halfExtents.y < GmMath::Abs(other.center.y - center.y)) {
            return 0;
        }
        if (other.halfExtents.x + halfExtents.x < GmMath::Abs(other.center.x - center.x)) {
            return 0;
        }
        return 1;
    }

    // Grows this box to hold other. A box whose x half extent is not >= 0
    // (NaN included) is replaced by other; such an other changes nothing.
    VANTOREL_HOST_DEVICE void Union(const GmBoxAligned& other)
    {
        if (!(halfExtents.x >= 0.0f)) {
            *this = other;
            return;
        }
        if (!(other.halfExtents.x >= 0.0f)) {
            return;
        }
        const GmBoxAligned copy = other;
        HullWith(copy);
    }
    // The hull of two boxes that both hold something: per axis the smaller
    // minimum and the larger maximum corner, each taken only when strictly
    // beyond, so a NaN corner of other never wins.
    VANTOREL_HOST_DEVICE inline void HullWith(const GmBoxAligned& other);

    // The plug-tree flavour of the null box: centre 0, half extents -1. Its
    // validity only looks at x and lets a NaN x through.
    VANTOREL_HOST_DEVICE void SetInvalidForPlugTree()
    {
        center = {0.0f, 0.0f, 0.0f};
        halfExtents = {-1.0f, -1.0f, -1.0f};
    }
    VANTOREL_HOST_DEVICE int IsValidForPlugTreeRefresh() const { return halfExtents.x < 0.0f ? 0 : 1; }
    // As Union, but only an x half extent below 0 counts as no box.
    VANTOREL_HOST_DEVICE void AddValidPlugTreeBox(const GmBoxAligned& other)
    {
        if (halfExtents.x < 0.0f) {
            *this = other;
            return;
        }
        if (other.halfExtents.x < 0.0f) {
            return;
        }
        const GmBoxAligned copy = other;
        HullWith(copy);
    }

    // X, then Y or Z only when strictly longer.
    VANTOREL_HOST_DEVICE GmAxis LongestAxis() const
    {
        GmAxis axis = GmAxis::X;
        float longest = halfExtents.x;
        if (halfExtents.y > longest) {
            axis = GmAxis::Y;
            longest = halfExtents.y;
        }
        if (halfExtents.z > longest) {
            axis = GmAxis::Z;
        }
        return axis;
    }

    // max when v > max, else min when v < min, else v (NaN passes through).
    VANTOREL_HOST_DEVICE static float ClampScalarForGmSurf(float v, float minimum, float maximum)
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
    VANTOREL_HOST_DEVICE static int SatAxisOverlapsForGmSurf(float distance, float radius)
    {
        return radius < GmMath::Abs(distance) ? 0 : 1;
    }

    // Separating-axis test of this box against other placed into this box's
    // frame by otherToSelf; absOtherToSelf holds the absolute values of its
    // rotation, which callers usually have at hand.
    VANTOREL_HOST_DEVICE inline int OverlapsOrientedRelativeTo(const GmBoxAligned& other, const GmIso4& otherToSelf,
                                                               const GmMat3& absOtherToSelf) const;
};

static_assert(sizeof(GmBoxAligned) == 24);
static_assert(offsetof(GmBoxAligned, center) == 0 && offsetof(GmBoxAligned, halfExtents) == 12);

// Both boxes hold something: per axis the smaller minimum and the larger
// maximum corner, each replaced only when strictly beyond (so a NaN corner of
// other never wins), then back to centre and half extents.
VANTOREL_HOST_DEVICE inline void GmBoxAligned::HullWith(const GmBoxAligned& other)
{
    GmVec3 minimum = GmMath::Subtract(center, halfExtents);
    GmVec3 maximum = GmMath::Add(center, halfExtents);
    const GmVec3 otherMinimum = GmMath::Subtract(other.center, other.halfExtents);
    const GmVec3 otherMaximum = GmMath::Add(other.center, other.halfExtents);
    if (otherMinimum.x < minimum.x) {
        minimum.x = otherMinimum.x;
    }
    if (otherMinimum.y < minimum.y) {
        minimum.y = otherMinimum.y;
    }
    if (otherMinimum.z < minimum.z) {
        minimum.z = otherMinimum.z;
    }
    if (otherMaximum.x > maximum.x) {
        maximum.x = otherMaximum.x;
    }
    if (otherMaximum.y > maximum.y) {
        maximum.y = otherMaximum.y;
    }
    if (otherMaximum.z > maximum.z) {
        maximum.z = otherMaximum.z;
    }
    SetMinMax(minimum, maximum);
}

namespace gm_box_aligned_detail {

// The axes in the cycle X, Y, Z: `steps` places on from axis.
VANTOREL_HOST_DEVICE inline GmAxis AxisAfter(GmAxis axis, u32 steps)
{
    return static_cast<GmAxis>((static_cast<u32>(axis) + steps) % 3u);
}

}  // namespace gm_box_aligned_detail

VANTOREL_HOST_DEVICE inline int GmBoxAligned::OverlapsOrientedRelativeTo(const GmBoxAligned& other,
                                                                         const GmIso4& otherToSelf,
                                                                         const GmMat3& absOtherToSelf) const
{
    using gm_box_aligned_detail::AxisAfter;
    const GmMat3& r = otherToSelf.rotation;
    const GmMat3& q = absOtherToSelf;
    const GmVec3& hA = halfExtents;
    const GmVec3& hB = other.halfExtents;
    const GmVec3 d = GmMath::Subtract(otherToSelf.TransformPointForGmSurf(other.center), center);

    for (u32 i = 0; i < 3u; ++i) {
        const GmAxis k = static_cast<GmAxis>(i);
        const float radius = ((hA.Component(k) + q.Element(k, GmAxis::X) * hB.x) + q.Element(k, GmAxis::Y) * hB.y)
                             + q.Element(k, GmAxis::Z) * hB.z;
        if (!SatAxisOverlapsForGmSurf(d.Component(k), radius)) {
            return 0;
        }
    }

    for (u32 i = 0; i < 3u; ++i) {
        const GmAxis k = static_cast<GmAxis>(i);
        const float distance = (r.Element(GmAxis::X, k) * d.x + r.Element(GmAxis::Y, k) * d.y)
                               + r.Element(GmAxis::Z, k) * d.z;
        const float radius = ((hB.Component(k) + q.Element(GmAxis::X, k) * hA.x) + q.Element(GmAxis::Y, k) * hA.y)
                             + q.Element(GmAxis::Z, k) * hA.z;
        if (!SatAxisOverlapsForGmSurf(distance, radius)) {
            return 0;
        }
    }

    // Cycles (axis, next, other): (X, Y, Z), (Y, Z, X), (Z, X, Y).
    for (u32 i = 0; i < 3u; ++i) {
        const GmAxis a = static_cast<GmAxis>(i);
        const GmAxis aNext = AxisAfter(a, 1u);
        const GmAxis aOther = AxisAfter(a, 2u);
        for (u32 j = 0; j < 3u; ++j) {
            const GmAxis b = static_cast<GmAxis>(j);
            const GmAxis bNext = AxisAfter(b, 1u);
            const GmAxis bOther = AxisAfter(b, 2u);
            const float distance = d.Component(aOther) * r.Element(aNext, b) - d.Component(aNext) * r.Element(aOther, b);
            const float radius = ((hA.Component(aNext) * q.Element(aOther, b) + hA.Component(aOther) * q.Element(aNext, b))
                                  + hB.Component(bNext) * q.Element(a, bOther))
                                 + hB.Component(bOther) * q.Element(a, bNext);
            if (!SatAxisOverlapsForGmSurf(distance, radius)) {
                return 0;
            }
        }
    }
    return 1;
}
