/*
 * Pins the exact byte sequence that SemanticHasher consumes for each kind of value. HashOfBytes()
 * gives the reference by feeding bytes singly, and the tests compare typed Add calls with it. A
 * change in width, byte order or prefix therefore shows as a different value.
 */
#include "simulation/runtime/clone/SemanticHasher.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace semantic_hasher_test {

u64 HashOfBytes(std::initializer_list<unsigned char> bytes)
{
    SemanticHasher hash;
    for (unsigned char byte : bytes) {
        hash.AddBytes(&byte, 1);
    }
    return hash.Value();
}

TEST(SemanticHasher, StartsFromItsOwnValueAndStepsOneByteAtATime)
{
    EXPECT_EQ(SemanticHasher().Value(), 1469598103934665603ull);
    EXPECT_EQ(HashOfBytes({0x00}), 4953163356653287321ull);
    // For a zero byte the step comes down to one multiplication in unsigned 64-bit arithmetic,
    // which wraps modulo 2^64 to the literal above.
    EXPECT_EQ(HashOfBytes({0x00}), 1469598103934665603ull * 1099511628211ull);
}

TEST(SemanticHasher, FeedsValuesLeastSignificantByteFirstAtTheirWidth)
{
    SemanticHasher word;
    word.Add(u32{0x01020304});
    EXPECT_EQ(word.Value(), HashOfBytes({0x04, 0x03, 0x02, 0x01}));

    SemanticHasher real;
    real.Add(1.0f);  // 0x3F800000
    EXPECT_EQ(real.Value(), HashOfBytes({0x00, 0x00, 0x80, 0x3F}));

    SemanticHasher flag;
    flag.Add(true);
    EXPECT_EQ(flag.Value(), HashOfBytes({0x01}));

    enum class Small : u8 { Value = 7 };
    SemanticHasher enumeration;
    // The enumeration enters at the width of its underlying u8, as one byte.
    enumeration.Add(Small::Value);
    EXPECT_EQ(enumeration.Value(), HashOfBytes({0x07}));
}

TEST(SemanticHasher, OptionalsLeadWithTheirPresenceAndListsWithTheirCount)
{
    SemanticHasher absent;
    absent.Add(std::optional<u32>{});
    EXPECT_EQ(absent.Value(), HashOfBytes({0x00}));

    SemanticHasher zero;
    zero.Add(std::optional<u32>{0u});
    // A present zero takes five bytes, the marker 0x01 and four for the u32, so it stays distinct
    // from an absent value.
    EXPECT_EQ(zero.Value(), HashOfBytes({0x01, 0x00, 0x00, 0x00, 0x00}));

    SemanticHasher list;
    list.Add(std::vector<u8>{0xAA, 0xBB});
    // The count is eight bytes wide: 2 followed by seven zeros, then the elements.
    EXPECT_EQ(list.Value(), HashOfBytes({0x02, 0, 0, 0, 0, 0, 0, 0, 0xAA, 0xBB}));
}

TEST(SemanticHasher, SubHashesEnterAsTheirEightByteValue)
{
    SemanticHasher inner;
    inner.Add(u8{1});
    SemanticHasher outer;
    outer.Add(inner);
    SemanticHasher expected;
    expected.Add(inner.Value());
    EXPECT_EQ(outer.Value(), expected.Value());
}

}  // namespace semantic_hasher_test
