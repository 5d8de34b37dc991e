/*
 * Pins the memory layout of the math records, so that raw bytes can be copied straight into them.
 * The static assertions stop the build if a type loses its plain form, and the tests copy numbered
 * floats in and look at which member receives each one.
 */
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmInt3.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmNat2.h"
#include "engine/core/math/GmNat3.h"
#include "engine/core/math/GmQuat.h"
#include "engine/core/math/GmSpring.h"
#include "engine/core/math/GmVec2.h"
#include "engine/core/math/GmVec3.h"
#include "engine/core/math/GmVec4.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <type_traits>

namespace gm_layout_test {

// The GPU records copy these byte for byte.
template <typename T>
constexpr bool IsPlainRecord = std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T>;

static_assert(IsPlainRecord<GmVec2> && IsPlainRecord<GmVec3> && IsPlainRecord<GmVec4>);
static_assert(IsPlainRecord<GmNat2> && IsPlainRecord<GmNat3> && IsPlainRecord<GmInt3>);
static_assert(IsPlainRecord<GmMat3> && IsPlainRecord<GmIso4> && IsPlainRecord<GmQuat>);
static_assert(IsPlainRecord<GmBoxAligned> && IsPlainRecord<GmSpring<float>>);
// Fixes the axis values at 0, 1 and 2, so reordering the enumerators fails the build.
static_assert(static_cast<u32>(GmAxis::X) == 0 && static_cast<u32>(GmAxis::Y) == 1 && static_cast<u32>(GmAxis::Z) == 2);

TEST(GmLayout, IsoReadsTwelveFloatsInFileOrder)
{
    std::array<float, 12> raw{};
    // Each float holds its position plus one, so a member's value tells its offset: basisY.x reads
    // 4 and therefore sits at index 3.
    for (std::size_t i = 0; i < raw.size(); ++i) {
        raw[i] = static_cast<float>(i + 1);
    }
    GmIso4 t;
    // The length is the size of the transform, so it must not exceed the 48 bytes of raw.
    std::memcpy(static_cast<void*>(&t), raw.data(), sizeof(t));
    EXPECT_EQ(t.rotation.basisX.x, 1.0f);
    EXPECT_EQ(t.rotation.basisY.x, 4.0f);
    EXPECT_EQ(t.rotation.basisZ.z, 9.0f);
    EXPECT_EQ(t.translation.x, 10.0f);
    EXPECT_EQ(t.translation.z, 12.0f);
}

TEST(GmLayout, QuaternionIsWFirst)
{
    // The scalar part comes first in memory; a record ordered x, y, z, w would read w as 4.
    const std::array<float, 4> raw{1.0f, 2.0f, 3.0f, 4.0f};
    GmQuat q;
    std::memcpy(static_cast<void*>(&q), raw.data(), sizeof(q));
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_EQ(q.z, 4.0f);
}

}  // namespace gm_layout_test
