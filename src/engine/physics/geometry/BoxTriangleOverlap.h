#pragma once

#include "engine/core/math/GmVec3.h"

// Separating-axis tests of the box {0, halfExtents} against a triangle given
// in the box's centred frame: the three box axes, the triangle's plane and
// the nine edge-axis cross products, in that order.
bool OverlapsTriangleInLocalSpaceForGmSurf(const GmVec3& halfExtents, const GmVec3& l0, const GmVec3& l1,
                                           const GmVec3& l2);
// Whether the plane n . p + d = 0 through l0 cuts the box.
bool TrianglePlaneOverlapsForGmSurf(const GmVec3& halfExtents, const GmVec3& l0, const GmVec3& n);
// Whether the projections of box and triangle on the axis w overlap.
bool TriangleAxisOverlapsForGmSurf(const GmVec3& halfExtents, const GmVec3& l0, const GmVec3& l1, const GmVec3& l2,
                                   const GmVec3& w);
