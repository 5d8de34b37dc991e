#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/math/GmScalar.h"
#include "engine/core/math/GmVec3.h"

// Separating-axis tests of the box {0, halfExtents} against a triangle given
// in the box's centred frame, for the CPU and the GPU kernels alike.

// Whether the plane n . p + d = 0 through l0 cuts the box.
VANTOREL_HOST_DEVICE inline bool TrianglePlaneOverlapsForGmSurf(const GmVec3& halfExtents, const GmVec3& l0,
                                                                const GmVec3& n)
{
    const float d = -n.Dot(l0);
    const auto corners = [](float normal, float h, float& a, float& b) {
        if (!(0.0f < normal)) {
            a = -h;
            b = h;
        } else {
            a = h;
            b = -h;
        }
    };
    GmVec3 a;
    GmVec3 b;
    corners(n.x, halfExtents.x, a.x, b.x);
    corners(n.y, halfExtents.y, a.y, b.y);
    corners(n.z, halfExtents.z, a.z, b.z);
    return !(0.0f < b.Dot(n) + d) && 0.0f <= a.Dot(n) + d;
}

// Whether the projections of box and triangle on the axis w overlap.
VANTOREL_HOST_DEVICE inline bool TriangleAxisOverlapsForGmSurf(const GmVec3& halfExtents, const GmVec3& l0,
                                                               const GmVec3& l1, const GmVec3& l2, const GmVec3& w)
{
    const float p0 = l0.Dot(w);
    const float p1 = l1.Dot(w);
    const float p2 = l2.Dot(w);
    const float lo = GmVec3::MinComponentForGmSurf(p0, p1, p2);
    const float hi = GmVec3::MaxComponentForGmSurf(p0, p1, p2);
    const float radius = (halfExtents.x * GmMath::Abs(w.x) + halfExtents.y * GmMath::Abs(w.y))
                         + halfExtents.z * GmMath::Abs(w.z);
    return !(radius < lo) && !(hi < -radius);
}

// The three box axes, the triangle's plane and the nine edge-axis cross
// products, in that order.
VANTOREL_HOST_DEVICE inline bool OverlapsTriangleInLocalSpaceForGmSurf(const GmVec3& halfExtents, const GmVec3& l0,
                                                                       const GmVec3& l1, const GmVec3& l2)
{
    for (u32 i = 0; i < 3u; ++i) {
        const GmAxis axis = static_cast<GmAxis>(i);
        const float lo = GmVec3::MinComponentForGmSurf(l0.Component(axis), l1.Component(axis), l2.Component(axis));
        const float hi = GmVec3::MaxComponentForGmSurf(l0.Component(axis), l1.Component(axis), l2.Component(axis));
        const float h = halfExtents.Component(axis);
        if (h < lo || hi < -h) {
            return false;
        }
    }
    const GmVec3 edges[3] = {l1.SubtractForCollision(l0), l2.SubtractForCollision(l1), l0.SubtractForCollision(l2)};
    if (!TrianglePlaneOverlapsForGmSurf(halfExtents, l0, edges[0].Cross(edges[1]))) {
        return false;
    }
    const GmVec3 boxAxes[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    for (const GmVec3& edge : edges) {
        for (const GmVec3& axis : boxAxes) {
            if (!TriangleAxisOverlapsForGmSurf(halfExtents, l0, l1, l2, edge.Cross(axis))) {
                return false;
            }
        }
    }
    return true;
}
