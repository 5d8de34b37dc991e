/*
 * Checks the step that takes a chunk to a reader: the class and chunk ids give a family, and the
 * family indexes a table of function pointers. The first test uses a recording reader to see which
 * calls arrive, the second asks the real readers to refuse an unknown chunk, and the third looks
 * up single handlers in a chunk table.
 */
#include "format/static_solid/dispatch/ArchiveChunkContext.h"
#include "format/static_solid/dispatch/ArchiveFamilyDispatch.h"

#include <gtest/gtest.h>

#include <vector>

namespace archive_family_dispatch_test {

using DodoFormat::ArchiveChunkContext;
using DodoFormat::ArchiveClassFamily;
using DodoFormat::ArchiveFamilyReaderTable;

struct Call {
    u32 classId;
    u32 chunkId;
    friend bool operator==(const Call&, const Call&) = default;
};
// Table entries are plain function pointers and cannot carry state, so the recorder writes to this
// global. A test that uses it must clear it first.
std::vector<Call> gCalls;

bool RecordingReader(ArchiveChunkContext&, u32 classId, u32 chunkId)
{
    gCalls.push_back({classId, chunkId});
    return true;
}

TEST(DispatchArchiveChunk, HandsChunksToTheFamilyOfTheirClass)
{
    gCalls.clear();
    // The braces leave the unset slots null, which is what makes the Solid family below one
    // without a reader.
    ArchiveFamilyReaderTable readers{};
    readers[static_cast<u32>(ArchiveClassFamily::FileReference)] = &RecordingReader;
    readers[static_cast<u32>(ArchiveClassFamily::Tree)] = &RecordingReader;
    ArchiveChunkContext context;
    EXPECT_TRUE(DodoFormat::DispatchArchiveChunk(readers, context, 0x090A2000u, 0x090A2009u));
    EXPECT_TRUE(DodoFormat::DispatchArchiveChunk(readers, context, 0x09015000u, 0x0904F004u));
    // Past the file-reference chunks the class belongs to no family.
    EXPECT_FALSE(DodoFormat::DispatchArchiveChunk(readers, context, 0x090A2000u, 0x090A200Au));
    // A family without a reader, and no family at all.
    EXPECT_FALSE(DodoFormat::DispatchArchiveChunk(readers, context, 0x09005000u, 0x09005000u));
    EXPECT_FALSE(DodoFormat::DispatchArchiveChunk(readers, context, 0x0902F000u, 0x0902F000u));
    // The chunk id 0xFFFFFFFF is accepted for any class and reaches no reader.
    EXPECT_TRUE(DodoFormat::DispatchArchiveChunk(readers, context, 0x12345000u, 0xFFFFFFFFu));
    EXPECT_TRUE(DodoFormat::DispatchArchiveChunk(readers, context, 0x090A2000u, 0xFFFFFFFFu));
    // Only the first two calls reached a reader, in that order. The 0xFFFFFFFF chunk of 0x090A2000
    // left no entry although that family has a reader.
    EXPECT_EQ(gCalls, (std::vector<Call>{{0x090A2000u, 0x090A2009u}, {0x09015000u, 0x0904F004u}}));
}

TEST(DispatchArchiveChunk, EveryFamilyHasAReaderThatRefusesWhatItDoesNotKnow)
{
    const ArchiveFamilyReaderTable& readers = DodoFormat::StaticSolidFamilyReaders();
    // Slot 0 has no reader, so the loop below starts at 1.
    EXPECT_EQ(readers[0], nullptr);
    ArchiveChunkContext context;
    for (u32 family = 1; family < DodoFormat::ArchiveClassFamilyCount; ++family) {
        ASSERT_NE(readers[family], nullptr) << family;
        // No body stands behind this context, so the refusal has to come from the ids alone.
        EXPECT_FALSE(readers[family](context, 0x12345000u, 0x12345000u)) << family;
    }
}

TEST(ReadListedChunk, FindsTheHandlerOfAListedChunkOnly)
{
    // The second handler succeeds only when it is passed its own id, so its success shows that the
    // id is handed through. Chunk 0x09005001 lies between the two rows and must match neither.
    static constexpr auto chunks = DodoFormat::MakeChunkTable<ArchiveChunkContext>({
        {0x09005000u, [](ArchiveChunkContext&, u32) { return true; }},
        {0x09005007u, [](ArchiveChunkContext&, u32 chunkId) { return chunkId == 0x09005007u; }},
    });
    ArchiveChunkContext context;
    EXPECT_TRUE(DodoFormat::ReadListedChunk(chunks, context, 0x09005000u));
    EXPECT_TRUE(DodoFormat::ReadListedChunk(chunks, context, 0x09005007u));
    EXPECT_FALSE(DodoFormat::ReadListedChunk(chunks, context, 0x09005001u));
}

}  // namespace archive_family_dispatch_test
