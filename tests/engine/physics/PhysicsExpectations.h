/*
 * Shared comparison helpers for physics tests. Boxes and contacts are compared by float encoding,
 * for results that must match exactly; ExpectNear takes a tolerance instead.
 */
#pragma once

#include "support/math/GmBits.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/physics/collision/GmCollision.h"

#include <gtest/gtest.h>

#include <cmath>

namespace physics_test {

using gm_test::Bits;
using gm_test::ExpectSameBits;

// Joins the overloads brought in from gm_test, so callers use one name for boxes and vectors
// alike.
inline void ExpectSameBits(const GmBoxAligned& actual, const GmBoxAligned& expected)
{
    gm_test::ExpectSameBits(actual.center, expected.center);
    gm_test::ExpectSameBits(actual.halfExtents, expected.halfExtents);
}

// Every field, vectors by encoding.
inline void ExpectSameContact(const GmCollision& actual, const GmCollision& expected)
{
    // Adds the word to any failure reported until the function returns.
    SCOPED_TRACE("contact");
    gm_test::ExpectSameBits(actual.separation, expected.separation);
    gm_test::ExpectSameBits(actual.impulseNormal, expected.impulseNormal);
    gm_test::ExpectSameBits(actual.contactPoint, expected.contactPoint);
    gm_test::ExpectSameBits(actual.extraNegated, expected.extraNegated);
    EXPECT_EQ(actual.localMaterialA.Index(), expected.localMaterialA.Index());
    EXPECT_EQ(actual.localMaterialB.Index(), expected.localMaterialB.Index());
    EXPECT_EQ(actual.materialA, expected.materialA);
    EXPECT_EQ(actual.materialB, expected.materialB);
    EXPECT_EQ(actual.sphereMergePrimary, expected.sphereMergePrimary);
}

// By value, for results two routines reach by different arithmetic.
inline void ExpectNear(const GmVec3& actual, const GmVec3& expected, float tolerance)
{
    // A NaN component fails, because its difference is never within the tolerance.
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Squares in double, where the square of even the largest float does not overflow.
inline float Length(const GmVec3& v)
{
    const double x = static_cast<double>(v.x);
    const double y = static_cast<double>(v.y);
    const double z = static_cast<double>(v.z);
    return static_cast<float>(std::sqrt(x * x + y * y + z * z));
}

// The vector must not have zero length, as 0 / 0 gives NaN. For example (3, 0, 4) has length 5 and
// becomes (0.6, 0, 0.8).
inline GmVec3 Unit(const GmVec3& v)
{
    const float length = Length(v);
    return {v.x / length, v.y / length, v.z / length};
}

}  // namespace physics_test
