/*
 * Checks the chunks of solid nodes: their sizes, the physical parameters and tree links they
 * record, and the ids and payloads that are refused. A parsed solid is root node 0, its links and
 * parameters go to the archive pools under that key, and its external file is kept in NodeRefs.
 * Links and parameters add up over the chunks of one node, while a later external reference
 * replaces the earlier one.
 */
#include "FamilyReaderFixture.h"

#include "support/static_solid/SolidNodeWriters.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

namespace solid_node_reader_test {

using DodoFormat::ArchivePool;
using solidtest::NodeRefTo;
using solidtest::SolidClass;
using solidtest::StaticSolidFileWriter;

using SolidNodeReaderTest = solidtest::FamilyReaderTest;

constexpr u32 Chunk(u32 index)
{
    return SolidClass + index;
}

// Puts a vector into an array, so that one comparison covers its three components.
std::array<float, 3> Components(const GmVec3& v)
{
    return {v.x, v.y, v.z};
}

// Gives the tree indices in the order of their records, and checks on the way that the links
// belong to the root solid.
std::vector<u32> LinkedTrees(const std::vector<DodoFormat::ArchiveSolidTreeLinkRecord>& links)
{
    std::vector<u32> trees;
    for (const auto& link : links) {
        EXPECT_EQ(link.key, (DodoFormat::StaticSolidNodeKey{0, 0}));
        trees.push_back(link.tree.nodeRefIndex);
    }
    return trees;
}

TEST_F(SolidNodeReaderTest, FixedChunksTakeTheirSizes)
{
    struct Case {
        u32 chunk;
        u32 bytes;
    };
    // Sizes in bytes. The rows with 0 still matter: the chunk must be accepted and leave the
    // stream where it is.
    const Case cases[] = {
        {Chunk(0x00), 4}, {Chunk(0x01), 0},  {Chunk(0x05), 0}, {Chunk(0x07), 4},  {Chunk(0x08), 0},
        {Chunk(0x09), 0}, {Chunk(0x0B), 32}, {Chunk(0x0C), 72}, {Chunk(0x0F), 8}, {Chunk(0x12), 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ParseNode(SolidClass, [&](StaticSolidFileWriter& writer) {
            writer.Body().U32(c.chunk);
            for (u32 i = 0; i < c.bytes; ++i) {
                writer.Body().U8(0xEE);
            }
        })) << std::hex << c.chunk;
        EXPECT_EQ(Consumed(c.chunk), c.bytes) << std::hex << c.chunk;
    }
    // The archive is not reset between the rows, so this covers them all: none of these chunks
    // records parameters, not even the larger ones of 32 and 72 bytes.
    EXPECT_TRUE(Records<ArchivePool::PhysicalParameters>().empty());
}

TEST_F(SolidNodeReaderTest, ParametersOfTheOldChunkTakeTheirFrictionAndCoefficientsAsImplied)
{
    solidtest::SolidParameters stored;
    stored.mass = 1200.0f;
    stored.centerOfMass = {0.5f, -0.25f, 2.0f};
    stored.inertia = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    stored.linearFluidFriction = 0.7f;
    stored.responseCoefA = 0.9f;
    stored.responseCoefB = 1.1f;
    ASSERT_TRUE(ParseNode(SolidClass, [&](StaticSolidFileWriter& writer) {
        // Both chunks are written from the same values, so a difference between the two records
        // comes from the chunk's layout.
        solidtest::WriteSolidLegacyParameters(writer, stored);
        solidtest::WriteSolidParameters(writer, stored);
    }));
    // Mass, 3 components of the center and 9 of the inertia make the 13 floats of the old chunk,
    // next to 8 other bytes. The newer chunk has 3 floats more, for friction and the two
    // coefficients, 16 in all.
    EXPECT_EQ(Consumed(Chunk(0x06)), 8u + 13 * 4);
    EXPECT_EQ(Consumed(Chunk(0x0E)), 16u * 4);
    const auto& records = Records<ArchivePool::PhysicalParameters>();
    ASSERT_EQ(records.size(), 2u);
    // What the old chunk stands for, as it stores none of these three: friction, then coefficients
    // A and B.
    const float implied[] = {0.1f, 0.3f, 0.3f};
    const float carried[] = {0.7f, 0.9f, 1.1f};
    for (u32 i = 0; i < 2; ++i) {
        const auto& record = records[i];
        const float* expected = i == 0 ? implied : carried;
        EXPECT_EQ(record.key, (DodoFormat::StaticSolidNodeKey{0, 0}));
        EXPECT_EQ(record.chunkId, i == 0 ? Chunk(0x06) : Chunk(0x0E));
        EXPECT_EQ(record.mass, 1200.0f);
        EXPECT_EQ(Components(record.localCenterOfMass), (std::array<float, 3>{0.5f, -0.25f, 2.0f}));
        EXPECT_EQ(Components(record.impulseInertia.basisX), (std::array<float, 3>{1, 2, 3}));
        EXPECT_EQ(Components(record.impulseInertia.basisZ), (std::array<float, 3>{7, 8, 9}));
        EXPECT_EQ(record.linearFluidFriction, expected[0]);
        EXPECT_EQ(record.physicalResponseCoefA, expected[1]);
        EXPECT_EQ(record.physicalResponseCoefB, expected[2]);
        // The scale is 1 in both records, whichever chunk they come from.
        EXPECT_EQ(record.vehicleContactFeedbackScale, 1.0f);
    }
}

// The versioned tree chunk: A and B, a dropped reference for B, then the
// version x with its two words and the references they announce.
TEST_F(SolidNodeReaderTest, TheVersionedTreeChunkLinksTheReferenceItsVersionNames)
{
    struct Case {
        const char* what;
        std::vector<u32> words;
        std::optional<u32> tree;
    };
    // Words in stored order. In {0, 1, 7, 1, 1, 1, 4, 5}, A is 0 and B is 1, so 7 is the dropped
    // reference; x is 1, and y and z announce 4 and 5, which are read but not linked. In {1, 0, 2,
    // 9, 9, 6} B is 0 and nothing is dropped, x is 2, the two 9s do not matter and 6 is linked.
    const Case cases[] = {
        {"version 0, B = 0: the reference", {0, 0, 0, 0, 0, 4}, 4u},
        {"version 0, B set: none", {0, 1, 7, 0, 0, 0, 4}, std::nullopt},
        {"A and B set: nothing follows", {1, 1, 7}, std::nullopt},
        {"version 1, y: R1", {0, 0, 1, 1, 0, 4}, 4u},
        {"version 1, z only: R2", {0, 0, 1, 0, 1, 5}, 5u},
        {"version 3 is version 1", {0, 0, 3, 1, 1, 4, 5}, 4u},
        {"version 1, A = 0, B, y and z: set back to none", {0, 1, 7, 1, 1, 1, 4, 5}, std::nullopt},
        {"version 2: the reference", {1, 0, 2, 9, 9, 6}, 6u},
    };
    for (const Case& c : cases) {
        archive_.Reset();
        ASSERT_TRUE(ParseNode(
            SolidClass,
            [&](StaticSolidFileWriter& writer) {
                writer.Body().U32(Chunk(0x0A));
                for (const u32 word : c.words) {
                    writer.Body().U32(word);
                }
            },
            8))
            << c.what;
        // The full size is expected in the cases without a link too: references that are not used
        // still have to be read.
        EXPECT_EQ(Consumed(Chunk(0x0A)), 4 * c.words.size()) << c.what;
        const std::vector<u32> trees = LinkedTrees(Records<ArchivePool::SolidTreeLinks>());
        EXPECT_EQ(trees, c.tree ? std::vector<u32>{*c.tree} : std::vector<u32>{}) << c.what;
    }
}

TEST_F(SolidNodeReaderTest, AnUnknownTreeVersionFailsTheNode)
{
    EXPECT_FALSE(ParseNode(SolidClass, [](StaticSolidFileWriter& writer) {
        // A and B are 0, so the 4 is the version, one above the highest accepted in the table of
        // the previous test.
        writer.Body().U32(Chunk(0x0A)).U32(0).U32(0).U32(4).U32(0).U32(0);
    }));
    // The chunk was reached and its reader refused it; the node did not fail earlier.
    ASSERT_NE(LastRead(), nullptr);
    EXPECT_FALSE(LastRead()->read);
}

TEST_F(SolidNodeReaderTest, TheTwoWordTreeChunkReadsItsReferencesEvenWithoutALink)
{
    ASSERT_TRUE(ParseNode(
        SolidClass,
        [](StaticSolidFileWriter& writer) {
            // With both words set to 1 the reference to node 3 is read, 12 bytes in all, but gives
            // no link. The tree written next gives the single link, to node 2.
            writer.Body().U32(Chunk(0x0D)).U32(1).U32(1).NodeRef(3);
            solidtest::WriteSolidTree(writer, NodeRefTo(2));
        },
        4));
    EXPECT_EQ(Consumed(Chunk(0x0D)), 12u);
    EXPECT_EQ(LinkedTrees(Records<ArchivePool::SolidTreeLinks>()), std::vector<u32>{2});
    EXPECT_EQ(Records<ArchivePool::SolidTreeLinks>()[0].chunkId, Chunk(0x0D));
}

TEST_F(SolidNodeReaderTest, ASolidInAnotherFileRecordsItsExternalReference)
{
    ASSERT_TRUE(ParseNode(
        SolidClass,
        [](StaticSolidFileWriter& writer) {
            solidtest::WriteSolidExternalTree(writer, 5, NodeRefTo(2));
            // A later reference replaces the first; C = 0 brings a dropped reference instead.
            solidtest::WriteSolidExternalTree(writer, 6, NodeRefTo(3));
            // The three words A, B and C are 0, 1 and 0 here. The chunk leaves the external
            // reference at 6 and adds no link to node 4.
            writer.Body().U32(Chunk(0x11)).U32(0).U32(1).U32(0).NodeRef(4).NoNode();
        },
        8));
    EXPECT_EQ(NodeRefs().FindExternalReference(0), 6u);
    EXPECT_EQ(LinkedTrees(Records<ArchivePool::SolidTreeLinks>()), (std::vector<u32>{2, 3}));
}

TEST_F(SolidNodeReaderTest, LegacyChunkIdsAreReadAsTheSolidsOwn)
{
    ASSERT_TRUE(ParseNode(SolidClass, [](StaticSolidFileWriter& writer) {
        // Ids of another class whose low part counts like the solid's own. They are reported under
        // the solid's ids, 0x01 without payload and 0x07 with 4 bytes.
        writer.Body().U32(0x0A005001u).U32(0x0A005007u).U32(0xEEEEEEEEu);
    }));
    ASSERT_EQ(Reads().size(), 2u);
    EXPECT_EQ(Reads()[0].chunkId, Chunk(0x01));
    EXPECT_EQ(Reads()[1].chunkId, Chunk(0x07));
    EXPECT_EQ(Reads()[1].consumed, 4u);
}

TEST_F(SolidNodeReaderTest, ChunksOutsideTheTableFail)
{
    // One past the last listed chunk, one below the first, where an offset computed unsigned would
    // wrap, and an id away from the class. The 16 bytes handed over rule out a lack of data as the
    // cause.
    for (const u32 chunk : {Chunk(0x13), SolidClass - 1, 0x0900F004u}) {
        EXPECT_FALSE(ReadAlone(DodoFormat::ReadSolidNodeChunk, SolidClass, chunk, std::vector<u8>(16, 0)))
            << std::hex << chunk;
    }
}

TEST_F(SolidNodeReaderTest, PayloadInAChunkThatCarriesNoneFailsTheNode)
{
    EXPECT_FALSE(ParseNode(SolidClass, [](StaticSolidFileWriter& writer) {
        // The word is neither an end nor a chunk that may follow. The failure has to be put down
        // to chunk 0x03, which ought to be empty, and not to the word taken as an id.
        writer.Body().U32(Chunk(0x03)).U32(0x12345678u);
    }));
    EXPECT_EQ(Stream().Report().FirstFailure().chunkId, Chunk(0x03));
    // What may follow: the end, a listed chunk, or a chunk behind a "SKIP" header.
    EXPECT_TRUE(ParseNode(SolidClass, [](StaticSolidFileWriter& writer) {
        writer.Body().U32(Chunk(0x03)).U32(Chunk(0x04));
        // A chunk of a foreign class is accepted here because its header states its size, so it
        // can be passed over unread.
        writer.Body().BeginChunk(0x0777A000u, true).U32(1).EndChunk();
    }));
}

TEST_F(SolidNodeReaderTest, WithoutAnArchiveNothingIsRecorded)
{
    solidtest::SolidParameters parameters;
    ASSERT_TRUE(Parse(solidtest::NodeFile(
                          SolidClass,
                          [&](StaticSolidFileWriter& writer) {
                              solidtest::WriteSolidParameters(writer, parameters);
                              solidtest::WriteSolidTree(writer, NodeRefTo(1));
                          },
                          2),
                      {false, false}));
    // Compares the counts of the pools in one go. Both chunks would add a record if there were an
    // archive, one for the parameters and one for the tree.
    EXPECT_EQ(archive_.Pools().CaptureCounts(), DodoFormat::ArchivePoolCounts{});
}

}  // namespace solid_node_reader_test
