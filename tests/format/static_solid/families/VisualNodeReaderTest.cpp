/*
 * Checks how visual nodes are read into archive records and how their packed vertices are decoded.
 * The first group parses whole nodes and inspects the resulting record, whose spans are offsets
 * into the stream's decoded bytes. The second calls DecodeVisualVertices directly on encoded
 * vertices. Both rest on the same layout: the flags decide which packed words follow the position,
 * and therefore the width a vertex must have.
 */
#include "FamilyReaderFixture.h"

#include "engine/core/binary32/Binary32.h"
#include "format/static_solid/families/PlugNodeReaders.h"
#include "format/static_solid/families/VisualVertexDecoding.h"
#include "support/static_solid/VisualNodeWriters.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace visual_node_reader_test {

using DodoFormat::ArchivePool;
using DodoFormat::DecodedVisualVertex;
using DodoFormat::StaticSolidNodeKey;
using solidtest::IndexedTrianglesClass;
using solidtest::StaticSolidFileWriter;
using solidtest::VisualColourBit;
using solidtest::VisualNormalBit;
using solidtest::VisualVertex;

using VisualNodeReaderTest = solidtest::FamilyReaderTest;

// Vertices under this root class take 28 bytes with both packed words, where the flags alone
// account for 20.
constexpr u32 kWideVertexClass = 0x09010000u;
// With both bits set a vertex is 12 bytes of position, 4 of normal and 4 of colour, 20 in all.
constexpr u32 kBothWords = VisualNormalBit | VisualColourBit;

// Normal components are ten-bit two's complement numbers over 511: 0x1FF is 511 and gives 1, 0x201
// is -511 and gives -1. The second normal therefore decodes to (0, 1, 0).
std::vector<VisualVertex> TwoVertices()
{
    return {{{1, 2, 3}, solidtest::PackVisualNormal(0x1FF, 0, 0x201), solidtest::PackVisualColour(255, 0, 0, 128)},
            {{4, 5, 6}, solidtest::PackVisualNormal(0, 0x1FF, 0), solidtest::PackVisualColour(0, 255, 0, 255)}};
}

// A wrong count is reported without stopping the test, and at() then throws on an empty list
// instead of reading past it. The reference points into the archive's pool, so it must not be used
// after a reset.
const DodoFormat::ArchiveVisualRecord& OnlyVisual(const std::vector<DodoFormat::ArchiveVisualRecord>& visuals)
{
    EXPECT_EQ(visuals.size(), 1u);
    return visuals.at(0);
}

