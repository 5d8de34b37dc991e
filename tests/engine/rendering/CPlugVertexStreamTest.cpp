/*
 * Exercises a vertex stream: a vertex count plus a sorted list of typed attribute records, which
 * may be shared from another stream acting as its model. The tests build small streams with the
 * fixture helpers, run one operation, then read back the declaration order, raw values, count and
 * flags. Refused operations are checked as closely as accepted ones, because a refusal has to
 * leave the stream as it was. Many tests clear the dirty flag just before the step under test,
 * since earlier setup steps may have raised it. Floats are mostly compared through Bits, so exact
 * results matter rather than near ones.
 */
#include "engine/core/gx/GxTexCoordSet.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/rendering/CPlugVertexStream.h"

#include "VertexStreamFixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace c_plug_vertex_stream_test {

using vertex_stream_fixtures::Bits;
using vertex_stream_fixtures::Decl;
using vertex_stream_fixtures::MakeStream;
using vertex_stream_fixtures::Vec3Decl;
using vertex_stream_fixtures::Vec3Values;
using vertex_stream_fixtures::ZeroDecl;
using SDataDecl = CPlugVertexStream::SDataDecl;

// Reduces a stream to its declarations in stored order, so a single comparison checks both which
// records exist and how they are sorted. Types, spaces and values are not covered and need their
// own checks.
std::vector<EPlugVDcl> DeclarationsOf(const CPlugVertexStream& stream)
{
    std::vector<EPlugVDcl> declarations;
    for (const SDataDecl& record : stream.DataDeclarations()) {
        declarations.push_back(record.Declaration());
    }
    return declarations;
}

// Returns the transform by value so that it can be written inline as a SetMultAt argument or used
// as a starting point for a shifted one.
GmIso4 Identity()
{
    GmIso4 iso;
    iso.SetIdentity();
    return iso;
}


// Normal is handed in before Position, so the expected order can only come from sorting inside
// ReplaceContent.
TEST(CPlugVertexStream, ReplaceContentSortsAndInstalls)
{
    CPlugVertexStream stream;
    std::vector<SDataDecl> declarations;
    declarations.push_back(ZeroDecl(EPlugVDcl_Normal, EPlugVDclType_Float3, 3));
    declarations.push_back(ZeroDecl(EPlugVDcl_Position, EPlugVDclType_Float3, 3));
    ASSERT_TRUE(stream.ReplaceContent(3, std::move(declarations)));
    EXPECT_EQ(DeclarationsOf(stream), (std::vector<EPlugVDcl>{EPlugVDcl_Position, EPlugVDcl_Normal}));
    EXPECT_EQ(stream.VertexCount(), 3u);

    CPlugVertexStream empty;
    // Cleared first, so that a raised flag at the end could only come from ReplaceContent.
    empty.SetDirty(0);
    // An empty declaration list is valid with a nonzero count: the 5 is stored on its own and is
    // not derived from the records.
    EXPECT_TRUE(empty.ReplaceContent(5, {}));
    EXPECT_EQ(empty.VertexCount(), 5u);
    EXPECT_TRUE(empty.DataDeclarations().empty());
    EXPECT_FALSE(empty.IsDirty());  // installing content touches no flag
}

// Each case breaks one content rule. The target starts with one TexCoord0 vertex, so a partly
// applied replacement would show up as a count of 3 or as a different declaration.
TEST(CPlugVertexStream, ReplaceContentRefusesInvalidContentWithoutChange)
{
    struct Case {
        std::string name;
        std::vector<SDataDecl> declarations;
    };
    std::vector<Case> cases;
    cases.push_back({"duplicate", {}});
    cases.back().declarations.push_back(ZeroDecl(EPlugVDcl_Position, EPlugVDclType_Float3, 3));
    cases.back().declarations.push_back(ZeroDecl(EPlugVDcl_Position, EPlugVDclType_Float3, 3));
    // Two values for the three vertices requested below: a record must hold one value per vertex.
    cases.push_back({"short values", {}});
    cases.back().declarations.push_back(ZeroDecl(EPlugVDcl_Position, EPlugVDclType_Float3, 2));
    // The type and value count are fine here; only the space is wrong, because a Normal record
    // belongs in Direction space.
    cases.push_back({"wrong space", {}});
    cases.back().declarations.emplace_back(EPlugVDcl_Normal, EPlugVDclType_Float3, EPlugVDclSpace::Point, false,
                                           VertexAttributeValues(EPlugVDclType_Float3, 3));
    // The cast builds a declaration value outside the accepted range, which has to be rejected
    // before it is used for anything else.
    cases.push_back({"declaration 22", {}});
    cases.back().declarations.emplace_back(static_cast<EPlugVDcl>(22), EPlugVDclType_Float3,
                                           EPlugVDclSpace::Invariant, false,
                                           VertexAttributeValues(EPlugVDclType_Float3, 3));
    // The record claims Float4 while its values are Float3; the two types have to agree.
    cases.push_back({"values of another type", {}});
    cases.back().declarations.emplace_back(EPlugVDcl_Position, EPlugVDclType_Float4, EPlugVDclSpace::Point, false,
                                           VertexAttributeValues(EPlugVDclType_Float3, 3));
    cases.push_back({"unmaterialized type", {}});
    cases.back().declarations.emplace_back(EPlugVDcl_Position, EPlugVDclType_Unused, EPlugVDclSpace::Point, false,
                                           VertexAttributeValues(EPlugVDclType_Float1, 3));

    // A new target is built per case so that one failing case cannot disturb the next. The loop
    // variable is non-const because its declarations are moved out; the name stays intact for the
    // failure messages.
    for (Case& c : cases) {
        auto stream = MakeStream(1, {Vec3Decl(EPlugVDcl_TexCoord0, {GmVec3{1, 2, 3}})});
        ASSERT_TRUE(stream);
        EXPECT_FALSE(stream->ReplaceContent(3, std::move(c.declarations))) << c.name;
        EXPECT_EQ(stream->VertexCount(), 1u) << c.name;
        EXPECT_EQ(DeclarationsOf(*stream), std::vector<EPlugVDcl>{EPlugVDcl_TexCoord0}) << c.name;
    }
}

