/*
 * Reads and writes vertex streams through the node archive and compares them with byte sequences
 * built by hand. Bytes, Word and StreamHead spell out the stored layout, while Read and Write wrap
 * an archive around a memory buffer and report its state. The first tests fix the exact bytes of
 * valid streams in both directions. The later ones damage single fields, cut the input short or
 * nest it deeply, and expect a failed archive with a null node.
 */
#include "engine/rendering/VertexStreamFixtures.h"
#include "format/archive/CClassicBufferMemory.h"
#include "format/archive/CSystemArchiveNod.h"
#include "format/assets/ArchiveVertexStreamNode.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace archived_vertex_stream_test {

using namespace DodoFormat;

using vertex_stream_fixtures::Bits;
using vertex_stream_fixtures::Decl;
using vertex_stream_fixtures::MakeStream;
using vertex_stream_fixtures::Vec3Decl;
using vertex_stream_fixtures::Vec3Values;
using vertex_stream_fixtures::ZeroDecl;

// Serves twice in a stream's head: as the class id of the node and as the id of its one chunk.
constexpr u32 kClass = 0x09056000u;
constexpr u32 kEnd = 0xFACADE01u;

// Little-endian bytes, built field by field.
class Bytes {
public:
    Bytes& U32(u32 v)
    {
        // The lowest byte goes first whatever the host's byte order, so 0x01020304 is stored as 04
        // 03 02 01.
        for (int b = 0; b < 4; ++b) {
            bytes_.push_back(static_cast<u8>(v >> (8 * b)));
        }
        return *this;
    }
    Bytes& U16(u16 v)
    {
        bytes_.push_back(static_cast<u8>(v));
        bytes_.push_back(static_cast<u8>(v >> 8));
        return *this;
    }
    // Stores the float's bit pattern unchanged, so the comparison with written bytes is exact.
    Bytes& F32(float v) { return U32(std::bit_cast<u32>(v)); }
    Bytes& Floats(std::initializer_list<float> values)
    {
        for (float v : values) {
            F32(v);
        }
        return *this;
    }
    Bytes& Zeros(std::size_t n)
    {
        bytes_.insert(bytes_.end(), n, 0);
        return *this;
    }
    const std::vector<u8>& Get() const { return bytes_; }

private:
    std::vector<u8> bytes_;
};

// Packs one declaration head: declaration in bits 0 to 8, type from bit 9, stride in bytes from
// bit 18, space from bit 27, then one bit each for own data and for skip. Word(0, 2, 40, 0, true)
// gives 0x40A00400. Values aren't masked, so one that is too large would spill into the next
// field.
u32 Word(u32 declaration, u32 type, u32 stride, u32 space, bool hasData, bool skip = false)
{
    return declaration | (type << 9) | (stride << 18) | (space << 27) | (hasData ? 1u << 30 : 0u)
        | (skip ? 1u << 31 : 0u);
}

// Node head and chunk head of a new stream without a model.
Bytes StreamHead(u32 index, u32 vertexCount, u32 flags, u32 declarationCount)
{
    Bytes bytes;
    // Seven words: table index, class, chunk, vertex count, flags, model reference and declaration
    // count. 0xFFFFFFFF is the reference to no node. In the flags, 1 is static, 2 is dirty and 8
    // is dirty vision, so the usual 3 means static and dirty.
    bytes.U32(index).U32(kClass).U32(kClass).U32(vertexCount).U32(flags).U32(0xFFFFFFFFu).U32(declarationCount);
    return bytes;
}

struct ReadResult {
    bool ok = false;
    CMwNodRef<CMwNod> node;
    std::size_t tableSize = 0;
    bool tableHoldsNode = false;
};

// Reads a single node reference. The node pointer, the archive's state and the node table are
// recorded separately, because a failed read has to be right in all three.
ReadResult Read(const std::vector<u8>& bytes)
{
    CClassicBufferMemory buffer(bytes.data(), static_cast<u32>(bytes.size()));
    CSystemArchiveNod archive(&buffer, false, ArchiveVertexStreamNode);
    CMwNod* node = reinterpret_cast<CMwNod*>(&buffer);  // must be overwritten
    archive.TransferNode(node);
    ReadResult result;
    result.ok = archive.IsOk();
    // The result takes its reference while the archive is still alive; the archive and its table
    // are gone once this function returns.
    result.node.MwSetNod(node);
    result.tableSize = archive.Nodes().size();
    for (const auto& entry : archive.Nodes()) {
        // Empty table slots are skipped, so a null node is never reported as held.
        result.tableHoldsNode = result.tableHoldsNode || (entry && entry.Get() == node);
    }
    return result;
}

