/*
 * Works on axis-aligned boxes held as a centre and half extents, where a negative x half extent
 * marks an empty box. Merging skips empty boxes, then goes through minimum and maximum corners and
 * back. Overlap is tested either directly, for two boxes in the same frame, or by searching for a
 * separating axis when the other box has its own orientation.
 */
#include "engine/core/math/GmBoxAligned.h"

#include "engine/core/math/GmMath.h"

#include <cmath>

// Both boxes hold something: per axis the smaller minimum and the larger
// maximum corner, each replaced only when strictly beyond (so a NaN corner of
// other never wins), then back to centre and half extents.
void GmBoxAligned::HullWith(const GmBoxAligned& other)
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

void GmBoxAligned::SetMinMax(const GmVec3& minimum, const GmVec3& maximum)
{
    // Copies, so that the corners may refer to this box's own center or halfExtents, which are
    // overwritten below.
    const GmVec3 lo = minimum;
    const GmVec3 hi = maximum;
    // Corners 2 and 6 on an axis give centre 4 and half extent 2.
    center = GmMath::Scale(GmMath::Add(lo, hi), 0.5f);
    halfExtents = GmMath::Scale(GmMath::Subtract(hi, lo), 0.5f);
}

void GmBoxAligned::SetMult(const GmBoxAligned& box, const GmIso4& t)
{
    // Mult passes this very box as the source, so both inputs are copied before the first write.
    const GmBoxAligned source = box;
    const GmIso4 transform = t;
    center = GmMath::TransformPoint(transform, source.center);
    // Absolute rotation entries make the contributions add up rather than cancel, so the result
    // encloses the turned box. A square with half extents 1 turned by 45 degrees gets about 1.414.
    halfExtents = GmMath::TransformDirection(transform.rotation.Absolute(), source.halfExtents);
}

void GmBoxAligned::Mult(const GmIso4& t)
{
    SetMult(*this, t);
}

int GmBoxAligned::TestInter(const GmBoxAligned& other) const
{
    // The strict comparison makes boxes that just touch count as overlapping.
    if (other.halfExtents.z + halfExtents.z < std::fabs(other.center.z - center.z)) {
        return 0;
    }
    if (other.halfExtents.y + halfExtents.y < std::fabs(other.center.y - center.y)) {
        return 0;
    }
    if (other.halfExtents.x + halfExtents.x < std::fabs(other.center.x - center.x)) {
        return 0;
    }
    return 1;
}

void GmBoxAligned::Union(const GmBoxAligned& other)
{
    // Written as a negation so that a NaN extent also counts as empty; AddValidPlugTreeBox, with
    // its plain less-than, treats NaN as filled.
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

void GmBoxAligned::SetInvalidForPlugTree()
{
    center = {0.0f, 0.0f, 0.0f};
    halfExtents = {-1.0f, -1.0f, -1.0f};
}

void GmBoxAligned::AddValidPlugTreeBox(const GmBoxAligned& other)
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

GmAxis GmBoxAligned::LongestAxis() const
{
    GmAxis axis = GmAxis::X;
    float longest = halfExtents.x;
    // Strictly greater, so ties keep the earlier axis: half extents (2, 2, 1) give X.
    if (halfExtents.y > longest) {
        axis = GmAxis::Y;
        longest = halfExtents.y;
    }
    if (halfExtents.z > longest) {
        axis = GmAxis::Z;
    }
    return axis;
}

int GmBoxAligned::SatAxisOverlapsForGmSurf(float distance, float radius)
{
    return radius < std::fabs(distance) ? 0 : 1;
}

int GmBoxAligned::OverlapsOrientedRelativeTo(const GmBoxAligned& other, const GmIso4& otherToSelf,
                                             const GmMat3& absOtherToSelf) const
{
    static constexpr GmAxis axes[3] = {GmAxis::X, GmAxis::Y, GmAxis::Z};
    const GmMat3& r = otherToSelf.rotation;
    const GmMat3& q = absOtherToSelf;
    const GmVec3& hA = halfExtents;
    const GmVec3& hB = other.halfExtents;
    // The offset between the centres in this box's frame, used by all the axis tests below.
    const GmVec3 d = GmMath::Subtract(otherToSelf.TransformPointForGmSurf(other.center), center);

    // This box's own axes: the radius is its half extent plus the other box's extents projected
    // through row k.
    for (GmAxis k : axes) {
        const float radius = ((hA.Component(k) + q.Element(k, GmAxis::X) * hB.x) + q.Element(k, GmAxis::Y) * hB.y)
                             + q.Element(k, GmAxis::Z) * hB.z;
        if (!SatAxisOverlapsForGmSurf(d.Component(k), radius)) {
            return 0;
        }
    }

    // The other box's axes are the columns of r, so the offset has to be projected onto column k
    // first.
    for (GmAxis k : axes) {
        const float distance = (r.Element(GmAxis::X, k) * d.x + r.Element(GmAxis::Y, k) * d.y)
                               + r.Element(GmAxis::Z, k) * d.z;
        const float radius = ((hB.Component(k) + q.Element(GmAxis::X, k) * hA.x) + q.Element(GmAxis::Y, k) * hA.y)
                             + q.Element(GmAxis::Z, k) * hA.z;
        if (!SatAxisOverlapsForGmSurf(distance, radius)) {
            return 0;
        }
    }

    // Cycles (axis, next, other): (X, Y, Z), (Y, Z, X), (Z, X, Y).
    const auto next = [](GmAxis axis) { return axes[(static_cast<u32>(axis) + 1u) % 3u]; };
    const auto after = [](GmAxis axis) { return axes[(static_cast<u32>(axis) + 2u) % 3u]; };
    // The nine cross products of one axis from each box catch edge-to-edge separation that the
    // face axes miss.
    for (GmAxis a : axes) {
        const GmAxis aNext = next(a);
        const GmAxis aOther = after(a);
        for (GmAxis b : axes) {
            const GmAxis bNext = next(b);
            const GmAxis bOther = after(b);
            // This is d dotted with the cross product of axis a and column b. The axis is not
            // normalised: distance and radius scale alike, so the comparison still holds. Exactly
            // parallel axes give 0 on both sides, which never separates.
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
