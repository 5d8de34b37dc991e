/*
 * Checks the low-level readers that replay chunk parsing rests on: mapping older chunk ids to
 * current ones, reading a chunk that holds a single word, finding the end marker, and resolving
 * strings through a lookback table. They share a ByteCursor whose offset marks how far reading has
 * come. A successful read moves it past the data, and where the tests check a failed read, it is
 * back where it started. The lookback table also carries state between reads, because later ids
 * refer to strings stored by earlier ones.
 */
#include "format/replay/ReplayChunkReading.h"
#include "format/replay/ReplayLookbackTable.h"

#include "support/gbx/ChunkWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace replay_reader_foundations_test {

using namespace DodoFormat;

using gbxtest::ChunkWriter;

ByteCursor CursorOver(const std::vector<u8>& bytes)
{
    return ByteCursor(bytes.data(), static_cast<u32>(bytes.size()));
}

TEST(NormalizeReplayChunkId, RemapsTheClassAndKeepsTheChunkNumber)
{
    // The low 12 bits are the chunk number and stay as they are: class 0x2403F000 becomes
    // 0x03093000 and 0x014 is kept. Current ids, classes without a mapping and the end marker
    // 0xFACADE01 pass through unchanged.
    EXPECT_EQ(NormalizeReplayChunkId(0x2403F014u), 0x03093014u);
    EXPECT_EQ(NormalizeReplayChunkId(0x24003ABCu), 0x03043ABCu);
    EXPECT_EQ(NormalizeReplayChunkId(0x2401B019u), 0x03092019u);
    EXPECT_EQ(NormalizeReplayChunkId(0x03093014u), 0x03093014u);
    EXPECT_EQ(NormalizeReplayChunkId(0x2407E014u), 0x2407E014u);
    EXPECT_EQ(NormalizeReplayChunkId(0xFACADE01u), 0xFACADE01u);
}

TEST(ReadReplayValueChunk, NeedsExactlyOneWord)
{
    ChunkWriter writer;
    writer.BeginChunk(0x03092005u, true).U32(1230).EndChunk();
    writer.BeginChunk(0x03092005u, true).U32(1).U32(2).EndChunk();
    const std::vector<u8> bytes = writer.Data();
    // The cursor starts at 4, just past the chunk id. The skip marker, the size and the value take
    // 12 more bytes, which gives the offset 16 expected below.
    ByteCursor cursor(bytes.data(), static_cast<u32>(bytes.size()), 4);
    u32 value = 0;
    ASSERT_TRUE(ReadReplayValueChunk(cursor, value));
    EXPECT_EQ(value, 1230u);
    EXPECT_EQ(cursor.Offset(), 16u);
    // The second chunk starts at 16, so its content begins at 20. It holds two words instead of
    // one and is refused.
    cursor.Seek(20);
    EXPECT_FALSE(ReadReplayValueChunk(cursor, value));
    EXPECT_EQ(cursor.Offset(), 20u);

    // The value's last byte cut off.
    ByteCursor cut(bytes.data(), 15, 4);
    EXPECT_FALSE(ReadReplayValueChunk(cut, value));
    EXPECT_EQ(cut.Offset(), 4u);
}

TEST(FindReplayEndMarker, SearchesEveryByteOffsetFromTheCursor)
{
    ChunkWriter writer;
    // Three single bytes put the first marker at offset 3, which is not a multiple of 4. It takes
    // 4 bytes and the zero word 4 more, so the second marker is at 11.
    writer.U8(7).U8(8).U8(9).End().U32(0).End();
    const std::vector<u8> bytes = writer.Data();
    const auto from = [&](u32 offset) {
        return FindReplayEndMarker(ByteCursor(bytes.data(), static_cast<u32>(bytes.size()), offset));
    };
    EXPECT_EQ(from(0), 3u);
    // Starting one byte into the first marker finds the second. The result is an offset from the
    // start of the data, not from the cursor.
    EXPECT_EQ(from(4), 11u);
    EXPECT_FALSE(from(12).has_value());
    EXPECT_FALSE(from(100).has_value());
    const std::vector<u8> partial = {0x01, 0xDE, 0xCA};
    EXPECT_FALSE(FindReplayEndMarker(CursorOver(partial)).has_value());
}