// Writes one node reference and returns the bytes written. A caller that expects a failure passes
// ok to see the archive's state.
std::vector<u8> Write(CMwNod* node, bool* ok = nullptr)
{
    CClassicBufferMemory buffer;
    CSystemArchiveNod archive(&buffer, true, ArchiveVertexStreamNode);
    archive.TransferNode(node);
    if (ok != nullptr) {
        *ok = archive.IsOk();
    }
    return buffer.Bytes();
}

// The two-vertex stream with Position, Normal and TexCoord0.
CMwNodRef<CPlugVertexStream> ExampleStream()
{
    return MakeStream(2, {Vec3Decl(EPlugVDcl_Position, {GmVec3{1, 2, 3}, GmVec3{4, 5, 6}}),
                          Vec3Decl(EPlugVDcl_Normal, {GmVec3{0, 1, 0}, GmVec3{0, 0, 1}}),
                          Decl(EPlugVDcl_TexCoord0, VertexAttributeValues(std::vector<GmVec2>{{0.25f, 0.5f}, {1, 0}}))});
}

// The stored form of ExampleStream, 144 bytes long. Position and Normal share one block of 40
// bytes per vertex: three floats each, then four floats of zero. Normal has no data of its own and
// names its source instead, declaration 0 at byte offset 12. TexCoord0 has its own block of 8
// bytes per vertex.
std::vector<u8> ExampleBytes()
{
    Bytes bytes = StreamHead(0, 2, 3, 3);
    bytes.U32(Word(0, 2, 40, 0, true))
        .Floats({1, 2, 3, 0, 1, 0, 0, 0, 0, 0})
        .Floats({4, 5, 6, 0, 0, 1, 0, 0, 0, 0})
        .U32(Word(5, 2, 40, 1, false))
        .U16(0)
        .U16(12)
        .U32(Word(10, 1, 8, 2, true))
        .Floats({0.25f, 0.5f, 1, 0})
        .U32(kEnd);
    return bytes.Get();
}

// Gives null for a missing node or one of another class. The pointer is borrowed, so the
// ReadResult has to outlive it.
CPlugVertexStream* AsStream(const ReadResult& result)
{
    return dynamic_cast<CPlugVertexStream*>(result.node.Get());
}


TEST(ArchivedVertexStream, WritesTheExampleByteForByte)
{
    auto stream = ExampleStream();
    bool ok = false;
    EXPECT_EQ(Write(stream.Get(), &ok), ExampleBytes());
    EXPECT_TRUE(ok);
}

TEST(ArchivedVertexStream, ReadsTheExampleBackAndWritesItAgain)
{
    const ReadResult result = Read(ExampleBytes());
    ASSERT_TRUE(result.ok);
    CPlugVertexStream* stream = AsStream(result);
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(result.tableHoldsNode);
    EXPECT_EQ(stream->VertexCount(), 2u);
    EXPECT_TRUE(stream->IsStatic());
    EXPECT_TRUE(stream->IsDirty());
    // Follows from the stored flags, 3, in which the bit for 8 is not set.
    EXPECT_FALSE(stream->DirtyVision());
    auto expected = ExampleStream();
    ASSERT_EQ(stream->DataDeclarations().size(), 3u);
    EXPECT_EQ(Bits(Vec3Values(*stream, EPlugVDcl_Position)), Bits(Vec3Values(*expected, EPlugVDcl_Position)));
    EXPECT_EQ(Bits(Vec3Values(*stream, EPlugVDcl_Normal)), Bits(Vec3Values(*expected, EPlugVDcl_Normal)));
    const auto& coords = *stream->AttributeValues(EPlugVDcl_TexCoord0)->Values<GmVec2>();
    EXPECT_EQ(coords[0].x, 0.25f);
    EXPECT_EQ(coords[1].x, 1.0f);
    // Writing the stream just read must give the same bytes, so nothing in the stored form was
    // lost on the way in.
    EXPECT_EQ(Write(stream), ExampleBytes());
}

