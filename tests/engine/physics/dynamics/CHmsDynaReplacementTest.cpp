/*
 * Checks how queued collision replacements are merged into one displacement and how the
 * post-collision step applies it to the position. The merge removes the part of the running sum
 * that a new replacement already covers, then shortens the total by 0.01. Reading the merge or
 * applying it does not need a cleared queue.
 */
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/physics/dynamics/CHmsDyna.h"

#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <vector>

namespace c_hms_dyna_replacement_test {

using gm_test::ExpectSameBits;

// sum shortened by 0.01 along itself, as the merge ends.
GmVec3 Shortened(const GmVec3& sum)
{
    // The input must not be zero, because the length is divided by. Cases that cancel out
    // therefore expect a plain zero vector.
    const float inverseLength = 1.0f / CIsqrt(sum.z * sum.z + (sum.y * sum.y + sum.x * sum.x));
    return {sum.x - (inverseLength * sum.x) * 0.01f, sum.y - (inverseLength * sum.y) * 0.01f,
            sum.z - (inverseLength * sum.z) * 0.01f};
}

GmVec3 Merged(const std::vector<GmVec3>& replacements)
{
    CHmsDyna dyna;
    for (const GmVec3& replacement : replacements) {
        dyna.AddReplacement(replacement);
    }
    // Starts with non-zero values to show that the result is overwritten even when nothing is
    // queued.
    GmVec3 out{9.0f, 9.0f, 9.0f};
    dyna.ComputeSynthetizedReplacement(out);
    return out;
}

TEST(CHmsDynaReplacement, MergeCases)
{
    struct Case {
        const char* name;
        std::vector<GmVec3> replacements;
        GmVec3 expected;
    };
    const GmVec3 r{0.25f, 0.5f, 0.0f};
    // In the partial case the new vector projects 0.5 onto the sum (1, 0, 0). Half of the sum
    // remains, and (0.5, 0, 0) + (0.5, 2, 0) gives (1, 2, 0) before shortening.
    const Case cases[] = {
        {"none", {}, {}},
        {"one at exactly 0.01 is dropped", {{0.01f, 0.0f, 0.0f}}, {}},
        {"one", {r}, Shortened(r)},
        {"equal ones do not add up", {r, r}, Shortened(r)},
        {"opposite ones cancel", {r, {-0.25f, -0.5f, 0.0f}}, {}},
        {"orthogonal ones add", {{0.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.5f}}, Shortened({0.5f, 0.0f, 0.5f})},
        // The projection 1 is clamped to |sum|^2 = 1: the first is covered.
        {"a longer one covers the shorter", {{1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}}, Shortened({1.0f, 1.0f, 0.0f})},
        // Projection 0.5 of |sum|^2 = 1: half of the first remains.
        {"partial overlap", {{1.0f, 0.0f, 0.0f}, {0.5f, 2.0f, 0.0f}}, Shortened({1.0f, 2.0f, 0.0f})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameBits(Merged(c.replacements), c.expected);
    }
}

// An empty queue leaves the position at zero. One replacement of length 1 moves it by 1 - 0.01 =
// 0.99 and stays queued afterwards.
TEST(CHmsDynaReplacement, PostCollisionAppliesTheMergeAndKeepsTheQueue)
{
    CHmsDyna dyna;
    dyna.Parameters().mass = 1.0f;
    dyna.DoPostCollisionDynamic();
    ExpectSameBits(dyna.CurrentState().position, {});

    dyna.AddReplacement({0.0f, 1.0f, 0.0f});
    EXPECT_TRUE(dyna.IsDynamicActive());
    dyna.DoPostCollisionDynamic();
    ExpectSameBits(dyna.CurrentState().position, {0.0f, 0.99f, 0.0f});
    EXPECT_EQ(dyna.PendingCollisionReplacements().size(), 1u);
}

}  // namespace c_hms_dyna_replacement_test
