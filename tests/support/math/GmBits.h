#pragma once

#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmVec3.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

// Comparisons by encoding: the geometry must match bit for bit, so +0 and -0
// differ and no tolerance is allowed.
namespace gm_test {

inline std::uint32_t Bits(float value)
{
    return std::bit_cast<std::uint32_t>(value);
}

inline float FromBits(std::uint32_t bits)
{
    return std::bit_cast<float>(bits);
}

// 2^-30: small enough to vanish when added to 1 first.
inline constexpr float kTiny = 0x1p-30f;

inline void ExpectSameBits(const GmVec3& actual, const GmVec3& expected)
{
    EXPECT_EQ(Bits(actual.x), Bits(expected.x)) << "x: " << actual.x << " vs " << expected.x;
    EXPECT_EQ(Bits(actual.y), Bits(expected.y)) << "y: " << actual.y << " vs " << expected.y;
    EXPECT_EQ(Bits(actual.z), Bits(expected.z)) << "z: " << actual.z << " vs " << expected.z;
}

inline void ExpectSameBits(const GmMat3& actual, const GmMat3& expected)
{
    ExpectSameBits(actual.basisX, expected.basisX);
    ExpectSameBits(actual.basisY, expected.basisY);
    ExpectSameBits(actual.basisZ, expected.basisZ);
}

inline void ExpectSameBits(const GmIso4& actual, const GmIso4& expected)
{
    ExpectSameBits(actual.rotation, expected.rotation);
    ExpectSameBits(actual.translation, expected.translation);
}

// A matrix whose every row is
// (1, -1, kTiny), so each component of M * (1, 1, 1) is kTiny only when the
// Z term is added last.
inline GmMat3 CancellingRows()
{
    return {{1.0f, 1.0f, 1.0f}, {-1.0f, -1.0f, -1.0f}, {kTiny, kTiny, kTiny}};
}

// The transpose of CancellingRows: every column is (1, -1, kTiny).
inline GmMat3 CancellingColumns()
{
    return {{1.0f, -1.0f, kTiny}, {1.0f, -1.0f, kTiny}, {1.0f, -1.0f, kTiny}};
}

// A deterministic spread of ordinary values for cross-checks.
inline float Spread(int i)
{
    return static_cast<float>((i * 7919) % 2003 - 1001) / 97.0f;
}

inline GmIso4 SpreadIso(int seed)
{
    GmIso4 t;
    float* values[12] = {&t.rotation.basisX.x, &t.rotation.basisX.y, &t.rotation.basisX.z,
                         &t.rotation.basisY.x, &t.rotation.basisY.y, &t.rotation.basisY.z,
                         &t.rotation.basisZ.x, &t.rotation.basisZ.y, &t.rotation.basisZ.z,
                         &t.translation.x,     &t.translation.y,     &t.translation.z};
    for (int i = 0; i < 12; ++i) {
        *values[i] = Spread(seed * 12 + i + 1);
    }
    return t;
}

}  // namespace gm_test
