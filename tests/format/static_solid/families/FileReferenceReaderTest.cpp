/*
 * Builds small files with writers, parses them and checks how bitmap parameter blocks, water
 * blocks and file reference chunks are read. WithNodes supplies the files whose node 1 is
 * external; NodeFile and ParseNode supply the simpler ones. After a parse, Consumed gives the
 * payload bytes a chunk took, without its id, and Records gives what reached the archive. The
 * loops that check records reset archive_ first, so that a case sees its own record alone.
 */
#include "FamilyReaderFixture.h"

#include "support/pack/OpenedPack.h"
#include "support/static_solid/FileReferenceWriters.h"
#include "support/static_solid/StaticSolidFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace file_reference_reader_test {

using DodoFormat::ArchivePool;
using DodoFormat::StaticSolidNodeKey;
using solidtest::FileReferencesClass;
using solidtest::NodeRefTo;
using solidtest::StaticSolidFileWriter;

using FileReferenceReaderTest = solidtest::FamilyReaderTest;
using ParameterBlockReaderTest = solidtest::FamilyReaderTest;

constexpr u32 kBitmapClass = 0x09011000u;
constexpr u32 kWaterClass = 0x09087000u;
constexpr u32 kSkip = 0x534B4950u;
// Both halves at their highest value: the key a record holds for a reference that its chunk stored
// as none or did not store.
constexpr StaticSolidNodeKey kNoKey{0xFFFFFFFFu, 0xFFFFFFFFu};

// A file whose node 1 is the external file name in folder, and whose node
// 2 is a fixed-body node stored inline by the first chunk.
solidtest::StaticSolidFile WithNodes(u32 rootClassId, const std::string& folder, const std::string& name,
                                     const solidtest::NodeChunks& chunks)
{
    // The root is node 0, so a count of 4 leaves index 1 for the external file and 2 and 3 for the
    // chunks. End closes the root's chunk list and has to come after them.
    StaticSolidFileWriter writer(rootClassId);
    writer.Gbx().SetNodeCount(4);
    writer.Gbx().AddExternalReference(1, name, writer.Gbx().AddFolderPath(folder));
    chunks(writer);
    writer.Body().End();
    return writer.Build();
}

// Stores the node in place. A later chunk can then name it by index alone, as the case "a node of
// this body" does.
void InlineFixedBody(StaticSolidFileWriter& writer, u32 index)
{
    writer.InlineNode(index, solidtest::FixedBodyClass);
    solidtest::WriteFixedBody(writer, {});
}

TEST_F(ParameterBlockReaderTest, ASourceOfThisBodyBringsASecondReference)
{
    struct Case {
        const char* what;
        std::function<void(StaticSolidFileWriter&)> reference;
        u32 consumed;
    };
    // The source reference decides the size: 4 bytes for it and 6 words make 28. A source that is
    // node 2 of this file brings one more reference, 32 bytes; none and an external file bring
    // nothing.
    const Case cases[] = {
        {"none", [](StaticSolidFileWriter& w) { w.Body().NoNode(); }, 28},
        {"an external file", [](StaticSolidFileWriter& w) { w.Body().NodeRef(1); }, 28},
        {"a node of this body", [](StaticSolidFileWriter& w) { w.Body().NodeRef(2); }, 32},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Parse(WithNodes(kBitmapClass, "Media", "Image.dds", [&](StaticSolidFileWriter& writer) {
            writer.Body().U32(kBitmapClass + 0x14);
            // Node 2 has to be stored before the next chunk refers to it.
            InlineFixedBody(writer, 2);
            writer.Body().U32(0).U32(0).U32(0).U32(0).U32(0).U32(0);
            writer.Body().U32(kBitmapClass + 0x18);
            c.reference(writer);
            for (u32 i = 0; i < 6; ++i) {
                writer.Body().U32(0);
            }
            // Written for the other cases too, this reference would be taken for the next chunk
            // id.
            if (c.consumed == 32) {
                writer.Body().NodeRef(3);
            }
            // A chunk without payload directly behind. It is met in the right place when the chunk
            // before it took its exact size.
            writer.Body().U32(kBitmapClass + 0x30);
        }))) << c.what;
        EXPECT_EQ(Consumed(kBitmapClass + 0x18), c.consumed) << c.what;
        EXPECT_EQ(Consumed(kBitmapClass + 0x30), 0u);
    }
}