TEST(CPlugVertexStream, QueriesReadTheDeclarations)
{
    auto stream = MakeStream(2, {ZeroDecl(EPlugVDcl_Position, EPlugVDclType_Float3, 2),
                                 ZeroDecl(EPlugVDcl_Normal, EPlugVDclType_Float3, 2),
                                 ZeroDecl(EPlugVDcl_Color0, EPlugVDclType_ColorD3D, 2)});
    ASSERT_TRUE(stream);
    // Two Float3 records of 12 bytes each plus one 4-byte packed colour: 12 + 12 + 4 = 28.
    EXPECT_EQ(stream->GetStrideTotal(), 28u);
    // 99 is a marker value, used to prove that a failed lookup still writes the index.
    u32 index = 99;
    EXPECT_EQ(stream->DataFindByDecl(EPlugVDcl_Position1, &index), nullptr);
    // The miss reports 1, the slot between Position at 0 and Normal at 1, so callers must test the
    // returned pointer and not the index.
    EXPECT_EQ(index, 1u);
    ASSERT_NE(stream->DataFindByDecl(EPlugVDcl_Color0, &index), nullptr);
    EXPECT_EQ(index, 2u);
    EXPECT_NE(stream->GmVec3AttributeData(EPlugVDcl_Normal), nullptr);
    // The Color0 record exists, but its packed type is not Float3, so typed access yields null
    // instead of reinterpreting the data.
    EXPECT_EQ(stream->GmVec3AttributeData(EPlugVDcl_Color0), nullptr);
    VertexAttributeValue value;
    EXPECT_TRUE(stream->AttributeValueAt(EPlugVDcl_Color0, 1, value));
    // With two vertices the last valid index is 1, so 2 is the first one refused.
    EXPECT_FALSE(stream->AttributeValueAt(EPlugVDcl_Color0, 2, value));
    GxTexCoordSet set;
    EXPECT_FALSE(stream->GetTexCoordSet(EPlugVDcl_Position, set));
    EXPECT_EQ(stream->TexCoordDeclarationCount(), 0u);

    auto coords = MakeStream(1, {ZeroDecl(EPlugVDcl_TexCoord2, EPlugVDclType_Float2, 1)});
    // The count is the highest texture coordinate index plus one, not the number of records:
    // TexCoord2 alone gives 3, and the pair 0 and 7 further down gives 8.
    EXPECT_EQ(coords->TexCoordDeclarationCount(), 3u);
    EXPECT_TRUE(coords->GetTexCoordSet(EPlugVDcl_TexCoord2, set));
    EXPECT_EQ(set.Count(), 1u);
    auto ends = MakeStream(1, {ZeroDecl(EPlugVDcl_TexCoord0, EPlugVDclType_Float2, 1),
                               ZeroDecl(EPlugVDcl_TexCoord7, EPlugVDclType_Float2, 1)});
    EXPECT_EQ(ends->TexCoordDeclarationCount(), 8u);
}

// The three flags ask for position, normal and colour in that order. The Normal record is
// deliberately Short4N, a type that cannot be delivered as a canonical normal, so asking for it
// makes the whole request fail.
TEST(CPlugVertexStream, CanonicalVertexSupport)
{
    auto stream = MakeStream(2, {Vec3Decl(EPlugVDcl_Position, {GmVec3{1, 2, 3}, GmVec3{4, 5, 6}}),
                                 ZeroDecl(EPlugVDcl_Normal, EPlugVDclType_Short4N, 2),
                                 Decl(EPlugVDcl_Color0, VertexAttributeValues(std::vector<GmVec4>{{0.1f, 0.2f, 0.3f, 0.4f},
                                                                                                  {1, 1, 1, 1}}))});
    ASSERT_TRUE(stream);
    EXPECT_TRUE(stream->SupportsCanonicalVertices(1, 0, 1));
    EXPECT_FALSE(stream->SupportsCanonicalVertices(1, 1, 0));
    const std::vector<GxVertex> vertices = stream->CanonicalVertices(1, 0, 1);
    ASSERT_EQ(vertices.size(), 2u);
    EXPECT_EQ(Bits(vertices[1].position), Bits(GmVec3{4, 5, 6}));
    // The normal was not requested, so it comes back as zero even though the stream has a Normal
    // record.
    EXPECT_EQ(Bits(vertices[0].normal), Bits(GmVec3{}));
    // Comparing bits shows that the float colour passes through unchanged, with no rounding
    // through a packed format.
    EXPECT_EQ(std::bit_cast<u32>(vertices[0].color[3]), std::bit_cast<u32>(0.4f));
    // The two accessors signal an unsupported request differently: this one returns an empty
    // vector, GetGxVertexs returns null.
    EXPECT_TRUE(stream->CanonicalVertices(1, 1, 0).empty());
    EXPECT_EQ(stream->GetGxVertexs(1, 1, 0), nullptr);
    const CFastBuffer<GxVertex>* buffer = stream->GetGxVertexs(1, 0, 0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->Size(), 2u);

    auto colorOnly = MakeStream(1, {ZeroDecl(EPlugVDcl_Color0, EPlugVDclType_Float4, 1)});
    EXPECT_TRUE(colorOnly->SupportsCanonicalVertices(0, 0, 0));
    // Requesting a position fails when there is no Position record; the same stream passes when
    // nothing is requested.
    EXPECT_FALSE(colorOnly->SupportsCanonicalVertices(1, 0, 0));

    auto packedColor = MakeStream(1, {ZeroDecl(EPlugVDcl_Color0, EPlugVDclType_ColorD3D, 1)});
    // A packed Color0 blocks the conversion even with the colour flag off, unlike the Short4N
    // normal above, which only matters when it is requested.
    EXPECT_FALSE(packedColor->SupportsCanonicalVertices(0, 0, 0));
    EXPECT_FALSE(packedColor->SupportsCanonicalVertices(0, 0, 1));
}

