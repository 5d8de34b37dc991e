#pragma once

#include <cstddef>

struct GmIso4;

// Four binary32 components; as a plane equation (x, y, z) is the normal and
// w the offset.
struct GmVec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    // The thresholds are ignored: the game compares against fixed constants.
    int PlaneEqIsNearlyEqual(const GmVec4& other, float normalThreshold, float distanceThreshold) const;
    void PlaneEqMult(const GmIso4& t);
};

static_assert(sizeof(GmVec4) == 16);
static_assert(offsetof(GmVec4, x) == 0 && offsetof(GmVec4, y) == 4 && offsetof(GmVec4, z) == 8
              && offsetof(GmVec4, w) == 12);