TEST_F(VisualNodeReaderTest, AVisualIsBuiltOverItsChunksAndKeptByKey)
{
    const std::array<float, 6> bounds = {-1, -2, -3, 1, 2, 3};
    ASSERT_TRUE(ParseNode(IndexedTrianglesClass, [&](StaticSolidFileWriter& writer) {
        // Stream types count by their low byte only: 0x102 is four components.
        solidtest::WriteVisualStreams(writer, kBothWords, 2, {0x00000102u, 0}, bounds);
        solidtest::WriteVisualArrays(writer, solidtest::EncodeVisualVertices(kBothWords, TwoVertices()), {7}, {8, 9});
        solidtest::WriteVisualIndices(writer, {0, 1, 1});
    }));
    // Four leading words make 16 bytes. Each stream is a type word plus its data for two vertices,
    // 4 + 32 and 4 + 16. Six floats of bounds and a last word bring the chunk to 100.
    EXPECT_EQ(Consumed(0x0900600Eu), 16u + (4 + 2 * 16) + (4 + 2 * 8) + 24 + 4);
    const auto& visual = OnlyVisual(Records<ArchivePool::Visuals>());
    EXPECT_EQ(visual.key, (StaticSolidNodeKey{0, 0}));
    EXPECT_EQ(visual.flags, kBothWords);
    EXPECT_EQ(visual.vertexCount, 2u);
    EXPECT_EQ(visual.bounds, bounds);
    ASSERT_EQ(visual.streams.size(), 2u);
    EXPECT_EQ(visual.streams[0].componentCount, 4u);
    EXPECT_EQ(visual.streams[0].span.width, 16u);
    // Type 0 is two components, so this stream is 8 bytes per vertex against 16 for the first.
    EXPECT_EQ(visual.streams[1].componentCount, 2u);
    // The second stream's data starts behind the 32 data bytes of the first and its own four-byte
    // type word.
    EXPECT_EQ(visual.streams[1].span.offset, visual.streams[0].span.offset + 32 + 4);
    EXPECT_EQ(visual.vertices.count, 2u);
    EXPECT_EQ(visual.vertices.width, 20u);
    EXPECT_EQ(visual.firstArray.count, 1u);
    EXPECT_EQ(visual.secondArray.count, 2u);
    // Between the two starts lie the single four-byte element of the first array and the four-byte
    // word in front of the second.
    EXPECT_EQ(visual.secondArray.offset, visual.firstArray.offset + 4 + 4);
    EXPECT_EQ(visual.indexCount, 3u);
    EXPECT_TRUE(visual.indices.valid);
    EXPECT_EQ(visual.indices.width, 2u);

    // The vertex span decodes.
    std::vector<DecodedVisualVertex> vertices;
    // The span holds an offset and not a pointer, so it has to be added to the decoded bytes of
    // the stream that was just parsed.
    const u8* body = Stream().Reader().DecodedBytes() + visual.vertices.offset;
    // The arguments after the width are the bytes available and the vertex count: 2 * 20 = 40.
    ASSERT_TRUE(DodoFormat::DecodeVisualVertices(visual.flags, body, visual.vertices.width, 40, 2, vertices));
    EXPECT_EQ(vertices[1].position, (std::array<float, 3>{4, 5, 6}));
    EXPECT_EQ(vertices[1].normal, (std::array<float, 3>{0, 1, 0}));
}

TEST_F(VisualNodeReaderTest, TheWideVertexClassStoresEightMoreBytesPerVertexAndNeverDecodes)
{
    ASSERT_TRUE(ParseNode(kWideVertexClass, [&](StaticSolidFileWriter& writer) {
        solidtest::WriteVisualStreams(writer, kBothWords, 2, {});
        // The last argument adds eight bytes to each vertex: 20 + 8 = 28.
        solidtest::WriteVisualArrays(writer, solidtest::EncodeVisualVertices(kBothWords, TwoVertices(), 8));
    }));
    const auto& visual = OnlyVisual(Records<ArchivePool::Visuals>());
    EXPECT_EQ(visual.vertices.width, 28u);
    EXPECT_EQ(visual.indexCount, 0u);
    std::vector<DecodedVisualVertex> vertices;
    const u8* body = Stream().Reader().DecodedBytes() + visual.vertices.offset;
    // The 56 bytes do match two vertices of 28, so the refusal comes from the width, which differs
    // from the 20 the flags call for.
    EXPECT_FALSE(DodoFormat::DecodeVisualVertices(visual.flags, body, visual.vertices.width, 56, 2, vertices));
}

TEST_F(VisualNodeReaderTest, TheLastIndexArrayOfAnInlineIndexBufferWinsAndNoBufferLeavesNone)
{
    // Two index chunks follow each other in one buffer, the first with two indices and the second
    // with one. A final count of 1, not 3 or 2, shows that the later array replaces the earlier
    // one.
    ASSERT_TRUE(ParseNode(IndexedTrianglesClass, [&](StaticSolidFileWriter& writer) {
        solidtest::WriteVisualStreams(writer, 0, 1, {});
        writer.Body().U32(0x0906A001u).U32(1);
        writer.NodeFeed(0x09057000u);
        writer.Body().U32(0x09057000u).U32(0).U32(2).U16(1).U16(2);
        writer.Body().U32(0x09057000u).U32(0).U32(1).U16(5).End();
    }));
    EXPECT_EQ(OnlyVisual(Records<ArchivePool::Visuals>()).indexCount, 1u);

    // OnlyVisual expects a single record, so the visual of the first parse has to go before the
    // next one is read.
    archive_.Reset();
    ASSERT_TRUE(ParseNode(IndexedTrianglesClass, [&](StaticSolidFileWriter& writer) {
        solidtest::WriteVisualStreams(writer, 0, 1, {});
        solidtest::WriteVisualIndices(writer, {});
    }));
    const auto& visual = OnlyVisual(Records<ArchivePool::Visuals>());
    EXPECT_EQ(visual.indexCount, 0u);
    // A visual without indices is still a good visual; the invalid span is what tells that there
    // is no index data to read.
    EXPECT_FALSE(visual.indices.valid);
}