// The two flags choose whether Normal and Color0 are written; Position is written in both calls.
// Reading the vertices back through CanonicalVertices closes the round trip.
TEST(CPlugVertexStream, SetCanonicalGxVerticesBuildsTheThreeDeclarations)
{
    std::vector<GxVertex> vertices(2);
    vertices[1].position = GmVec3{1, 2, 3};
    vertices[1].normal = GmVec3{0, 1, 0};
    vertices[1].color = {0.5f, 0.25f, 0.125f, 1.0f};
    CPlugVertexStream stream;
    stream.SetDirty(0);
    ASSERT_TRUE(stream.SetCanonicalGxVertices(vertices, 1, 1));
    // This call marks the stream dirty, whereas ReplaceContent leaves the flag alone.
    EXPECT_TRUE(stream.IsDirty());
    EXPECT_EQ(DeclarationsOf(stream), (std::vector<EPlugVDcl>{EPlugVDcl_Position, EPlugVDcl_Normal, EPlugVDcl_Color0}));
    const std::vector<GxVertex> back = stream.CanonicalVertices(1, 1, 1);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(Bits(back[1].normal), Bits(vertices[1].normal));
    EXPECT_EQ(back[1].color, vertices[1].color);

    // A second call replaces the whole content, so the Normal and Color0 records from the first
    // call have to disappear.
    ASSERT_TRUE(stream.SetCanonicalGxVertices(vertices, 0, 0));
    EXPECT_EQ(DeclarationsOf(stream), std::vector<EPlugVDcl>{EPlugVDcl_Position});
}

// While a model is set, reads on b go through to a. The first accepted edit gives b its own copy
// and drops the link, after which the two streams are independent.
TEST(CPlugVertexStream, ModelledStreamCopiesOnFirstEdit)
{
    auto a = MakeStream(2, {Vec3Decl(EPlugVDcl_Position, {GmVec3{1, 1, 1}, GmVec3{2, 2, 2}})});
    auto b = MakeMwNod<CPlugVertexStream>();
    b->SetStreamModel(a.Get());
    ASSERT_EQ(b->StreamModel(), a.Get());
    EXPECT_EQ(b->VertexCount(), 2u);
    EXPECT_EQ(Bits(Vec3Values(*b, EPlugVDcl_Position)), Bits(Vec3Values(*a, EPlugVDcl_Position)));

    // A model's later edits show through.
    a->SetAttributeValueAt(EPlugVDcl_Position, 0, GmVec3{7, 7, 7});
    EXPECT_EQ(Bits(Vec3Values(*b, EPlugVDcl_Position)[0]), Bits(GmVec3{7, 7, 7}));

    // Both flags are cleared after the edit to a, so the later checks show which stream the next
    // edit marks.
    a->SetDirty(0);
    b->SetDirty(0);
    // Index 2 is past the last of two vertices. The check has to come before the copy, otherwise a
    // failed edit would cost b its link to the model.
    EXPECT_FALSE(b->SetAttributeValueAt(EPlugVDcl_Position, 2, GmVec3{}));
    EXPECT_EQ(b->StreamModel(), a.Get());  // refused edits do not detach
    EXPECT_TRUE(b->SetAttributeValueAt(EPlugVDcl_Position, 1, GmVec3{9, 9, 9}));
    EXPECT_EQ(b->StreamModel(), nullptr);
    EXPECT_TRUE(b->IsDirty());
    EXPECT_FALSE(a->IsDirty());
    EXPECT_EQ(Bits(Vec3Values(*a, EPlugVDcl_Position)[1]), Bits(GmVec3{2, 2, 2}));
    // Vertex 0 was not edited on b, so its 7s prove that the copy was taken from the model's
    // current content and not from the time of linking.
    EXPECT_EQ(Bits(Vec3Values(*b, EPlugVDcl_Position)[0]), Bits(GmVec3{7, 7, 7}));
    EXPECT_EQ(Bits(Vec3Values(*b, EPlugVDcl_Position)[1]), Bits(GmVec3{9, 9, 9}));
}

