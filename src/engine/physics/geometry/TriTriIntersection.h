#pragma once

#include "engine/core/math/GmAxis.h"
#include "engine/core/math/GmVec3.h"

// The division-free triangle-triangle test of mesh against mesh.

// One triangle's stretch of the line where the two planes meet, kept as
// fractions: the ends are base + delta0/scale0 and base + delta1/scale1.
struct TriTriInterval {
    float base = 0.0f;
    float delta0 = 0.0f;
    float delta1 = 0.0f;
    float scale0 = 0.0f;
    float scale1 = 0.0f;
    // All three signed distances are zero: the triangles share a plane.
    int coplanar = 0;

    // p: the vertices' coordinates on the line's dominant axis; d: their
    // signed distances to the other triangle's plane.
    static TriTriInterval BuildNoDiv(float p0, float p1, float p2, float d0, float d1, float d2);
    // Compared after multiplying out the denominators; touching overlaps.
    int OverlapsScaled(const TriTriInterval& other) const;
};

// The two axes coplanar triangles are projected on: the normal's dominant
// axis is dropped.
struct CoplanarTriTriProjection {
    GmAxis axisU;
    GmAxis axisV;

    static CoplanarTriTriProjection FromNormal(const GmVec3& n);
    float ProjectU(const GmVec3& v) const { return v.Component(axisU); }
    float ProjectV(const GmVec3& v) const { return v.Component(axisV); }

    // Edges that touch intersect; parallel edges never do.
    bool EdgeEdgeIntersectsInclusive(const GmVec3& s, const GmVec3& e, const GmVec3& s2, const GmVec3& e2) const;
    float EdgeSignedArea(const GmVec3& s, const GmVec3& e, const GmVec3& p) const;
    // A point on an edge is not inside.
    bool PointStrictlyInsideTri(const GmVec3& p, const GmVec3& t0, const GmVec3& t1, const GmVec3& t2) const;
};

// 1 when two triangles lying in one plane with normal n overlap: an edge
// pair crosses, or a first vertex lies strictly inside the other triangle.
int GmCoplanarTriTri(const GmVec3& n, const GmVec3& a0, const GmVec3& a1, const GmVec3& a2, const GmVec3& b0,
                     const GmVec3& b1, const GmVec3& b2);
