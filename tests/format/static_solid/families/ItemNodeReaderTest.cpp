/*
 * Checks what the chunks of item nodes and their related classes leave behind and how many bytes
 * they take. The shown node and the property words are kept per node in NodeRefs, and the tests
 * read them back under index 0, the root. ReadAlone runs a reader outside any node, where no such
 * slot exists.
 */
#include "FamilyReaderFixture.h"

#include "support/static_solid/ItemNodeWriters.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>

namespace item_node_reader_test {

using solidtest::ItemClass;
using solidtest::NodeRefTo;
using solidtest::StaticSolidFileWriter;

using ItemNodeReaderTest = solidtest::FamilyReaderTest;

TEST_F(ItemNodeReaderTest, AnItemLeavesTheNodeItShowsAndItsLastPropertyWords)
{
    ASSERT_TRUE(ParseNode(
        ItemClass,
        [](StaticSolidFileWriter& writer) {
            solidtest::WriteItemSolid(writer, NodeRefTo(3));
            solidtest::WriteItemSolid(writer, solidtest::NoNodeRef());
            solidtest::WriteItemSolid(writer, NodeRefTo(5));
            // Two property chunks with different ids follow each other, and the words of the later
            // one, 1, 2 and 0xFFFF, are those that stay.
            solidtest::WriteItemProperties(writer, {7, 8, 9}, ItemClass + 0x0B);
            solidtest::WriteItemProperties(writer, {1, 2, 0xFFFF}, ItemClass + 0x0E);
        },
        6));
    // None leaves the pair alone; the later reference replaces the first.
    EXPECT_EQ(NodeRefs().FindReferencedNode(0), 5u);
    EXPECT_EQ(NodeRefs().NodeItemProperties(0), (std::array<u32, 3>{1, 2, 0xFFFF}));
    // The third word is stored in 16 bits, so the chunk takes 4 + 4 + 2 = 10 bytes, and 0xFFFF
    // must come back as 65535 without sign extension.
    EXPECT_EQ(Consumed(ItemClass + 0x0E), 10u);
}

TEST_F(ItemNodeReaderTest, WalkedChunksTakeTheirSizes)
{
    using Writer = std::function<void(gbxtest::ChunkWriter&)>;
    struct Case {
        u32 classId;
        u32 chunk;
        Writer payload;
        u32 consumed;
    };
    // Chunk 0x06004003 appears twice because its first word sets its size: 5 is followed by 24
    // bytes, 28 in all, while 0 ends the chunk after 4. The row for class 0x06005000 shows a node
    // reading a chunk numbered under another class.
    const Case cases[] = {
        {ItemClass, ItemClass + 0x00, [](gbxtest::ChunkWriter& b) { b.U32(0).U32(0).U32(0).U32(0); }, 16},
        {ItemClass, ItemClass + 0x02, [](gbxtest::ChunkWriter& b) { b.U32(9).U32(1).NodeRef(1); }, 12},
        {ItemClass, ItemClass + 0x04, [](gbxtest::ChunkWriter& b) { b.Bytes(std::vector<u8>(17, 1)); }, 17},
        {0x06004000u, 0x06004003u, [](gbxtest::ChunkWriter& b) { b.U32(5).Bytes(std::vector<u8>(24, 1)); }, 28},
        {0x06004000u, 0x06004003u, [](gbxtest::ChunkWriter& b) { b.U32(0); }, 4},
        {0x06005000u, 0x06004001u, [](gbxtest::ChunkWriter&) {}, 0},
        {0x06004000u, 0x06004002u, [](gbxtest::ChunkWriter& b) { b.U32(0).U32(0).Bytes(std::vector<u8>(28, 1)); },
         36},
        {0x0600C000u, 0x0600C003u, [](gbxtest::ChunkWriter& b) { b.U32(0).NodeRef(1).NoNode().NoNode(); }, 16},
        {0x0600D000u, 0x0600D000u, [](gbxtest::ChunkWriter&) {}, 0},
        {0x0600D000u, 0x0600D005u, [](gbxtest::ChunkWriter& b) { b.NodeRef(1).U32(0).U32(0); }, 12},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ParseNode(
            c.classId,
            [&](StaticSolidFileWriter& writer) {
                writer.Body().U32(c.chunk);
                c.payload(writer.Body());
            },
            2))
            << std::hex << c.chunk;
        EXPECT_EQ(Consumed(c.chunk), c.consumed) << std::hex << c.chunk;
    }
}

TEST_F(ItemNodeReaderTest, PropertyWordsNeedASlotForTheNode)
{
    const std::vector<u8> words = gbxtest::ChunkWriter().U32(1).U32(2).U16(3).Data();
    u32 consumed = 0;
    // Read outside any node, the words have nowhere to go.
    EXPECT_FALSE(ReadAlone(DodoFormat::ReadItemFamilyChunk, ItemClass, ItemClass + 0x11, words, &consumed));
    // The 10 bytes are taken before the call fails, so the failure comes from having no place to
    // store them and not from a lack of data.
    EXPECT_EQ(consumed, 10u);
}

}  // namespace item_node_reader_test