TEST(ArchivedVertexStream, NonCanonicalDeclarationsGetBlocksOfTheirOwn)
{
    std::vector<GxBGRAColor> colors{GxBGRAColor{0x01020304u}};
    auto stream = MakeStream(1, {Vec3Decl(EPlugVDcl_Position, {GmVec3{1, 2, 3}}),
                                 Decl(EPlugVDcl_Color0, VertexAttributeValues(colors), true)});
    stream->SetDirty(0);
    stream->SetDirtyVision(1);  // sets dirty again
    // Needed a second time because of the line above. The stream is now dirty for vision only,
    // which is stored as 1 | 8; without this call the dirty bit 2 would be written too.
    stream->SetDirty(0);
    Bytes expected;
    expected.U32(0).U32(kClass).U32(kClass).U32(1).U32(1u | 8u).U32(0xFFFFFFFFu).U32(2)
        .U32(Word(0, 2, 40, 0, true)).Floats({1, 2, 3, 0, 0, 0, 0, 0, 0, 0})
        .U32(Word(8, 4, 4, 2, true, true)).U32(0x01020304u)
        .U32(kEnd);
    EXPECT_EQ(Write(stream.Get()), expected.Get());

    auto float4 = MakeStream(1, {Decl(EPlugVDcl_Position, VertexAttributeValues(std::vector<GmVec4>{{1, 2, 3, 4}}))});
    Bytes expected4 = StreamHead(0, 1, 3, 1);
    // With four components, Position no longer fits the 40-byte layout and is written in a plain
    // block of 16 bytes per vertex.
    expected4.U32(Word(0, 3, 16, 0, true)).Floats({1, 2, 3, 4}).U32(kEnd);
    EXPECT_EQ(Write(float4.Get()), expected4.Get());

    const ReadResult back = Read(expected.Get());
    ASSERT_TRUE(back.ok);
    CPlugVertexStream* read = AsStream(back);
    EXPECT_TRUE(read->DirtyVision());
    EXPECT_FALSE(read->IsDirty());
    EXPECT_TRUE(read->DataFindByDecl(EPlugVDcl_Color0)->SkipVision());
    VertexAttributeValue value;
    ASSERT_TRUE(read->AttributeValueAt(EPlugVDcl_Color0, 0, value));
    EXPECT_EQ(std::get<GxBGRAColor>(value).value, 0x01020304u);
}

// The values sit at the limits of their types and are compared as raw integers. A conversion on
// the way would show: the half pattern 0xFFFF is not a number and could not be checked as a float.
TEST(ArchivedVertexStream, PackedTypesRoundTrip)
{
    VertexAttributeValues shorts(EPlugVDclType_Short4N, 2);
    shorts.SetValueAt(1, VertexShort4N{{-1, 2, -32768, 32767}});
    VertexAttributeValues halves(EPlugVDclType_Half2, 2);
    halves.SetValueAt(0, VertexHalf2{{0x3C00, 0xFFFF}});
    VertexAttributeValues bytes(EPlugVDclType_UByte4, 2);
    bytes.SetValueAt(1, VertexUByte4{{1, 2, 3, 255}});
    auto stream = MakeStream(2, {Decl(EPlugVDcl_BlendIndices, bytes), Decl(EPlugVDcl_Normal1, shorts),
                                 Decl(EPlugVDcl_TexCoord3, halves)});
    const std::vector<u8> written = Write(stream.Get());
    const ReadResult back = Read(written);
    ASSERT_TRUE(back.ok);
    CPlugVertexStream* read = AsStream(back);
    VertexAttributeValue value;
    ASSERT_TRUE(read->AttributeValueAt(EPlugVDcl_Normal1, 1, value));
    EXPECT_EQ(std::get<VertexShort4N>(value).value[2], -32768);
    ASSERT_TRUE(read->AttributeValueAt(EPlugVDcl_TexCoord3, 0, value));
    EXPECT_EQ(std::get<VertexHalf2>(value).value[1], 0xFFFF);
    ASSERT_TRUE(read->AttributeValueAt(EPlugVDcl_BlendIndices, 1, value));
    EXPECT_EQ(std::get<VertexUByte4>(value).value[3], 255);
    EXPECT_EQ(Write(read), written);
}