// Once the inner scope ends, b holds the only reference to the model. Clearing the link must
// therefore copy the content before letting go of that reference, or the vertex would be lost.
TEST(CPlugVertexStream, DetachingKeepsTheModelContentWhenTheLastReferenceGoes)
{
    auto b = MakeMwNod<CPlugVertexStream>();
    {
        auto a = MakeStream(1, {Vec3Decl(EPlugVDcl_Position, {GmVec3{3, 4, 5}})});
        b->SetStreamModel(a.Get());
    }
    ASSERT_NE(b->StreamModel(), nullptr);
    b->SetStreamModel(nullptr);
    EXPECT_EQ(b->StreamModel(), nullptr);
    EXPECT_EQ(Bits(Vec3Values(*b, EPlugVDcl_Position)), Bits(std::vector<GmVec3>{GmVec3{3, 4, 5}}));
}

// Covers a stream set as its own model, and a loop of two where b already follows a. Either one
// would leave reads with no end to the chain.
TEST(CPlugVertexStream, ModelCyclesAreRefusedWithoutChange)
{
    auto a = MakeStream(1, {ZeroDecl(EPlugVDcl_Position, EPlugVDclType_Float3, 1)});
    a->SetStreamModel(a.Get());
    EXPECT_EQ(a->StreamModel(), nullptr);

    auto b = MakeMwNod<CPlugVertexStream>();
    b->SetStreamModel(a.Get());
    // These flags are set after b has linked to a. SetStreamModel copies flags from its source, so
    // a refusal that came too late could overwrite them.
    a->SetIsStatic(0);
    // Has to follow SetIsStatic, because a changed static flag marks the stream dirty.
    a->SetDirty(0);
    a->SetStreamModel(b.Get());
    EXPECT_EQ(a->StreamModel(), nullptr);
    EXPECT_EQ(a->VertexCount(), 1u);
    EXPECT_FALSE(a->IsStatic());
    EXPECT_FALSE(a->IsDirty());
}

TEST(CPlugVertexStream, SetStreamModelCopiesTheSourceFlags)
{
    auto source = MakeStream(1, {});
    source->SetIsStatic(0);
    source->SetDirtyVision(1);
    // Cleared last, because the two setters above can raise it. The linked stream must then end up
    // clean as well, which shows that linking copies the flag and does not raise it.
    source->SetDirty(0);
    auto stream = MakeMwNod<CPlugVertexStream>();
    stream->SetStreamModel(source.Get());
    EXPECT_FALSE(stream->IsStatic());
    EXPECT_TRUE(stream->DirtyVision());
    EXPECT_FALSE(stream->IsDirty());
}

TEST(CPlugVertexStream, FlagSettersMarkDirtyOnlyOnChange)
{
    CPlugVertexStream stream;
    stream.SetDirty(0);
    // A new stream is already static, so this changes nothing and must not mark it dirty.
    stream.SetIsStatic(1);
    EXPECT_FALSE(stream.IsDirty());
    stream.SetIsStatic(0);
    EXPECT_TRUE(stream.IsDirty());
    stream.SetDirty(0);
    // A nonzero value other than 1 also has to read back as true.
    stream.SetDirtyVision(3);
    EXPECT_TRUE(stream.DirtyVision());
    EXPECT_TRUE(stream.IsDirty());
}

// Runs one stream through a chain of edits, so every expected array depends on the steps before
// it. The blend weights 1, 2, 3 make each shift easy to follow, and Position confirms that the
// other records move along.
TEST(CPlugVertexStream, RangeEditsCheckTheirBounds)
{
    auto stream = MakeStream(3, {Decl(EPlugVDcl_BlendWeight, VertexAttributeValues(std::vector<float>{1, 2, 3})),
                                 Vec3Decl(EPlugVDcl_Position, {GmVec3{1, 0, 0}, GmVec3{2, 0, 0}, GmVec3{3, 0, 0}})});
    stream->SetDirty(0);
    EXPECT_FALSE(stream->RemoveAt(0, 4));
    EXPECT_FALSE(stream->IsDirty());
    // Removing nothing at the very end is a valid range. It succeeds and marks the stream dirty
    // although the count stays 3.
    EXPECT_TRUE(stream->RemoveAt(3, 0));
    EXPECT_TRUE(stream->IsDirty());
    EXPECT_EQ(stream->VertexCount(), 3u);

    // Arguments are destination, source and count: the two values from index 1 move to index 0,
    // turning 1, 2, 3 into 2, 3, 3. The last slot keeps its old value.
    EXPECT_TRUE(stream->MoveAt(0, 1, 2));
    EXPECT_EQ(*stream->AttributeValues(EPlugVDcl_BlendWeight)->Values<float>(), (std::vector<float>{2, 3, 3}));
    EXPECT_EQ(Vec3Values(*stream, EPlugVDcl_Position)[1].x, 3.0f);
    // Two vertices written from index 2 would end at 4, past the count of 3, although the source
    // range itself fits.
    EXPECT_FALSE(stream->MoveAt(2, 0, 2));

    EXPECT_TRUE(stream->RemoveAt(1, 1));
    EXPECT_EQ(stream->VertexCount(), 2u);
    EXPECT_EQ(*stream->AttributeValues(EPlugVDcl_BlendWeight)->Values<float>(), (std::vector<float>{2, 3}));
    // Confirms that the vertex count and the length of each record's values were changed together.
    EXPECT_TRUE(CPlugVertexStream::ContentIsValid({stream->VertexCount(), stream->DataDeclarations()}));

    // Opens a gap of two zeroed vertices before index 1, so 2, 3 becomes 2, 0, 0, 3.
    EXPECT_TRUE(stream->AllocateMoreAt(1, 2));
    EXPECT_EQ(*stream->AttributeValues(EPlugVDcl_BlendWeight)->Values<float>(), (std::vector<float>{2, 0, 0, 3}));
    EXPECT_FALSE(stream->AllocateMoreAt(5, 1));
    stream->SetVertexCount(1);
    EXPECT_EQ(stream->VertexCount(), 1u);
    EXPECT_TRUE(CPlugVertexStream::ContentIsValid({stream->VertexCount(), stream->DataDeclarations()}));

    // No declarations means no values to allocate, so the largest 32-bit count costs no memory.
    // Adding one more would wrap to 0, and the call must refuse that without touching the count or
    // the flag.
    auto huge = MakeStream(0xFFFFFFFFu, {});
    ASSERT_TRUE(huge);
    huge->SetDirty(0);
    EXPECT_FALSE(huge->AllocateMoreAt(0xFFFFFFFFu, 1));
    EXPECT_EQ(huge->VertexCount(), 0xFFFFFFFFu);
    EXPECT_FALSE(huge->IsDirty());
}

