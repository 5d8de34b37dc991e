/*
 * Checks how many bytes the block readers take from their chunks and which chunks they refuse.
 * Most tests write a small node, parse it through the fixture and compare the recorded byte count
 * with a sum worked out by hand. A parse succeeds only if the whole body is used up, so a reader
 * that takes too little fails as well. The last test calls the family reader directly.
 */
#include "FamilyReaderFixture.h"

#include "support/static_solid/BlockInfoNodeWriters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace block_info_node_reader_test {

using solidtest::BlockInfoClass;
using solidtest::NodeRefTo;
using solidtest::StaticSolidFileWriter;

using BlockInfoNodeReaderTest = solidtest::FamilyReaderTest;

constexpr u32 kBlockUnitClass = 0x03036000u;
// The body's first id, with its version word: "Block".
constexpr u32 kIdBytes = 4 + 4 + 4 + 5;

TEST_F(BlockInfoNodeReaderTest, MainChunksGrowWithTheirVersion)
{
    struct Case {
        u32 chunk;
        u32 afterId;
    };
    // 20 + 4 bytes, a reference, four empty lists; 7, 2 and a text in later versions.
    const Case cases[] = {{BlockInfoClass + 0x00, 44}, {BlockInfoClass + 0x01, 44}, {BlockInfoClass + 0x04, 51},
                          {BlockInfoClass + 0x05, 53}, {BlockInfoClass + 0x08, 57 + 6}};
    for (const Case& c : cases) {
        // For the last case the text adds a 4-byte length and the 6 letters of "Ground" to the 53
        // bytes before it, giving 63, or 80 with the 17 bytes of the first id.
        ASSERT_TRUE(ParseNode(BlockInfoClass, [&](StaticSolidFileWriter& writer) {
            solidtest::WriteBlockInfoMain(writer, c.chunk, "Block", solidtest::NoNodeRef(), "Ground");
        })) << std::hex << c.chunk;
        EXPECT_EQ(Consumed(c.chunk), kIdBytes + c.afterId) << std::hex << c.chunk;
    }
}

TEST_F(BlockInfoNodeReaderTest, NameChunksCarryNothing)
{
    ASSERT_TRUE(ParseNode(BlockInfoClass, [](StaticSolidFileWriter& writer) {
        writer.Body().U32(BlockInfoClass + 0x02).U32(BlockInfoClass + 0x0B);
    }));
    // A count of 0 is also what Consumed() returns for a chunk no reader saw, but then it fails
    // the test too, so passing means the chunk was read and took nothing.
    EXPECT_EQ(Consumed(BlockInfoClass + 0x02), 0u);
    EXPECT_EQ(Consumed(BlockInfoClass + 0x0B), 0u);
}

TEST_F(BlockInfoNodeReaderTest, ListsOfTheLimitAreReadAndLongerOnesFail)
{
    for (const u32 count : {0x100000u, 0x100001u}) {
        const bool read = ParseNode(kBlockUnitClass, [count](StaticSolidFileWriter& writer) {
            writer.Body().U32(kBlockUnitClass).Bytes(std::vector<u8>(24, 0)).U32(count);
            // The entries are written in full even for the count above the limit. That parse
            // therefore fails because of the count 0x100001, not because the body ran out.
            for (u32 i = 0; i < count; ++i) {
                writer.Body().NoNode();
            }
        });
        EXPECT_EQ(read, count == 0x100000u);
    }
}

TEST_F(BlockInfoNodeReaderTest, TheDescriptionFlagAnnouncesAReference)
{
    for (const u32 flag : {0u, 2u}) {
        ASSERT_TRUE(ParseNode(
            BlockInfoClass,
            [flag](StaticSolidFileWriter& writer) {
                writer.Body().U32(0x0301A009u).String("Text").U32(flag);
                if (flag != 0) {
                    writer.Body().NodeRef(1);
                }
                writer.Body().Id("Id");
            },
            2));
        // The text takes 4 + 4 bytes, the flag 4, the reference 4 if present, and the id 14:
        // version word, index and length of 4 each plus two letters. That makes 26 for flag 0 and
        // 30 for flag 2.
        EXPECT_EQ(Consumed(0x0301A009u), 8u + 4 + (flag != 0 ? 4 : 0) + 14);
    }
}

TEST_F(BlockInfoNodeReaderTest, AChunkBehindItsSkipHeaderReadsItsFourBytes)
{
    ASSERT_TRUE(ParseNode(kBlockUnitClass, [](StaticSolidFileWriter& writer) {
        writer.Body().BeginChunk(kBlockUnitClass + 0x02, true).U32(7).EndChunk();
    }));
    // The count holds only the payload, because the skip header has been passed before the family
    // reader starts.
    EXPECT_EQ(Consumed(kBlockUnitClass + 0x02), 4u);
}

TEST_F(BlockInfoNodeReaderTest, BlockUnitsAndBlockInfosKeepTheirOwnChunks)
{
    // The same payload serves all three calls. Chunk 0x0301A006 is refused for the block unit
    // class and read for 0x03057000, so the class makes the difference and not the data.
    const std::vector<u8> payload(32, 0);
    EXPECT_FALSE(ReadAlone(DodoFormat::ReadBlockInfoFamilyChunk, BlockInfoClass, kBlockUnitClass + 0x04, payload));
    EXPECT_FALSE(ReadAlone(DodoFormat::ReadBlockInfoFamilyChunk, kBlockUnitClass, 0x0301A006u, payload));
    EXPECT_TRUE(ReadAlone(DodoFormat::ReadBlockInfoFamilyChunk, 0x03057000u, 0x0301A006u, payload));
}

}  // namespace block_info_node_reader_test