TEST(ArchivedVertexStream, ModelledStreamWritesTheModelInsideItsChunk)
{
    auto model = MakeStream(1, {ZeroDecl(EPlugVDcl_TexCoord0, EPlugVDclType_Float2, 1)});
    auto stream = MakeMwNod<CPlugVertexStream>();
    stream->SetStreamModel(model.Get());
    Bytes expected;
    // The outer stream takes index 0 before its model takes index 1, and the model is written
    // complete, with its own end marker, where the reference stands. A stream with a model has no
    // declaration count or declarations of its own, so its end marker comes right after. Its
    // vertex count of 1 comes from the model.
    expected.U32(0).U32(kClass).U32(kClass).U32(1).U32(3)
        .U32(1).U32(kClass).U32(kClass).U32(1).U32(3).U32(0xFFFFFFFFu).U32(1)
        .U32(Word(10, 1, 8, 2, true)).Floats({0, 0}).U32(kEnd)
        .U32(kEnd);
    EXPECT_EQ(Write(stream.Get()), expected.Get());

    const ReadResult back = Read(expected.Get());
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.tableSize, 2u);
    CPlugVertexStream* read = AsStream(back);
    ASSERT_NE(read->StreamModel(), nullptr);
    EXPECT_EQ(read->VertexCount(), 1u);

    // A second reference to a stream already read is just its index.
    CClassicBufferMemory buffer;
    CSystemArchiveNod archive(&buffer, true, ArchiveVertexStreamNode);
    CMwNod* node = stream.Get();
    archive.TransferNode(node);
    const std::size_t before = buffer.Bytes().size();
    archive.TransferNode(node);
    // Index 0 as four bytes, with no class id or chunk behind it.
    EXPECT_EQ(std::vector<u8>(buffer.Bytes().begin() + static_cast<std::ptrdiff_t>(before), buffer.Bytes().end()),
              (std::vector<u8>{0, 0, 0, 0}));
}

TEST(ArchivedVertexStream, NodeReferenceForms)
{
    const ReadResult none = Read(Bytes().U32(0xFFFFFFFFu).Get());
    EXPECT_TRUE(none.ok);
    EXPECT_EQ(none.node.Get(), nullptr);

    // An index this large is refused outright, before any class id is needed.
    const ReadResult tooLarge = Read(Bytes().U32(0x100000u).Get());
    EXPECT_FALSE(tooLarge.ok);
    EXPECT_EQ(tooLarge.node.Get(), nullptr);

    const ReadResult otherClass = Read(Bytes().U32(3).U32(0x09057000u).Get());
    EXPECT_FALSE(otherClass.ok);
    // The refused class must not leave the table grown to make room for index 3.
    EXPECT_EQ(otherClass.tableSize, 0u);

    // Starts as true, so the false expected below has to come from Write. A plain CPlug is no
    // vertex stream and can't be written, whereas a null node is a valid reference to nothing.
    bool ok = true;
    auto plain = MakeMwNod<CPlug>();
    Write(plain.Get(), &ok);
    EXPECT_FALSE(ok);
    Write(nullptr, &ok);
    EXPECT_TRUE(ok);
}

