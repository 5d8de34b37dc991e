/*
 * Tests the two steps at the start of a file: the fixed 17-byte head, and the table of header
 * chunks that can fill its user data. Head and HeaderChunks build the raw bytes by hand, so sizes
 * and flags can be set to values that contradict the data behind them. Both parsers have to reject
 * such contradictions instead of reading past the end.
 */
#include "format/archive/GbxHead.h"
#include "support/gbx/ChunkWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace gbx_head_test {

using namespace DodoFormat;

using gbxtest::ChunkWriter;

// The declared size and the bytes actually appended are separate arguments, so a head can claim
// more than it holds.
std::vector<u8> Head(u32 userDataSize, u32 extra)
{
    ChunkWriter w;
    w.Bytes("GBX", 3).U16(6).Bytes("BUCR", 4).U32(0x03043000u).U32(userDataSize);
    for (u32 i = 0; i < extra; ++i) {
        w.U8(0);
    }
    return w.Data();
}

TEST(GbxHead, ReadsTheFixedBytesAndBoundsTheUserData)
{
    const std::vector<u8> bytes = Head(4, 4);
    GbxHead head;
    ASSERT_TRUE(ParseGbxHead(bytes.data(), static_cast<u32>(bytes.size()), head));
    EXPECT_EQ(head.version, 6);
    EXPECT_EQ(head.classId, 0x03043000u);
    // 3 + 2 + 4 + 4 + 4 = 17 fixed bytes plus 4 of user data.
    EXPECT_EQ(head.ReferenceTableOffset(), 21u);

    const std::vector<u8> overlong = Head(5, 4);
    EXPECT_FALSE(ParseGbxHead(overlong.data(), static_cast<u32>(overlong.size()), head));
    std::vector<u8> wrongMagic = bytes;
    wrongMagic[0] = 'X';
    EXPECT_FALSE(ParseGbxHead(wrongMagic.data(), static_cast<u32>(wrongMagic.size()), head));
    // One byte short of the fixed part.
    EXPECT_FALSE(ParseGbxHead(bytes.data(), 16, head));
    EXPECT_FALSE(ParseGbxHead(nullptr, 32, head));
}

// Layout: a count, then an id and a size word for each chunk, then the data of the chunks one
// after another.
std::vector<u8> HeaderChunks(const std::vector<std::pair<u32, u32>>& table, u32 dataBytes)
{
    ChunkWriter w;
    w.U32(static_cast<u32>(table.size()));
    for (const auto& [id, size] : table) {
        w.U32(id).U32(size);
    }
    for (u32 i = 0; i < dataBytes; ++i) {
        w.U8(static_cast<u8>(i));
    }
    return w.Data();
}

TEST(GbxHead, HeaderChunksMustFillTheUserDataExactly)
{
    struct Case {
        const char* what;
        std::vector<std::pair<u32, u32>> table;
        u32 dataBytes;
        u32 maxCount;
        bool reads;
    };
    const Case cases[] = {
        {"two chunks", {{0x0301A003u, 4}, {0x0301A004u, 0x80000002u}}, 6, 8, true},
        {"bytes left over", {{0x0301A003u, 4}}, 5, 8, false},
        {"chunk past the end", {{0x0301A003u, 8}}, 4, 8, false},
        {"too many chunks", {{1, 0}, {2, 0}}, 0, 1, false},
        {"empty table", {}, 0, 8, true},
    };
    for (const Case& c : cases) {
        const std::vector<u8> bytes = HeaderChunks(c.table, c.dataBytes);
        ByteCursor cursor(bytes.data(), static_cast<u32>(bytes.size()));
        std::vector<GbxHeaderChunk> chunks;
        ASSERT_EQ(ReadGbxHeaderChunks(cursor, c.maxCount, chunks), c.reads) << c.what;
        // On failure the cursor must stand where it began, even if the mismatch is found after the
        // table was read.
        EXPECT_EQ(cursor.Offset(), c.reads ? cursor.Size() : 0u) << c.what;
    }

    const std::vector<u8> bytes = HeaderChunks({{0x0301A003u, 4}, {0x0301A004u, 0x80000002u}}, 6);
    ByteCursor cursor(bytes.data(), static_cast<u32>(bytes.size()));
    std::vector<GbxHeaderChunk> chunks;
    ASSERT_TRUE(ReadGbxHeaderChunks(cursor, 8, chunks));
    ASSERT_EQ(chunks.size(), 2u);
    // The data starts after the count and two 8-byte entries, 4 + 16 = 20. The second chunk
    // follows 4 bytes later.
    EXPECT_EQ(chunks[0].offset, 20u);
    EXPECT_FALSE(chunks[0].heavy);
    EXPECT_EQ(chunks[1].offset, 24u);
    EXPECT_EQ(chunks[1].size, 2u);
    EXPECT_TRUE(chunks[1].heavy);
}

}  // namespace gbx_head_test