TEST_F(ParameterBlockReaderTest, WaterBlocksSitInSkipBlocksOfFixedSize)
{
    // The block holds as many bytes as its size word says in both calls, so the refusal of 91 is
    // due to the size itself and not to missing data.
    auto file = [](u32 size) {
        return solidtest::NodeFile(kWaterClass, [size](StaticSolidFileWriter& writer) {
            writer.Body().U32(kWaterClass + 0x05).U32(kSkip).U32(size);
            for (u32 i = 0; i < size; ++i) {
                writer.Body().U8(0x11);
            }
        });
    };
    ASSERT_TRUE(Parse(file(92)));
    // 4 bytes of marker, 4 of size and 92 of content.
    EXPECT_EQ(Consumed(kWaterClass + 0x05), 100u);
    EXPECT_FALSE(Parse(file(91)));
    // The reader stops after marker and size, before it takes any content.
    EXPECT_EQ(Consumed(kWaterClass + 0x05), 8u);
}

TEST_F(FileReferenceReaderTest, EachChunkVersionReadsItsWordsInOrder)
{
    using Writer = std::function<void(gbxtest::ChunkWriter&)>;
    struct Case {
        u32 chunk;
        Writer payload;
        std::array<u32, 6> words;
        u32 lastWord;
        u32 collisionMode;
        bool referenceB;
    };
    // The three forms that store 7 and 9 give the mode words 6, 6, 0, 6, 0, 9: the second word
    // lands in the last place, and the 7 shows in none of the checked fields. Forms +7 and +9
    // store all six mode words, and +9 goes on with the last word and the collision mode, here 70
    // and 80.
    const Case cases[] = {
        {FileReferencesClass + 1, [](gbxtest::ChunkWriter& b) { b.U32(7).U32(9); }, {6, 6, 0, 6, 0, 9}, 0, 0, false},
        {FileReferencesClass + 0, [](gbxtest::ChunkWriter& b) { b.Id("T").NodeRef(2).NoNode().U32(7).U32(9); },
         {6, 6, 0, 6, 0, 9}, 0, 0, false},
        {FileReferencesClass + 4, [](gbxtest::ChunkWriter& b) { b.Id("T").U32(0).NodeRef(2).NodeRef(3).U32(7).U32(9); },
         {6, 6, 0, 6, 0, 9}, 0, 0, true},
        {FileReferencesClass + 7,
         [](gbxtest::ChunkWriter& b) { b.Id("T").NodeRef(2).NodeRef(3).U32(1).U32(2).U32(3).U32(4).U32(5).U32(6); },
         {1, 2, 3, 4, 5, 6}, 0, 0, true},
        {FileReferencesClass + 9,
         [](gbxtest::ChunkWriter& b) {
             b.Id("T").NodeRef(2).NodeRef(3).U32(1).U32(2).U32(3).U32(4).U32(5).U32(6).U32(70).U32(80);
         },
         {1, 2, 3, 4, 5, 6}, 70, 80, true},
    };
    for (const Case& c : cases) {
        // Without the reset the record of the previous case would remain, and the count of 1 below
        // would fail.
        archive_.Reset();
        ASSERT_TRUE(ParseNode(
            FileReferencesClass,
            [&](StaticSolidFileWriter& writer) {
                writer.Body().U32(c.chunk);
                c.payload(writer.Body());
            },
            4))
            << std::hex << c.chunk;
        const auto& records = Records<ArchivePool::FileReferences>();
        ASSERT_EQ(records.size(), 1u);
        const auto& record = records[0];
        EXPECT_EQ(record.key, (StaticSolidNodeKey{0, 0}));
        EXPECT_EQ(record.chunkId, c.chunk);
        EXPECT_EQ(record.modeWords, c.words);
        EXPECT_EQ(record.lastWord, c.lastWord);
        EXPECT_EQ(record.collisionMode, c.collisionMode);
        // Chunk +1 starts directly with its words, while the other forms put an id and two
        // references first. Form +0 stores none for B.
        const bool header = c.chunk != FileReferencesClass + 1;
        EXPECT_EQ(record.id.IsInvalid(), !header);
        EXPECT_EQ(record.referenceA, header ? StaticSolidNodeKey({0, 2}) : kNoKey);
        EXPECT_EQ(record.referenceB, c.referenceB ? StaticSolidNodeKey({0, 3}) : kNoKey);
        // B is no external file in these cases, so there is no path to work out.
        EXPECT_TRUE(record.path.empty() && record.name.empty());
    }
}