// Each row is one stored node reference with a single point of interest and the expected outcome.
// The accepted rows mark where a limit ends, next to the refused ones.
TEST(ArchivedVertexStream, ChunkChecks)
{
    struct Case {
        std::string name;
        std::vector<u8> bytes;
        bool ok;
    };
    std::vector<Case> cases;
    cases.push_back({"too many vertices", (StreamHead(0, 0x10000001u, 3, 0).U32(kEnd)).Get(), false});
    // Declaration ids go up to 21, which makes 22 the largest possible count.
    cases.push_back({"23 declarations", (StreamHead(0, 1, 3, 23)).Get(), false});
    cases.push_back({"no declarations", (StreamHead(0, 7, 3, 0).U32(kEnd)).Get(), true});
    cases.push_back({"declaration 22", (StreamHead(0, 1, 3, 1).U32(Word(22, 0, 4, 2, true)).F32(0).U32(kEnd)).Get(), false});
    cases.push_back({"type 17", (StreamHead(0, 1, 3, 1).U32(Word(3, 17, 4, 2, true)).F32(0).U32(kEnd)).Get(), false});
    cases.push_back({"wrong space", (StreamHead(0, 1, 3, 1).U32(Word(3, 0, 4, 0, true)).F32(0).U32(kEnd)).Get(), false});
    // Type 0 takes 4 bytes per vertex and can't fit into a stride of 2. In the next row the stride
    // of 8 is wider than needed, which is allowed: the extra 4 bytes belong to the block.
    cases.push_back({"short stride", (StreamHead(0, 1, 3, 1).U32(Word(3, 0, 2, 2, true)).F32(0).U32(kEnd)).Get(), false});
    cases.push_back({"wider stride", (StreamHead(0, 1, 3, 1).U32(Word(3, 0, 8, 2, true)).F32(0).F32(1).U32(kEnd)).Get(), true});
    // 0x10000000 vertices of 16 bytes come to 2 to the power of 32, one more than a 32-bit size
    // can hold.
    cases.push_back({"stride 16 division", (StreamHead(0, 0x10000000u, 3, 1).U32(Word(2, 3, 16, 2, true))).Get(), false});
    // Declarations have to come in rising order of their ids. Together with the next row this
    // rules out both a wrong order and a duplicate.
    cases.push_back({"Normal before Position",
                     (StreamHead(0, 1, 3, 2).U32(Word(5, 2, 12, 1, true)).Zeros(12).U32(Word(0, 2, 12, 0, true)).Zeros(12).U32(kEnd)).Get(),
                     false});
    cases.push_back({"two Positions",
                     (StreamHead(0, 1, 3, 2).U32(Word(0, 2, 12, 0, true)).Zeros(12).U32(Word(0, 2, 12, 0, true)).Zeros(12).U32(kEnd)).Get(),
                     false});
    // Each of the two declarations names the other as its source, and neither has data.
    cases.push_back({"source without data",
                     (StreamHead(0, 1, 3, 2).U32(Word(0, 2, 40, 0, false)).U16(1).U16(0).U32(Word(5, 2, 40, 1, false)).U16(0).U16(12).U32(kEnd)).Get(),
                     false});
    // With two declarations the source may be 0 or 1.
    cases.push_back({"source out of range",
                     (StreamHead(0, 1, 3, 2).U32(Word(0, 2, 40, 0, true)).Zeros(40).U32(Word(5, 2, 40, 1, false)).U16(2).U16(12).U32(kEnd)).Get(),
                     false});
    // A declaration that borrows a block must state the stride of that block, here 40.
    cases.push_back({"other stride",
                     (StreamHead(0, 1, 3, 2).U32(Word(0, 2, 40, 0, true)).Zeros(40).U32(Word(5, 2, 36, 1, false)).U16(0).U16(12).U32(kEnd)).Get(),
                     false});
    // A Float3 at offset 29 would end at byte 41 of a 40-byte stride; 28 is the last offset that
    // fits.
    cases.push_back({"offset past the stride",
                     (StreamHead(0, 1, 3, 2).U32(Word(0, 2, 40, 0, true)).Zeros(40).U32(Word(5, 2, 40, 1, false)).U16(0).U16(29).U32(kEnd)).Get(),
                     false});
    cases.push_back({"other chunk", Bytes().U32(0).U32(kClass).U32(0x09056001u).Get(), false});
    cases.push_back({"bad end marker", (StreamHead(0, 1, 3, 0).U32(0xFACADE02u)).Get(), false});
    // The model reference is index 0, the very stream that is still being read.
    cases.push_back({"self model", Bytes().U32(0).U32(kClass).U32(kClass).U32(1).U32(3).U32(0).U32(kEnd).Get(), false});
    // The same vertex count as in the first row, but accepted: it is not held to that limit when
    // the stream has a model.
    cases.push_back({"model with many vertices",
                     Bytes().U32(0).U32(kClass).U32(kClass).U32(0x10000001u).U32(3)
                         .U32(1).U32(kClass).U32(kClass).U32(0).U32(3).U32(0xFFFFFFFFu).U32(0).U32(kEnd)
                         .U32(kEnd).Get(),
                     true});
    for (const Case& c : cases) {
        const ReadResult result = Read(c.bytes);
        EXPECT_EQ(result.ok, c.ok) << c.name;
        // A node comes back exactly when the archive is ok; a partly read stream is not handed
        // out.
        EXPECT_EQ(result.node.Get() != nullptr, c.ok) << c.name;
        if (!c.ok) {
            EXPECT_FALSE(result.tableHoldsNode) << c.name;
        }
    }
}

