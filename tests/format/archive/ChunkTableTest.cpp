/*
 * Exercises the loop that reads a chunk id, looks up its handler in a constant table and repeats
 * until the end marker. The handlers share a Recorder, which holds a reference to the same cursor
 * the loop advances, so whatever a handler consumes decides where the next id is read. Walked runs
 * one such list and returns the result, the ids handled and the final offset. The list rules
 * determine what happens to ids the table lacks and how old ids are mapped.
 */
#include "format/archive/ChunkTable.h"
#include "support/gbx/ChunkWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace chunk_table_test {

using namespace DodoFormat;

using gbxtest::ChunkWriter;

struct Recorder {
    ByteCursor& cursor;
    std::vector<u32> read;
};

bool ReadWord(Recorder& r, u32 chunkId)
{
    u32 ignored = 0;
    // The id is noted before the read, so the record shows that the handler ran even when the word
    // is missing.
    r.read.push_back(chunkId);
    return r.cursor.ReadNat32(ignored);
}

bool Refuse(Recorder&, u32) { return false; }

constexpr auto Chunks = MakeChunkTable<Recorder>({
    {0x0A000001u, ReadWord},
    {0x0A000002u, ReadWord},
    {0x0A000003u, Refuse},
});

// Maps one old id to a listed one and passes other ids through unchanged.
u32 RemapLegacy(u32 chunkId) { return chunkId == 0x24000001u ? 0x0A000001u : chunkId; }

struct Walk {
    bool ok;
    std::vector<u32> read;
    u32 offset;
};

Walk Walked(const ChunkWriter& writer, const ChunkListRules& rules)
{
    const std::vector<u8> bytes = writer.Data();
    ByteCursor cursor(bytes.data(), static_cast<u32>(bytes.size()));
    Recorder recorder{cursor, {}};
    const bool ok = ReadChunkList(cursor, recorder, Chunks, rules);
    return {ok, recorder.read, cursor.Offset()};
}

constexpr auto LambdaChunks = MakeChunkTable<Recorder>({
    {0x0A000001u, [](Recorder& r, u32 chunkId) { return ReadWord(r, chunkId + 1); }},
});

// Lambdas as handlers must reach their node reader (clang 14 dropped it
// when tables were built in immediate functions).
TEST(ChunkTable, LambdaHandlersGetTheirReader)
{
    const std::vector<u8> bytes = ChunkWriter().U32(0x0A000001u).U32(3).End().Data();
    ByteCursor cursor(bytes.data(), static_cast<u32>(bytes.size()));
    Recorder recorder{cursor, {}};
    ASSERT_TRUE(ReadChunkList(cursor, recorder, LambdaChunks));
    EXPECT_EQ(recorder.read, (std::vector<u32>{0x0A000002u}));
}

TEST(ChunkTable, FindsHandlersByChunkId)
{
    ASSERT_NE(Chunks.Find(0x0A000002u), nullptr);
    EXPECT_EQ(Chunks.Find(0x0A000002u)->chunkId, 0x0A000002u);
    EXPECT_EQ(Chunks.Find(0x0A000004u), nullptr);
}

TEST(ChunkTable, ReadsListedChunksToTheEndMarker)
{
    ChunkWriter w;
    w.U32(0x0A000002u).U32(7).U32(0x24000001u).U32(8).End();
    const Walk walk = Walked(w, {EUnlistedChunk::Fail, RemapLegacy});
    EXPECT_TRUE(walk.ok);
    // The second entry is the mapped id: the handler receives 0x0A000001, not the stored
    // 0x24000001.
    EXPECT_EQ(walk.read, (std::vector<u32>{0x0A000002u, 0x0A000001u}));
    EXPECT_EQ(walk.offset, w.Size());

    EXPECT_FALSE(Walked(ChunkWriter().U32(0x0A000003u).End(), {}).ok);
    // The chunk's word is read, but no end marker follows, and running out of bytes counts as
    // failure.
    EXPECT_FALSE(Walked(ChunkWriter().U32(0x0A000001u).U32(1), {}).ok);
}

TEST(ChunkTable, UnlistedChunksFollowTheListRule)
{
    ChunkWriter marked;
    // The unlisted chunk is id, skip marker, size 2 and two bytes of data. Skipping exactly those
    // two lands on the id of the listed chunk.
    marked.U32(0x0A0000FFu).U32(ChunkWriter::SkipMarker).U32(2).U16(0).U32(0x0A000001u).U32(1).End();
    ChunkWriter unmarked;
    unmarked.U32(0x0A0000FFu).U32(5).End();

    EXPECT_FALSE(Walked(marked, {EUnlistedChunk::Fail}).ok);
    const Walk skipped = Walked(marked, {EUnlistedChunk::SkipMarked});
    EXPECT_TRUE(skipped.ok);
    EXPECT_EQ(skipped.read, (std::vector<u32>{0x0A000001u}));
    EXPECT_FALSE(Walked(unmarked, {EUnlistedChunk::SkipMarked}).ok);

    // Without the marker the node ends after the chunk id.
    const Walk ended = Walked(unmarked, {EUnlistedChunk::SkipMarkedElseEnd});
    EXPECT_TRUE(ended.ok);
    // Only the id counts as consumed. The word 5, looked at to see whether it is the marker, stays
    // unread for whoever continues from here.
    EXPECT_EQ(ended.offset, 4u);
    EXPECT_TRUE(Walked(marked, {EUnlistedChunk::SkipMarkedElseEnd}).ok);
}

}  // namespace chunk_table_test