// The first argument is the new declaration and the second the existing one. A rename needs an
// existing source, a free target and a type that the target accepts.
TEST(CPlugVertexStream, DataChgDeclRenamesCompatibleDeclarations)
{
    auto stream = MakeStream(1, {ZeroDecl(EPlugVDcl_Position, EPlugVDclType_Float3, 1),
                                 ZeroDecl(EPlugVDcl_TexCoord0, EPlugVDclType_Float2, 1),
                                 ZeroDecl(EPlugVDcl_TexCoord1, EPlugVDclType_Float2, 1),
                                 ZeroDecl(EPlugVDcl_Color0, EPlugVDclType_ColorD3D, 1)});
    // Refused because TexCoord1 is already present, and the rename would create a duplicate.
    EXPECT_FALSE(stream->DataChgDecl(EPlugVDcl_TexCoord1, EPlugVDcl_TexCoord0));
    EXPECT_TRUE(stream->DataChgDecl(EPlugVDcl_TexCoord5, EPlugVDcl_TexCoord0));
    // There is no Normal record to rename at this point; the next line fails because a packed
    // colour cannot serve as a normal.
    EXPECT_FALSE(stream->DataChgDecl(EPlugVDcl_Color0, EPlugVDcl_Normal));
    EXPECT_FALSE(stream->DataChgDecl(EPlugVDcl_Normal, EPlugVDcl_Color0));
    EXPECT_TRUE(stream->DataChgDecl(EPlugVDcl_Normal, EPlugVDcl_Position));
    // Both renamed records end up in their sorted places: TexCoord5 now follows TexCoord1,
    // although it started as TexCoord0.
    EXPECT_EQ(DeclarationsOf(*stream), (std::vector<EPlugVDcl>{EPlugVDcl_Normal, EPlugVDcl_Color0, EPlugVDcl_TexCoord1,
                                                               EPlugVDcl_TexCoord5}));
    // The space follows the new declaration, so later transforms treat the values as directions
    // and not as points.
    EXPECT_EQ(stream->DataFindByDecl(EPlugVDcl_Normal)->Space(), EPlugVDclSpace::Direction);
    EXPECT_TRUE(CPlugVertexStream::ContentIsValid({stream->VertexCount(), stream->DataDeclarations()}));
}

TEST(CPlugVertexStream, SetAttributeValuesReplacesOrInsertsSorted)
{
    auto stream = MakeStream(2, {ZeroDecl(EPlugVDcl_Color0, EPlugVDclType_Float4, 2)});
    // Three values do not fit a stream of two vertices, so nothing is inserted.
    EXPECT_FALSE(stream->SetAttributeValues(EPlugVDcl_Position, VertexAttributeValues(EPlugVDclType_Float3, 3)));
    EXPECT_FALSE(stream->SetAttributeValues(static_cast<EPlugVDcl>(22), VertexAttributeValues(EPlugVDclType_Float3, 2)));
    // The last argument is the skip mark, which takes effect here because the record is new.
    EXPECT_TRUE(stream->SetAttributeValues(EPlugVDcl_Position, VertexAttributeValues(EPlugVDclType_Float3, 2), true));
    EXPECT_TRUE(stream->SetAttributeValues(EPlugVDcl_TexCoord0, VertexAttributeValues(EPlugVDclType_Float2, 2)));
    EXPECT_EQ(DeclarationsOf(*stream), (std::vector<EPlugVDcl>{EPlugVDcl_Position, EPlugVDcl_Color0, EPlugVDcl_TexCoord0}));
    EXPECT_TRUE(stream->DataFindByDecl(EPlugVDcl_Position)->SkipVision());

    // An existing record keeps its skip mark and takes the new type.
    EXPECT_TRUE(stream->SetAttributeValues(EPlugVDcl_Position, VertexAttributeValues(EPlugVDclType_Float4, 2), false));
    EXPECT_TRUE(stream->DataFindByDecl(EPlugVDcl_Position)->SkipVision());
    EXPECT_EQ(stream->DataFindByDecl(EPlugVDcl_Position)->Type(), EPlugVDclType_Float4);
    // Changing the mark on an existing record needs this call, since SetAttributeValues leaves it
    // as it was.
    EXPECT_TRUE(stream->DataSetSkipVision(EPlugVDcl_Position, 0));
    EXPECT_FALSE(stream->DataFindByDecl(EPlugVDcl_Position)->SkipVision());
    EXPECT_FALSE(stream->DataSetSkipVision(EPlugVDcl_Normal, 1));

    // The value type must match the record: a GmVec3 is refused for a Float4 colour, while the
    // GmVec4 below is accepted.
    EXPECT_FALSE(stream->SetAttributeValueAt(EPlugVDcl_Color0, 0, GmVec3{}));
    EXPECT_TRUE(stream->SetAttributeValueAt(EPlugVDcl_Color0, 0, GmVec4{1, 2, 3, 4}));
    EXPECT_FALSE(stream->SetAttributeValueAt(EPlugVDcl_Normal, 0, GmVec3{}));
}

