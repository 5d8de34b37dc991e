#pragma once

#include "engine/core/math/GmVec3.h"

// Grows a min/max pair by one point. The comparisons are ordered so that a
// NaN coordinate never replaces a bound, which the boxes of streams and
// visuals rely on to match bit for bit.
inline void ExtendPointBounds(GmVec3& minimum, GmVec3& maximum, const GmVec3& p)
{
    minimum.x = p.x < minimum.x ? p.x : minimum.x;
    minimum.y = p.y < minimum.y ? p.y : minimum.y;
    minimum.z = p.z < minimum.z ? p.z : minimum.z;
    maximum.x = maximum.x < p.x ? p.x : maximum.x;
    maximum.y = maximum.y < p.y ? p.y : maximum.y;
    maximum.z = maximum.z < p.z ? p.z : maximum.z;
}