TEST_F(VisualNodeReaderTest, AnInlineIndexBufferKnowsOnlyItsIndexChunk)
{
    // The unknown chunk sits in the inline buffer, not in the visual, so this also shows that a
    // failure inside a nested node fails the parse of the root.
    EXPECT_FALSE(ParseNode(IndexedTrianglesClass, [&](StaticSolidFileWriter& writer) {
        solidtest::WriteVisualStreams(writer, 0, 1, {});
        writer.Body().U32(0x0906A001u).U32(1);
        writer.NodeFeed(0x09057000u);
        writer.Body().U32(0x09057001u).End();
    }));
}

TEST_F(VisualNodeReaderTest, MalformedVertexStreamsFail)
{
    // In each case a single word departs from zero, so a refusal can be traced to that word.
    struct Case {
        const char* what;
        u32 flags;
        u32 streamType;
        u32 reserved;
    };
    const Case cases[] = {
        {"a stream type above 2", 0, 3, 0},
        {"flag bits 0 to 2", 4, 0, 0},
        {"a reserved word", 0, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ParseNode(IndexedTrianglesClass, [&](StaticSolidFileWriter& writer) {
            writer.Body().U32(0x0900600Eu).U32(c.flags).U32(1).U32(1).U32(c.reserved).U32(c.streamType);
            // The zeros cover one vertex of the widest stream, 16 bytes, then 24 of bounds and a
            // last word. The parse thus has enough bytes for an accepted stream, and a short body
            // is not what makes it fail.
            for (u32 i = 0; i < 16 + 24 + 4; ++i) {
                writer.Body().U8(0);
            }
        })) << c.what;
    }
}

TEST_F(VisualNodeReaderTest, VertexArraysNeedAVisualToComplete)
{
    const std::vector<u8> payload(16, 0);
    // Calling the reader directly means no stream chunk came first, so there is no visual for
    // these arrays to belong to.
    EXPECT_FALSE(ReadAlone(DodoFormat::ReadPlugNodeChunk, IndexedTrianglesClass, 0x0902C004u, payload));
}

// Comparing encodings is stricter than comparing floats: it tells 0 from -0 and shows a result
// that is off by one in the last bit.
u32 Bits(float value)
{
    return Binary32::Encoding(value);
}

