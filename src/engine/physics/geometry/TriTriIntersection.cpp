/*
 * Decides whether two triangles overlap, using products and sign checks in place of division. For
 * crossing planes, BuildNoDiv turns a triangle's coordinates and signed distances into an interval
 * on the common line, and OverlapsScaled compares two of them. For a shared plane,
 * GmCoplanarTriTri projects along one axis and tests edges, then containment. A coplanar interval
 * has zero scales and no usable ends, so its flag must be read before OverlapsScaled.
 */
#include "engine/physics/geometry/TriTriIntersection.h"

#include <cmath>
#include <utility>

namespace tri_tri_intersection_detail {

// The interval seen from the vertex that lies alone on its side of the plane
// (or on it): its coordinate and the two fractions towards the others.
TriTriInterval FromBase(float pBase, float pFirst, float pSecond, float dBase, float dFirst, float dSecond)
{
    TriTriInterval interval;
    interval.base = pBase;
    // With pBase 0, pFirst 4, dBase 1 and dFirst -3, delta0 and scale0 are both 4, so this end
    // lies at 0 + 4/4 = 1. A zero dBase zeroes both deltas and shrinks the interval to the base
    // vertex.
    interval.delta0 = dBase * (pFirst - pBase);
    interval.delta1 = dBase * (pSecond - pBase);
    interval.scale0 = dBase - dFirst;
    interval.scale1 = dBase - dSecond;
    return interval;
}

}  // namespace tri_tri_intersection_detail

TriTriInterval TriTriInterval::BuildNoDiv(float p0, float p1, float p2, float d0, float d1, float d2)
{
    using tri_tri_intersection_detail::FromBase;
    if (0.0f < d0 * d1) {
        return FromBase(p2, p0, p1, d2, d0, d1);
    }
    if (0.0f < d0 * d2) {
        return FromBase(p1, p0, p2, d1, d0, d2);
    }
    // Neither other vertex is on vertex 0's side by now, so it is the base when off the plane, or
    // when on it with the other two together on one side.
    if (0.0f < d1 * d2 || d0 != 0.0f) {
        return FromBase(p0, p1, p2, d0, d1, d2);
    }
    if (d1 != 0.0f) {
        return FromBase(p1, p0, p2, d1, d0, d2);
    }
    if (d2 != 0.0f) {
        return FromBase(p2, p0, p1, d2, d0, d1);
    }
    TriTriInterval coplanar;
    coplanar.coplanar = 1;
    return coplanar;
}

int TriTriInterval::OverlapsScaled(const TriTriInterval& other) const
{
    // Scaling every end by the same s removes the fractions: s * (base + delta0 / scale0) becomes
    // s * base + sB * delta0 * scale1. The ends can come out in either order, hence the swaps.
    const float sA = scale0 * scale1;
    const float sB = other.scale0 * other.scale1;
    const float s = sA * sB;
    float a0 = s * base + (sB * delta0) * scale1;
    float a1 = s * base + (sB * delta1) * scale0;
    float b0 = s * other.base + (sA * other.delta0) * other.scale1;
    float b1 = s * other.base + (sA * other.delta1) * other.scale0;
    if (a1 < a0) {
        std::swap(a0, a1);
    }
    if (b1 < b0) {
        std::swap(b0, b1);
    }
    return !(a1 < b0) && !(b1 < a0) ? 1 : 0;
}

CoplanarTriTriProjection CoplanarTriTriProjection::FromNormal(const GmVec3& n)
{
    const float ax = std::fabs(n.x);
    const float ay = std::fabs(n.y);
    const float az = std::fabs(n.z);
    if (!(ay < ax)) {
        if (!(ay < az)) {
            return {GmAxis::X, GmAxis::Z};
        }
        return {GmAxis::X, GmAxis::Y};
    }
    if (az < ax) {
        return {GmAxis::Y, GmAxis::Z};
    }
    return {GmAxis::X, GmAxis::Y};
}

bool CoplanarTriTriProjection::EdgeEdgeIntersectsInclusive(const GmVec3& s, const GmVec3& e, const GmVec3& s2,
                                                           const GmVec3& e2) const
{
    const float ax = ProjectU(e) - ProjectU(s);
    const float ay = ProjectV(e) - ProjectV(s);
    const float bx = ProjectU(s2) - ProjectU(e2);
    const float by = ProjectV(s2) - ProjectV(e2);
    const float cx = ProjectU(s) - ProjectU(s2);
    const float cy = ProjectV(s) - ProjectV(s2);
    // The edges meet at fractions f/det and g/det, each required to be within 0 to 1. Edge
    // (0,0)-(2,0) against (1,-1)-(1,1) gives det 4, f 2 and g 2: both midpoints. A negative det
    // reverses the comparisons.
    const float det = ay * bx - ax * by;
    const float f = by * cx - bx * cy;
    if (det > 0.0f) {
        if (f >= 0.0f && f <= det) {
            const float g = ax * cy - ay * cx;
            return g >= 0.0f && g <= det;
        }
        return false;
    }
    if (det < 0.0f) {
        if (f <= 0.0f && det <= f) {
            const float g = ax * cy - ay * cx;
            return g <= 0.0f && det <= g;
        }
        return false;
    }
    return false;
}

float CoplanarTriTriProjection::EdgeSignedArea(const GmVec3& s, const GmVec3& e, const GmVec3& p) const
{
    return (ProjectV(e) - ProjectV(s)) * (ProjectU(p) - ProjectU(s))
           - (ProjectU(e) - ProjectU(s)) * (ProjectV(p) - ProjectV(s));
}

bool CoplanarTriTriProjection::PointStrictlyInsideTri(const GmVec3& p, const GmVec3& t0, const GmVec3& t1,
                                                      const GmVec3& t2) const
{
    const float a0 = EdgeSignedArea(t0, t1, p);
    const float a1 = EdgeSignedArea(t1, t2, p);
    const float a2 = EdgeSignedArea(t2, t0, p);
    // Equal signs mean inside for either winding; a zero area fails the test.
    return a0 * a1 > 0.0f && a0 * a2 > 0.0f;
}

int GmCoplanarTriTri(const GmVec3& n, const GmVec3& a0, const GmVec3& a1, const GmVec3& a2, const GmVec3& b0,
                     const GmVec3& b1, const GmVec3& b2)
{
    const CoplanarTriTriProjection projection = CoplanarTriTriProjection::FromNormal(n);
    const GmVec3* a[3] = {&a0, &a1, &a2};
    const GmVec3* b[3] = {&b0, &b1, &b2};
    for (u32 i = 0; i < 3; ++i) {
        for (u32 j = 0; j < 3; ++j) {
            if (projection.EdgeEdgeIntersectsInclusive(*a[i], *a[(i + 1) % 3], *b[j], *b[(j + 1) % 3])) {
                return 1;
            }
        }
    }
    // With no edges meeting, one triangle can only contain the other whole, so one vertex of each
    // is enough.
    if (projection.PointStrictlyInsideTri(a0, b0, b1, b2) || projection.PointStrictlyInsideTri(b0, a0, a1, a2)) {
        return 1;
    }
    return 0;
}
