/*
 * Checks a cursor that reads, peeks, skips and searches within a fixed range of bytes. Reads and
 * skips advance it on success and leave it in place on failure, so a caller can try another
 * interpretation from the same offset. Peeking and searching do not move it at all.
 */
#include "format/archive/ByteCursor.h"
#include "support/gbx/ChunkWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <functional>
#include <string>
#include <vector>

namespace byte_cursor_test {

using namespace DodoFormat;

using gbxtest::ChunkWriter;

// The cursor gets a pointer and a size; the tests keep the bytes in a local vector that outlives
// it.
ByteCursor Over(const std::vector<u8>& bytes, u32 offset = 0)
{
    return ByteCursor(bytes.data(), static_cast<u32>(bytes.size()), offset);
}

TEST(ByteCursor, ReadsLittleEndianValues)
{
    ChunkWriter w;
    w.U8(0xAB).U16(0x1234).U32(0x89ABCDEFu).U32(1).U32(2).Real(-0.0f).String("text");
    const std::vector<u8> bytes = w.Data();
    ByteCursor cursor = Over(bytes);
    u8 byte = 0;
    u16 half = 0;
    u32 word = 0;
    u64 wide = 0;
    float real = 1.0f;
    std::string text;
    ASSERT_TRUE(cursor.ReadNat8(byte) && cursor.ReadNat16(half) && cursor.ReadNat32(word) && cursor.ReadNat64(wide) &&
                cursor.ReadReal(real) && cursor.ReadString(text));
    EXPECT_EQ(byte, 0xAB);
    EXPECT_EQ(half, 0x1234);
    EXPECT_EQ(word, 0x89ABCDEFu);
    // The low word comes first: 1 and then 2 give 2 * 2^32 + 1.
    EXPECT_EQ(wide, 0x0000000200000001ull);
    EXPECT_EQ(std::bit_cast<u32>(real), 0x80000000u);
    EXPECT_EQ(text, "text");
    EXPECT_TRUE(cursor.AtEnd());
}

// Every read that cannot complete leaves the offset where it was.
TEST(ByteCursor, FailedReadsMoveNothing)
{
    ChunkWriter w;
    w.U32(8).U8('a').U8('b').U8('c');  // a string announcing more bytes than follow
    const std::vector<u8> bytes = w.Data();
    using Read = std::function<bool(ByteCursor&)>;
    // The stream has 7 bytes and starts with the word 8, so reads of 8 bytes fall one short. The
    // other rows fail on content: 8 exceeds the string limit of 2, is not the skip marker and is
    // not 9. For the elements, 0x40000001 * 4 wraps to 4 in 32 bits, which would fit, so the
    // product must not be computed that way.
    const std::pair<const char*, Read> reads[] = {
        {"nat64", [](ByteCursor& c) { u64 v = 0; return c.ReadNat64(v); }},
        {"string", [](ByteCursor& c) { std::string s; return c.ReadString(s); }},
        {"string too long", [](ByteCursor& c) { std::string_view s; return c.ReadStringView(s, 2); }},
        {"sized block", [](ByteCursor& c) { return c.SkipSizedBlock(); }},
        {"marked chunk", [](ByteCursor& c) { return c.SkipMarkedChunk(); }},
        {"expect", [](ByteCursor& c) { return c.ExpectNat32(9); }},
        {"skip", [](ByteCursor& c) { return c.Skip(8); }},
        {"elements", [](ByteCursor& c) { return c.SkipElements(0x40000001u, 4); }},
        {"reals", [](ByteCursor& c) { std::array<float, 2> r{}; return c.ReadReals(r); }},
        {"bytes", [](ByteCursor& c) { std::array<u8, 8> b{}; return c.ReadBytes(b); }},
        {"view", [](ByteCursor& c) { std::span<const u8> v; return c.ReadView(8, v); }},
    };
    for (const auto& [what, read] : reads) {
        ByteCursor cursor = Over(bytes);
        EXPECT_FALSE(read(cursor)) << what;
        EXPECT_EQ(cursor.Offset(), 0u) << what;
    }
}

TEST(ByteCursor, OffsetsPastTheEndReadNothing)
{
    const std::vector<u8> bytes = {1, 2, 3, 4};
    // Starting past the end must count as nothing remaining; an unsigned 4 - 9 would give a huge
    // number.
    ByteCursor cursor = Over(bytes, 9);
    u32 word = 0;
    EXPECT_EQ(cursor.Remaining(), 0u);
    EXPECT_FALSE(cursor.ReadNat32(word));
    EXPECT_FALSE(cursor.PeekNat32At(1, word));
    // Peeking takes an absolute offset, so it works although the cursor itself is out of range.
    // Offset 1 fails because three bytes follow it.
    EXPECT_TRUE(cursor.PeekNat32At(0, word));
    EXPECT_FALSE(cursor.Seek(5));
    EXPECT_TRUE(cursor.Seek(4));
    EXPECT_TRUE(cursor.AtEnd());

    // A null pointer overrides the stated size, leaving an empty range.
    ByteCursor none(nullptr, 16);
    EXPECT_EQ(none.Size(), 0u);
    EXPECT_FALSE(none.Skip(1));
}

TEST(ByteCursor, SkipsMarkedChunksAndFindsWords)
{
    ChunkWriter w;
    w.U32(ChunkWriter::SkipMarker).U32(2).U8(7).U8(8).U32(0xFACADE01u);
    const std::vector<u8> bytes = w.Data();
    ByteCursor cursor = Over(bytes);
    u32 found = 0;
    ASSERT_TRUE(cursor.FindWord([](u32 word) { return word == 0xFACADE01u; }, found));
    // Marker, size and two payload bytes make 4 + 4 + 2 = 10. That is not a multiple of four, so
    // the search must step by bytes and not by words.
    EXPECT_EQ(found, 10u);
    EXPECT_EQ(cursor.Offset(), 0u);
    ASSERT_TRUE(cursor.SkipMarkedChunk());
    EXPECT_EQ(cursor.Offset(), 10u);
    EXPECT_TRUE(cursor.ExpectNat32(0xFACADE01u));
    // The cursor now stands at the end, so even a predicate that accepts any word finds none: the
    // search begins at the cursor.
    EXPECT_FALSE(cursor.FindWord([](u32) { return true; }, found));
}

}  // namespace byte_cursor_test