TEST_F(FileReferenceReaderTest, WithoutAnArchiveTheBodyIsReadAndNothingStored)
{
    ASSERT_TRUE(Parse(solidtest::NodeFile(FileReferencesClass,
                                          [](StaticSolidFileWriter& writer) { solidtest::WriteFileReference(writer, {}); }),
                      {false, false}));
    // 56 bytes, taken in full although nothing is stored, since the next chunk id is expected
    // where this one ends. The 24 are the six mode words, the 8 the last word and the collision
    // mode.
    EXPECT_EQ(Consumed(FileReferencesClass + 9), 4u + 4 + 4 + 4 + 4 + 4 + 24 + 8);
    EXPECT_TRUE(Records<ArchivePool::FileReferences>().empty());
}

TEST_F(FileReferenceReaderTest, AnExternalReferenceBResolvesToItsPathAndThePacksName)
{
    testpack::PackWriter packWriter;
    // The pack lists the file with "Env" in front, which the folder and name of the reference
    // lack. The resolved path has to gain that prefix.
    packWriter.AddFile("Env\\Media\\Solid\\Rock.Solid.Gbx", {1, 2, 3});
    const std::unique_ptr<testpack::OpenedPack> opened = testpack::OpenPack(packWriter, "Env");
    ASSERT_NE(opened, nullptr);
    // The archive gets the address of the pack inside opened, so opened has to live through the
    // parse.
    archive_.SetPack(&opened->pack);
    solidtest::FileReferenceEntry entry;
    entry.referenceB = NodeRefTo(1);
    ASSERT_TRUE(Parse(WithNodes(FileReferencesClass, "Media\\Solid", "Rock.Solid.Gbx",
                                [&](StaticSolidFileWriter& writer) { solidtest::WriteFileReference(writer, entry); })));
    const auto& record = Records<ArchivePool::FileReferences>().at(0);
    EXPECT_EQ(record.path, "Env\\Media\\Solid\\Rock.Solid.Gbx");
    // The name needs the pack: the next test sets none and gets an empty name even where the path
    // is kept.
    EXPECT_EQ(record.name, "Env\\Media\\Solid\\Rock.Solid.Gbx");
    EXPECT_EQ(record.referenceB, (StaticSolidNodeKey{0, 1}));
}

TEST_F(FileReferenceReaderTest, APathThatFitsIsKeptAndOneThatDoesNotStaysEmpty)
{
    // Folders outside the routed ones: the path is the folders and the name.
    const std::string folder = std::string(60, 'a') + "\\" + std::string(60, 'b');
    // 191 characters is the longest path kept. With one more the path stays empty instead of being
    // cut, and the parse still succeeds.
    for (const u32 length : {191u, 192u}) {
        archive_.Reset();
        // The folder has 60 + 1 + 60 = 121 characters and one backslash joins the name to it, so
        // the name gets 191 - 121 - 1 = 69 characters, or 70 for a path of 192.
        const std::string name(length - folder.size() - 1, 'r');
        solidtest::FileReferenceEntry entry;
        entry.referenceB = NodeRefTo(1);
        ASSERT_TRUE(Parse(WithNodes(FileReferencesClass, folder, name,
                                    [&](StaticSolidFileWriter& writer) { solidtest::WriteFileReference(writer, entry); })));
        const auto& record = Records<ArchivePool::FileReferences>().at(0);
        EXPECT_EQ(record.path.size(), length == 191 ? 191u : 0u);
        EXPECT_TRUE(record.name.empty());
    }
}

}  // namespace file_reference_reader_test