// 0x10000000 vertices of 12 bytes come to 0xC0000000, which still fits into 32 bits, unlike the
// 16-byte stride refused above. Only 64 bytes follow, so the read has to stop at the end of the
// input.
TEST(ArchivedVertexStream, Float3BlockOfStride12PassesTheDivisionCheck)
{
    // Passes the check and then runs out of bytes, failing cleanly.
    const ReadResult result = Read(StreamHead(0, 0x10000000u, 3, 1).U32(Word(0, 2, 12, 0, true)).Zeros(64).Get());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.node.Get(), nullptr);
}

TEST(ArchivedVertexStream, FlagBitTwoIsIgnoredAndUnknownBlocksDecodeGenerally)
{
    // TexCoord0 refers into a 40-byte Position block at offset 12.
    Bytes bytes = StreamHead(0, 1, 3u | 4u, 2);
    bytes.U32(Word(0, 2, 40, 0, true)).Floats({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})
        .U32(Word(10, 1, 40, 2, false)).U16(0).U16(12)
        .U32(kEnd);
    const ReadResult result = Read(bytes.Get());
    ASSERT_TRUE(result.ok);
    CPlugVertexStream* stream = AsStream(result);
    EXPECT_TRUE(stream->IsStatic());
    EXPECT_TRUE(stream->IsDirty());
    EXPECT_FALSE(stream->DirtyVision());
    const auto& coords = *stream->AttributeValues(EPlugVDcl_TexCoord0)->Values<GmVec2>();
    // Byte offset 12 is the fourth float of the block, so the pair is 4 and 5, while Position
    // still reads the first three.
    EXPECT_EQ(coords[0].x, 4.0f);
    EXPECT_EQ(coords[0].y, 5.0f);
    EXPECT_EQ(Bits(Vec3Values(*stream, EPlugVDcl_Position)[0]), Bits(GmVec3{1, 2, 3}));
}

TEST(ArchivedVertexStream, TruncatedInputFailsAtEveryCut)
{
    const std::vector<u8> bytes = ExampleBytes();
    // Covers each prefix, from no bytes at all up to one byte short. Cuts in the last four bytes
    // have the vertex data complete and still fail, because the end marker is part of the chunk.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        const ReadResult result = Read(std::vector<u8>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_FALSE(result.ok) << cut;
        EXPECT_EQ(result.node.Get(), nullptr) << cut;
        EXPECT_FALSE(result.tableHoldsNode) << cut;
    }
}

TEST(ArchivedVertexStream, DeeplyNestedModelsFailInsteadOfExhaustingTheStack)
{
    Bytes bytes;
    const u32 depth = 5000;
    for (u32 i = 0; i < depth; ++i) {
        // Five words per level and no model reference after them: the next level's index stands in
        // that place, so each stream opens another one as its model. The reader descends a level
        // each time, which is why it needs a bound on the depth.
        bytes.U32(i).U32(kClass).U32(kClass).U32(0).U32(3);
    }
    bytes.U32(0xFFFFFFFFu);
    const ReadResult result = Read(bytes.Get());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.node.Get(), nullptr);
}

TEST(ArchivedVertexStream, FailedReferenceLeavesAnExistingEntryAlone)
{
    auto existing = MakeStream(1, {});
    std::vector<u8> bytes = Bytes().U32(0).Get();
    CClassicBufferMemory buffer(bytes.data(), static_cast<u32>(bytes.size()));
    CSystemArchiveNod archive(&buffer, false, ArchiveVertexStreamNode);
    // Fills slot 0 in advance, so the stored index 0 is a reference to a known node and needs no
    // class id or chunk behind it.
    archive.Nodes().emplace_back(existing.Get());
    CMwNod* node = nullptr;
    ArchiveVertexStreamNode(archive, node, archive.Nodes());
    EXPECT_TRUE(archive.IsOk());
    EXPECT_EQ(node, existing.Get());
    // Nothing left to read: the next reference fails, the entry stays.
    ArchiveVertexStreamNode(archive, node, archive.Nodes());
    EXPECT_FALSE(archive.IsOk());
    // The first call left the pointer at the existing stream, so null here shows that the failed
    // call cleared it.
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(archive.Nodes()[0].Get(), existing.Get());
}

}  // namespace archived_vertex_stream_test