TEST(DecodeVisualVertices, PackedNormalsAndColoursDecodeToTheirExactValues)
{
    // The components are chosen at and between the ends of the range: 0x300 is -256, 0x101 is 257,
    // and 0x200 is -512, the one value whose size exceeds the divisor 511.
    const std::vector<VisualVertex> vertices = {
        {{1, 2, 3}, solidtest::PackVisualNormal(0x1FF, 0x201, 0x300), solidtest::PackVisualColour(255, 0, 0, 128)},
        {{0, 0, 0}, solidtest::PackVisualNormal(0x101, 0x200, 0), solidtest::PackVisualColour(0, 255, 0, 255)},
    };
    const std::vector<u8> bytes = solidtest::EncodeVisualVertices(kBothWords, vertices);
    std::vector<DecodedVisualVertex> decoded;
    ASSERT_TRUE(DodoFormat::DecodeVisualVertices(kBothWords, bytes.data(), 20, 40, 2, decoded));
    EXPECT_EQ(decoded[0].position, (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(Bits(decoded[0].normal[0]), 0x3F800000u);
    EXPECT_EQ(Bits(decoded[0].normal[1]), 0xBF800000u);
    // This is -256 / 511, about -0.50098; dividing by 512 would give exactly -0.5 and another
    // encoding.
    EXPECT_EQ(Bits(decoded[0].normal[2]), 0xBF004020u);
    EXPECT_EQ(Bits(decoded[1].normal[0]), 0x3F00C060u);
    // -512 / 511 is about -1.00196. The decoder does not clamp, so a component may lie slightly
    // below -1.
    EXPECT_EQ(Bits(decoded[1].normal[1]), 0xBF804020u);
    // Red, green, blue, alpha: 1, 0, 0 and 128 / 255.
    EXPECT_EQ(Bits(decoded[0].colour[0]), 0x3F800000u);
    EXPECT_EQ(Bits(decoded[0].colour[1]), 0x00000000u);
    EXPECT_EQ(Bits(decoded[0].colour[2]), 0x00000000u);
    // 128 / 255 is about 0.50196, rounded to the nearest float.
    EXPECT_EQ(Bits(decoded[0].colour[3]), 0x3F008081u);
    EXPECT_EQ(decoded[1].colour, (std::array<float, 4>{0, 1, 0, 1}));
}

TEST(DecodeVisualVertices, WithoutPackedWordsTheDefaultsStand)
{
    // With no flag set the encoder writes the position alone, 12 bytes, and the decoder has to
    // supply an upward normal and opaque white.
    const std::vector<u8> bytes = solidtest::EncodeVisualVertices(0, {{{7, 8, 9}, 0, 0}});
    std::vector<DecodedVisualVertex> decoded;
    ASSERT_TRUE(DodoFormat::DecodeVisualVertices(0, bytes.data(), 12, 12, 1, decoded));
    EXPECT_EQ(decoded[0].normal, (std::array<float, 3>{0, 1, 0}));
    EXPECT_EQ(decoded[0].colour, (std::array<float, 4>{1, 1, 1, 1}));

    // Only the colour: its word follows the position.
    const std::vector<u8> coloured =
        solidtest::EncodeVisualVertices(VisualColourBit, {{{0, 0, 0}, 0, solidtest::PackVisualColour(0, 0, 255, 0)}});
    // Without a normal word the colour sits at byte 12 and the vertex is 16 bytes wide. The output
    // vector is reused, so the default white from the previous call must be replaced.
    ASSERT_TRUE(DodoFormat::DecodeVisualVertices(VisualColourBit, coloured.data(), 16, 16, 1, decoded));
    EXPECT_EQ(decoded[0].colour, (std::array<float, 4>{0, 0, 1, 0}));
}

TEST(DecodeVisualVertices, RefusesWhatDoesNotMatchItsFlags)
{
    const std::vector<u8> bytes(64, 0);
    std::vector<DecodedVisualVertex> decoded;
    // The refusals in turn: no bytes, no vertices, a width of 16 where flags of 0 need 12, and 31
    // bytes where two vertices need 32.
    EXPECT_FALSE(DodoFormat::DecodeVisualVertices(0, nullptr, 12, 64, 1, decoded));
    EXPECT_FALSE(DodoFormat::DecodeVisualVertices(0, bytes.data(), 12, 64, 0, decoded));
    EXPECT_FALSE(DodoFormat::DecodeVisualVertices(0, bytes.data(), 16, 64, 1, decoded));
    EXPECT_FALSE(DodoFormat::DecodeVisualVertices(VisualNormalBit, bytes.data(), 16, 31, 2, decoded));
    // Exactly 2 * 16 bytes are enough, which puts the limit between 31 and 32.
    EXPECT_TRUE(DodoFormat::DecodeVisualVertices(VisualNormalBit, bytes.data(), 16, 32, 2, decoded));
}

}  // namespace visual_node_reader_test
