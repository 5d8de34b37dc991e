/*
 * Pins the answer given for pairs of class id and chunk id. The pair decides, not the chunk alone:
 * the same chunk can be known to one class and unlisted for another. The rows sit mostly at the
 * ends of the listed ids and at gaps between them, where a wrong table entry would show first. The
 * second test covers the one chunk id whose answer does not depend on the class.
 */
#include "format/static_solid/chunks/ArchiveChunkKind.h"

#include <gtest/gtest.h>

namespace archive_chunk_kind_test {

using DodoFormat::ArchiveChunkKind;
using DodoFormat::ClassifyArchiveChunk;

struct Case {
    u32 classId;
    u32 chunkId;
    ArchiveChunkKind kind;
};

constexpr ArchiveChunkKind kKnown = ArchiveChunkKind::Known;
constexpr ArchiveChunkKind kUnlisted = ArchiveChunkKind::Unlisted;

TEST(ClassifyArchiveChunk, AnswersTheTableAtItsEdges)
{
    // Neighbouring ids need not share an answer. For class 0x0304E000, chunks 0x0301A006, 07, 09
    // and 0B are known but 08 is not, so merging them into one range would break a row. Chunk
    // 0x03036002 is known after a skip header to class 0x03036000 and unlisted for 0x0304E000.
    // Likewise 0x0906A001 is known to 0x0901E000 but not to 0x09010000. When a table entry
    // changes, check the rows on both sides of it.
    const Case cases[] = {
        // A class does not always know its own first chunk.
        {0x09087000u, 0x09087000u, kUnlisted},
        {0x09087000u, 0x09087005u, kKnown},
        {0x09087000u, 0x0908600Bu, kKnown},
        {0x0A029000u, 0x0A029069u, kKnown},
        {0x0A029000u, 0x0A02906Au, kUnlisted},
        {0x0A029000u, 0x0A02E000u, kKnown},
        {0x0304E000u, 0x0301A006u, kKnown},
        {0x0304E000u, 0x0301A007u, kKnown},
        {0x0304E000u, 0x0301A008u, kUnlisted},
        {0x0304E000u, 0x0301A009u, kKnown},
        {0x0304E000u, 0x0301A00Bu, kKnown},
        {0x0304E000u, 0x0304E00Fu, kKnown},
        {0x0304E000u, 0x03052000u, kUnlisted},
        {0x03052000u, 0x03052000u, kKnown},
        {0x03053000u, 0x03053002u, kKnown},
        {0x03055000u, 0x03055000u, kKnown},
        {0x03036000u, 0x03036002u, ArchiveChunkKind::KnownAfterSkipHeader},
        {0x03036000u, 0x03036005u, kKnown},
        {0x03036000u, 0x03036006u, kUnlisted},
        {0x0304E000u, 0x03036002u, kUnlisted},
        // Foreign-engine ids of the solid's own chunks.
        {0x09005000u, 0x0A005001u, kKnown},
        {0x09005000u, 0x09015001u, kKnown},
        {0x09005000u, 0x0A005012u, kKnown},
        {0x09005000u, 0x0A005013u, kUnlisted},
        {0x09005000u, 0x09005013u, kUnlisted},
        // And of the trees'.
        {0x0904F000u, 0x0A00F000u, kKnown},
        {0x0904F000u, 0x0904F01Au, kKnown},
        {0x0904F000u, 0x0904F01Bu, kUnlisted},
        {0x09062000u, 0x0A00F01Au, kKnown},
        {0x09015000u, 0x0E00F005u, kKnown},
        {0x09015000u, 0x0905F000u, kUnlisted},
        {0x0A014000u, 0x0A00F000u, kKnown},
        {0x090A2000u, 0x090A2009u, kKnown},
        {0x090A2000u, 0x090A200Au, kUnlisted},
        {0x0903A000u, 0x0903A005u, kUnlisted},
        {0x0903A000u, 0x0903A011u, kKnown},
        {0x09011000u, 0x0901101Au, kUnlisted},
        {0x09011000u, 0x09011025u, kKnown},
        {0x0A02B000u, 0x0A060000u, kKnown},
        {0x0A02B000u, 0x0A05E000u, kUnlisted},
        {0x0804D000u, 0x0804C000u, kKnown},
        {0x0804D000u, 0x08001000u, kUnlisted},
        {0x06005000u, 0x06004006u, kKnown},
        {0x0600D000u, 0x0600B000u, kKnown},
        {0x0901E000u, 0x0906A001u, kKnown},
        {0x09010000u, 0x0906A001u, kUnlisted},
        // Classes without a row.
        {0x12345000u, 0x12345000u, kUnlisted},
        {0x0902F000u, 0x0902F000u, kUnlisted},
        {0u, 0u, kUnlisted},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifyArchiveChunk(c.classId, c.chunkId), c.kind)
            << std::hex << "class " << c.classId << " chunk " << c.chunkId;
    }
}

// The id 0xFFFFFFFF has its own answer, None, which is neither known nor unlisted. It holds even
// for 0x12345000, a class without a row, so a missing row must not turn it into Unlisted.
TEST(ClassifyArchiveChunk, ChunkIdNoneIsNoneForEveryClass)
{
    for (u32 classId : {0x09005000u, 0x03036000u, 0x12345000u, 0u}) {
        EXPECT_EQ(ClassifyArchiveChunk(classId, 0xFFFFFFFFu), ArchiveChunkKind::None) << std::hex << classId;
    }
}

}  // namespace archive_chunk_kind_test