TEST(ReplayLookbackTable, ReadsNewStringsAndRefersBackToThem)
{
    ChunkWriter writer;
    writer.Id("Accelerate").Id("Steer", ChunkWriter::TranslatedName).Id("Accelerate").IdNumber(42).IdNone();
    writer.IdWord(0xC0000007u).IdWord(0x80000002u);
    const std::vector<u8> bytes = writer.Data();
    ByteCursor cursor = CursorOver(bytes);
    ReplayLookbackTable table;
    const struct {
        u32 word;
        // New strings get indices from 1, and the returned word carries that index below its two
        // flag bits. Plain numbers and the empty id have no text. 0xC0000007 has both flags set
        // and is returned without text instead of being refused for an unknown index.
        const char* text;
    } expected[] = {
        {0x40000001u, "Accelerate"}, {0x80000002u, "Steer"}, {0x40000001u, "Accelerate"},
        {42, ""},                    {0xFFFFFFFFu, ""},      {0xC0000007u, ""},
        {0x80000002u, "Steer"},
    };
    for (const auto& e : expected) {
        ReplayLookbackTable::Entry entry;
        ASSERT_TRUE(table.Read(cursor, entry)) << e.text;
        EXPECT_EQ(entry.idWord, e.word);
        EXPECT_EQ(entry.text, e.text);
    }
    EXPECT_TRUE(cursor.AtEnd());
    EXPECT_EQ(table.EntryCount(), 2u);
}

TEST(ReplayLookbackTable, AWordOf1To3IsAlwaysAVersionWord)
{
    ReplayLookbackTable::Entry entry;
    {
        // Without a version word the default version 3 applies.
        ChunkWriter writer;
        writer.IdWord(0x40000000u).String("first").IdWord(3).IdWord(0x40000001u);
        const std::vector<u8> bytes = writer.Data();
        ByteCursor cursor = CursorOver(bytes);
        ReplayLookbackTable table;
        ASSERT_TRUE(table.Read(cursor, entry));
        EXPECT_EQ(entry.text, "first");
        // A later word 3 is consumed as a version word too.
        ASSERT_TRUE(table.Read(cursor, entry));
        EXPECT_EQ(entry.text, "first");
        EXPECT_TRUE(cursor.AtEnd());
    }
    // Versions 1 and 2 are refused even though a valid string follows. The failed read undoes its
    // progress: the cursor returns to 0 and the table keeps its default version 3.
    for (const u32 version : {1u, 2u}) {
        ChunkWriter writer;
        writer.IdWord(version).IdWord(0x40000000u).String("name");
        const std::vector<u8> bytes = writer.Data();
        ByteCursor cursor = CursorOver(bytes);
        ReplayLookbackTable table;
        EXPECT_FALSE(table.Read(cursor, entry)) << version;
        EXPECT_EQ(cursor.Offset(), 0u);
        EXPECT_EQ(table.Version(), 3u);
    }
}

TEST(ReplayLookbackTable, RefusesWhatItCannotResolve)
{
    const auto refuses = [](ChunkWriter& writer) {
        const std::vector<u8> bytes = writer.Data();
        ByteCursor cursor = CursorOver(bytes);
        ReplayLookbackTable table;
        ReplayLookbackTable::Entry entry;
        bool read = true;
        // Reading goes on until the data ends or an id is refused, so a fault may come after valid
        // ids, as with the unknown index 2 after one stored string.
        while (read && !cursor.AtEnd()) {
            read = table.Read(cursor, entry);
        }
        return !read;
    };
    ChunkWriter unknownIndex;
    unknownIndex.Id("one").IdWord(0x40000002u);
    EXPECT_TRUE(refuses(unknownIndex));
    ChunkWriter tooLong;
    // All 0x200001 bytes are present, so the length limit alone causes the refusal. One byte fewer
    // is accepted below.
    tooLong.IdWord(0x40000000u).U32(0x200001u).Bytes(std::vector<u8>(0x200001u, 'a'));
    EXPECT_TRUE(refuses(tooLong));
    ChunkWriter longest;
    longest.IdWord(0x40000000u).String(std::string(0x200000u, 'a'));
    EXPECT_FALSE(refuses(longest));
    ChunkWriter cut;
    cut.IdWord(0x40000000u).U32(10).U8('a');
    EXPECT_TRUE(refuses(cut));
    ChunkWriter versionOnly;
    versionOnly.U32(3);
    EXPECT_TRUE(refuses(versionOnly));
}

TEST(ReplayLookbackTable, HoldsAtMost4096Strings)
{
    ChunkWriter writer;
    for (u32 i = 0; i < 4097; ++i) {
        writer.IdWord(0x40000000u).String(std::to_string(i));
    }
    const std::vector<u8> bytes = writer.Data();
    ByteCursor cursor = CursorOver(bytes);
    ReplayLookbackTable table;
    ReplayLookbackTable::Entry entry;
    for (u32 i = 0; i < 4096; ++i) {
        ASSERT_TRUE(table.Read(cursor, entry)) << i;
    }
    // Indices start at 1, so the 4096th string has index 4096 and not 4095.
    EXPECT_EQ(entry.idWord, 0x40000000u | 4096u);
    const u32 before = cursor.Offset();
    EXPECT_FALSE(table.Read(cursor, entry));
    EXPECT_EQ(cursor.Offset(), before);
    EXPECT_EQ(table.EntryCount(), 4096u);
}

}  // namespace replay_reader_foundations_test