// Asking for writable values is enough to detach from the model, since the caller may write
// through the pointer at any time. No dirty flag is raised, so the caller has to mark the stream
// itself after writing.
TEST(CPlugVertexStream, MutableAttributeValuesDetachesWithoutMarkingDirty)
{
    auto model = MakeStream(1, {ZeroDecl(EPlugVDcl_Position, EPlugVDclType_Float3, 1)});
    auto stream = MakeMwNod<CPlugVertexStream>();
    stream->SetStreamModel(model.Get());
    stream->SetDirty(0);
    // A declaration that is not present returns null and must leave the link to the model in
    // place.
    EXPECT_EQ(stream->MutableAttributeValues(EPlugVDcl_Normal), nullptr);
    EXPECT_EQ(stream->StreamModel(), model.Get());
    VertexAttributeValues* values = stream->MutableAttributeValues(EPlugVDcl_Position);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(stream->StreamModel(), nullptr);
    EXPECT_FALSE(stream->IsDirty());
    (*values->Values<GmVec3>())[0].y = 5.0f;
    EXPECT_EQ(Vec3Values(*stream, EPlugVDcl_Position)[0].y, 5.0f);
    EXPECT_EQ(Vec3Values(*model, EPlugVDcl_Position)[0].y, 0.0f);
}

TEST(CPlugVertexStream, SetMultAtTransformsBySpaceAndGrowsTheBox)
{
    auto destination = MakeStream(3, {ZeroDecl(EPlugVDcl_Position, EPlugVDclType_Float3, 3),
                                      ZeroDecl(EPlugVDcl_Normal, EPlugVDclType_Float3, 3),
                                      ZeroDecl(EPlugVDcl_TexCoord0, EPlugVDclType_Float2, 3)});
    auto source = MakeStream(2, {Vec3Decl(EPlugVDcl_Position, {GmVec3{1, 2, 3}, GmVec3{-1, 0, 5}}),
                                 Vec3Decl(EPlugVDcl_Normal, {GmVec3{1, 0, 0}, GmVec3{0, 1, 0}}),
                                 Decl(EPlugVDcl_TexCoord0, VertexAttributeValues(std::vector<GmVec2>{{0.5f, 0.25f}, {1, 1}}))});
    GmIso4 iso;
    iso.SetIdentity();
    // A quarter turn about z: x goes to y.
    iso.rotation.basisX = GmVec3{0, 1, 0};
    iso.rotation.basisY = GmVec3{-1, 0, 0};
    iso.translation = GmVec3{10, 0, 0};
    // Negative half extents mark a null box, one that contains nothing yet.
    GmBoxAligned box{GmVec3{0, 0, 0}, GmVec3{-1, -1, -1}};
    ASSERT_TRUE(destination->SetMultAt(1, source.Get(), iso, &box));

    // The expected point comes from the same math routine, so an exact bit comparison is fair. By
    // hand, (1, 2, 3) turns to (-2, 1, 3) and then shifts by 10 to (8, 1, 3).
    GmVec3 expected0;
    expected0.SetMult(GmVec3{1, 2, 3}, iso);
    const std::vector<GmVec3> positions = Vec3Values(*destination, EPlugVDcl_Position);
    // Writing starts at vertex 1, so vertex 0 keeps its zeros.
    EXPECT_EQ(Bits(positions[0]), Bits(GmVec3{}));
    EXPECT_EQ(Bits(positions[1]), Bits(expected0));
    GmVec3 expectedNormal;
    // Normals take only the rotation; with the translation included, the 10 would show up in x.
    expectedNormal.SetMult(GmVec3{1, 0, 0}, iso.RotationMatrix());
    EXPECT_EQ(Bits(Vec3Values(*destination, EPlugVDcl_Normal)[1]), Bits(expectedNormal));
    const auto& coords = *destination->AttributeValues(EPlugVDcl_TexCoord0)->Values<GmVec2>();
    // Texture coordinates belong to no space, so they are copied without any transform.
    EXPECT_EQ(coords[1].x, 0.5f);
    EXPECT_EQ(coords[2].x, 1.0f);
    EXPECT_GE(box.halfExtents.x, 0.0f);
}

TEST(CPlugVertexStream, SetMultAtGrowsTheNullBoxFromTheTransformedPoints)
{
    auto destination = MakeStream(2, {ZeroDecl(EPlugVDcl_Position, EPlugVDclType_Float3, 2)});
    auto source = MakeStream(2, {Vec3Decl(EPlugVDcl_Position, {GmVec3{1, 2, 3}, GmVec3{-1, 0, 5}})});
    GmBoxAligned box{GmVec3{0, 0, 0}, GmVec3{-1, -1, -1}};
    ASSERT_TRUE(destination->SetMultAt(0, source.Get(), Identity(), &box));
    // The points (1, 2, 3) and (-1, 0, 5) span -1 to 1, 0 to 2 and 3 to 5. The centre is (0, 1,
    // 4), so the null box's own centre at the origin was not counted as a point.
    EXPECT_EQ(Bits(box.center), Bits(GmVec3{0, 1, 4}));
    EXPECT_EQ(Bits(box.halfExtents), Bits(GmVec3{1, 1, 1}));

    // A real box is widened from its own corners.
    GmBoxAligned existing{GmVec3{0, 0, 0}, GmVec3{0.5f, 0.5f, 0.5f}};
    ASSERT_TRUE(destination->SetMultAt(0, source.Get(), Identity(), &existing));
    // The old box reaches from -0.5 to 0.5. Joined with the points, y spans -0.5 to 2 and z spans
    // -0.5 to 5, giving centres 0.75 and 2.25 with half extents 1.25 and 2.75.
    EXPECT_EQ(Bits(existing.center), Bits(GmVec3{0, 0.75f, 2.25f}));
    EXPECT_EQ(Bits(existing.halfExtents), Bits(GmVec3{1, 1.25f, 2.75f}));
}

// A Float4 position is not transformed and not copied either, yet the call still succeeds. The
// blend weight goes through, and the box stays null because no point was added to it.
TEST(CPlugVertexStream, SetMultAtSkipsNonFloat3PointsButCopiesInvariants)
{
    auto destination = MakeStream(1, {ZeroDecl(EPlugVDcl_Position, EPlugVDclType_Float4, 1),
                                      ZeroDecl(EPlugVDcl_BlendWeight, EPlugVDclType_Float1, 1)});
    auto source = MakeStream(1, {Decl(EPlugVDcl_Position, VertexAttributeValues(std::vector<GmVec4>{{1, 2, 3, 4}})),
                                 Decl(EPlugVDcl_BlendWeight, VertexAttributeValues(std::vector<float>{0.75f}))});
    GmBoxAligned box{GmVec3{0, 0, 0}, GmVec3{-1, -1, -1}};
    ASSERT_TRUE(destination->SetMultAt(0, source.Get(), Identity(), &box));
    EXPECT_EQ((*destination->AttributeValues(EPlugVDcl_Position)->Values<GmVec4>())[0].x, 0.0f);
    EXPECT_EQ((*destination->AttributeValues(EPlugVDcl_BlendWeight)->Values<float>())[0], 0.75f);
    EXPECT_EQ(Bits(box.halfExtents), Bits(GmVec3{-1, -1, -1}));
}

TEST(CPlugVertexStream, SetMultAtRefusesMismatchedSources)
{
    auto destination = MakeStream(2, {ZeroDecl(EPlugVDcl_Position, EPlugVDclType_Float3, 2)});
    destination->SetDirty(0);
    // Inverts the result so that each expectation below reads as a statement about refusal.
    const auto refuses = [&](const CPlugVertexStream* source, u32 at) {
        return !destination->SetMultAt(at, source, Identity(), nullptr);
    };
    EXPECT_TRUE(refuses(nullptr, 0));
    auto empty = MakeStream(0, {ZeroDecl(EPlugVDcl_Position, EPlugVDclType_Float3, 0)});
    EXPECT_TRUE(refuses(empty.Get(), 0));
    // The source carries a Normal that the destination has no record for.
    auto extra = MakeStream(1, {ZeroDecl(EPlugVDcl_Position, EPlugVDclType_Float3, 1),
                                ZeroDecl(EPlugVDcl_Normal, EPlugVDclType_Float3, 1)});
    EXPECT_TRUE(refuses(extra.Get(), 0));
    auto otherType = MakeStream(1, {ZeroDecl(EPlugVDcl_Position, EPlugVDclType_Float4, 1)});
    EXPECT_TRUE(refuses(otherType.Get(), 0));
    auto fits = MakeStream(1, {ZeroDecl(EPlugVDcl_Position, EPlugVDclType_Float3, 1)});
    // The source is a valid match this time, but one vertex at index 2 would end at 3, past the
    // destination's count of 2. At index 1 it just fits.
    EXPECT_TRUE(refuses(fits.Get(), 2));
    // Checked after all the refusals together, before the one accepted call raises the flag.
    EXPECT_FALSE(destination->IsDirty());
    EXPECT_FALSE(refuses(fits.Get(), 1));
    EXPECT_TRUE(destination->IsDirty());
}

TEST(CPlugVertexStream, SetMultAtFromItsOwnModel)
{
    auto stream = MakeMwNod<CPlugVertexStream>();
    {
        auto model = MakeStream(2, {Vec3Decl(EPlugVDcl_Position, {GmVec3{1, 0, 0}, GmVec3{2, 0, 0}})});
        stream->SetStreamModel(model.Get());
    }
    // A raw pointer adds no reference, so the stream's own link is all that keeps the model alive.
    CPlugVertexStream* model = stream->StreamModel();
    ASSERT_NE(model, nullptr);
    // Detaching drops the model's last reference while its values are read.
    GmIso4 shift = Identity();
    shift.translation = GmVec3{0, 1, 0};
    // The source must stay alive until its values have been read, even though the edit detaches
    // the stream from it. The pointer is not used again after this call.
    ASSERT_TRUE(stream->SetMultAt(0, model, shift, nullptr));
    EXPECT_EQ(Bits(Vec3Values(*stream, EPlugVDcl_Position)),
              Bits(std::vector<GmVec3>{GmVec3{1, 1, 0}, GmVec3{2, 1, 0}}));
}

// Builds a zeroed layout from a mix of whole streams and single declarations. Source streams
// contribute their declarations and flags, while the vertex count comes from the argument.
TEST(CPlugVertexStream, AllocateFromSources)
{
    auto source = MakeStream(1, {ZeroDecl(EPlugVDcl_Position, EPlugVDclType_Float3, 1)});
    source->SetIsStatic(0);
    source->SetDirtyVision(1);

    CPlugVertexStream stream;
    // The stream supplies Position as Float3 and the second entry asks for Float4. The conflict
    // refuses the whole call, and the source's non-static flag must not have been copied by then.
    EXPECT_FALSE(stream.AllocateFromSources(
        {CPlugVertexStream::SStreamOrDeclType(source.Get()),
         CPlugVertexStream::SStreamOrDeclType(EPlugVDcl_Position, EPlugVDclType_Float4)},
        4));
    EXPECT_EQ(stream.VertexCount(), 0u);
    EXPECT_TRUE(stream.IsStatic());

    // The same declaration with the same type twice is no conflict and merges into one record.
    ASSERT_TRUE(stream.AllocateFromSources(
        {CPlugVertexStream::SStreamOrDeclType(EPlugVDcl_TexCoord0, EPlugVDclType_Float2),
         CPlugVertexStream::SStreamOrDeclType(EPlugVDcl_TexCoord0, EPlugVDclType_Float2)},
        4));
    EXPECT_EQ(DeclarationsOf(stream), std::vector<EPlugVDcl>{EPlugVDcl_TexCoord0});
    EXPECT_EQ(stream.VertexCount(), 4u);

    stream.SetDirty(0);
    // A null stream entry is skipped. The result is sorted although Normal is listed first, and it
    // has three vertices although the source has one.
    ASSERT_TRUE(stream.AllocateFromSources(
        {CPlugVertexStream::SStreamOrDeclType(EPlugVDcl_Normal, EPlugVDclType_Float3),
         CPlugVertexStream::SStreamOrDeclType(static_cast<CPlugVertexStream*>(nullptr)),
         CPlugVertexStream::SStreamOrDeclType(source.Get())},
        3));
    EXPECT_EQ(DeclarationsOf(stream), (std::vector<EPlugVDcl>{EPlugVDcl_Position, EPlugVDcl_Normal}));
    EXPECT_EQ(Bits(Vec3Values(stream, EPlugVDcl_Position)), Bits(std::vector<GmVec3>(3)));
    EXPECT_FALSE(stream.IsStatic());
    EXPECT_TRUE(stream.DirtyVision());
    EXPECT_TRUE(stream.IsDirty());

    EXPECT_FALSE(stream.AllocateFromSources(
        {CPlugVertexStream::SStreamOrDeclType(static_cast<EPlugVDcl>(30), EPlugVDclType_Float2)}, 1));
    // The buffer overload follows the same rules and again replaces all earlier records.
    CFastBuffer<CPlugVertexStream::SStreamOrDeclType> buffer;
    buffer.Add(CPlugVertexStream::SStreamOrDeclType(EPlugVDcl_Color0, EPlugVDclType_ColorD3D));
    EXPECT_TRUE(stream.AllocateFromStreams(buffer, 2));
    EXPECT_EQ(DeclarationsOf(stream), std::vector<EPlugVDcl>{EPlugVDcl_Color0});
}

TEST(CPlugVertexStream, DataDeclHelpers)
{
    SDataDecl a = ZeroDecl(EPlugVDcl_Position, EPlugVDclType_Float1, 3);
    const SDataDecl b = ZeroDecl(EPlugVDcl_Normal, EPlugVDclType_Float1, 3);
    // The comparator takes pointers and orders null before any record, with two nulls equal, so it
    // gives a consistent order even for missing entries.
    EXPECT_EQ(SDataDecl::SortByDecl(&a, &b), -1);
    EXPECT_EQ(SDataDecl::SortByDecl(&b, &a), 1);
    EXPECT_EQ(SDataDecl::SortByDecl(&a, &a), 0);
    EXPECT_EQ(SDataDecl::SortByDecl(nullptr, &a), -1);
    EXPECT_EQ(SDataDecl::SortByDecl(&a, nullptr), 1);
    EXPECT_EQ(SDataDecl::SortByDecl(nullptr, nullptr), 0);

    a.AllocateMoreAt(1, 3, 1);  // 3 != 1 + 1: nothing
    EXPECT_EQ(a.Count(), 3u);
    // The second argument must be the end of the inserted range: 1 + 2 = 3 matches, so two values
    // are added and the count goes from 3 to 5.
    a.AllocateMoreAt(1, 3, 2);
    EXPECT_EQ(a.Count(), 5u);
    a.Release();
    EXPECT_EQ(a.Count(), 0u);
}

}  // namespace c_plug_vertex_stream_test
