/*
 * Checks the texture coordinate sets of a visual: generating default ones, scaling them, adding,
 * replacing and removing them, and reading them back from the visual's own list or from streams.
 * Default coordinates depend only on the vertex count unless a first set of the same dimension can
 * be copied. The list holds at most eight sets, and several tests push against that limit. The
 * last two tests start from a shader's requirements, which can add sets, switch on vertex flags or
 * swap the shader for a replacement.
 */
#include "engine/rendering/CPlugVisual3D.h"
#include "engine/rendering/CPlugVisualIndexedTriangles.h"
#include "engine/rendering/PlugVisualIntegerSquareRoot.h"
#include "engine/rendering/shader/CPlugShader.h"

#include "VertexStreamFixtures.h"
#include "VisualFixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace c_plug_visual_tex_coords_test {

using vertex_stream_fixtures::MakeStream;
using vertex_stream_fixtures::Vec3Decl;
using vertex_stream_fixtures::ZeroDecl;
using visual_fixtures::TestVisual3D;
using visual_fixtures::TwoDimensionalSet;

// Comparing encodings makes 0 and -0 differ and requires each generated coordinate to match to the
// last bit, where a tolerance would hide a changed formula.
u32 Bits(float value)
{
    return std::bit_cast<u32>(value);
}

// u and v encodings of every coordinate.
std::vector<std::pair<u32, u32>> UVBits(const GxTexCoordSet& set)
{
    std::vector<std::pair<u32, u32>> result;
    for (u32 i = 0; i < set.Count(); ++i) {
        const GxTexCoord4 c = set.Coordinate4At(i);
        result.emplace_back(Bits(c.u), Bits(c.v));
    }
    return result;
}

std::vector<std::pair<u32, u32>> ExpectedUV(const std::vector<std::pair<float, float>>& values)
{
    std::vector<std::pair<u32, u32>> result;
    for (const auto& [u, v] : values) {
        result.emplace_back(Bits(u), Bits(v));
    }
    return result;
}

// Only the number of vertices is set, which is all the default coordinates need, so no test here
// has to supply meaningful positions.
CMwNodRef<TestVisual3D> VisualWithVertices(u32 count)
{
    auto visual = MakeMwNod<TestVisual3D>();
    visual->SetVertexCount(count);
    return visual;
}

// The coordinate values are left alone; where these sets are used, their dimension and count are
// what tell them apart.
GxTexCoordSet SetOfSize(GxTexCoordDimension dimension, u32 count)
{
    GxTexCoordSet set;
    set.Create(dimension, count);
    return set;
}


// Neighbours of perfect squares, such as 3 and 4 or 15 and 16, catch rounding up. The largest u32
// must give 65535, since 65536 squared is already 2^32; going through a 32-bit float would round
// the input up to 2^32 and return 65536.
TEST(PlugVisualIntegerSquareRoot, FloorOfTheRoot)
{
    const std::pair<u32, u32> cases[] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {15, 3}, {16, 4},
                                         {0x40000000u, 0x8000u}, {0xFFFFFFFFu, 65535}};
    for (const auto& [value, root] : cases) {
        EXPECT_EQ(PlugVisualIntegerSquareRoot(value), root) << value;
    }
}

// With n vertices and r the integer root of n, vertex i gets u = i / (r - 1) and v = i / (n - 1).
// For n = 9 that is i / 2 and i / 8, so vertex 5 gets (2.5, 0.625). u is not wrapped at the end of
// a row and climbs to 4.
TEST(CPlugVisualTexCoords, DefaultSetForNineVertices)
{
    auto visual = VisualWithVertices(9);
    ASSERT_EQ(visual->AddDefaultTexCoordSet(), 0);
    ASSERT_EQ(visual->TexCoordSetCount(), 1u);
    const GxTexCoordSet& set = visual->TexCoordSetAt(0);
    EXPECT_EQ(set.Dimension(), GxTexCoordDimension::Two);
    EXPECT_EQ(UVBits(set), ExpectedUV({{0.0f, 0.0f},
                                       {0.5f, 0.125f},
                                       {1.0f, 0.25f},
                                       {1.5f, 0.375f},
                                       {2.0f, 0.5f},
                                       {2.5f, 0.625f},
                                       {3.0f, 0.75f},
                                       {3.5f, 0.875f},
                                       {4.0f, 1.0f}}));
}

TEST(CPlugVisualTexCoords, DefaultSetForTinyVisuals)
{
    auto one = VisualWithVertices(1);
    one->AddDefaultTexCoordSet();
    const GxTexCoord4 only = one->TexCoordSetAt(0).Coordinate4At(0);
    EXPECT_EQ(Bits(only.u), 0u);
    // With one vertex v is 0 / 0, so it is NaN and has to be tested with isnan. u stays 0, because
    // its divisor does not drop to 0.
    EXPECT_TRUE(std::isnan(only.v));

    auto two = VisualWithVertices(2);
    two->AddDefaultTexCoordSet();
    // The root of 2 is 1, which would make the divisor of u 0; it is taken as 1 instead, so the
    // second vertex gets u = 1.
    EXPECT_EQ(UVBits(two->TexCoordSetAt(0)), ExpectedUV({{0.0f, 0.0f}, {1.0f, 1.0f}}));

    // An empty generated set is still appended.
    auto none = VisualWithVertices(0);
    EXPECT_EQ(none->AddDefaultTexCoordSet(), 0);
    EXPECT_TRUE(none->TexCoordSetAt(0).Empty());
}

TEST(CPlugVisualTexCoords, GenerationCopiesAFirstSetOfTheSameDimension)
{
    auto visual = VisualWithVertices(6);
    visual->texCoordSets.push_back(
        TwoDimensionalSet({{0.1f, 0.2f, 1, 1}, {0.3f, 0.4f, 1, 1}, {0.5f, 0.6f, 1, 1}, {0.7f, 0.8f, 1, 1}}));

    GxTexCoordSet two;
    visual->GenerateDefaultTexCoord(two, 5);
    // The first set has four coordinates for six vertices. Those four are copied and the last two
    // are zero, so the result always has one coordinate per vertex.
    EXPECT_EQ(UVBits(two), ExpectedUV({{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}, {0.7f, 0.8f}, {0, 0}, {0, 0}}));

    // The empty set passes in only its dimension, which the call keeps while resizing to six.
    // Three does not match the two-dimensional first set, so nothing is copied and the grid is
    // generated.
    GxTexCoordSet three = SetOfSize(GxTexCoordDimension::Three, 0);
    visual->GenerateDefaultTexCoord(three, 0);
    ASSERT_EQ(three.Dimension(), GxTexCoordDimension::Three);
    ASSERT_EQ(three.Count(), 6u);
    // Grid rule: row width 2, v over 5 steps.
    EXPECT_EQ(Bits(three.Coordinate4At(3).u), Bits(3.0f));
    EXPECT_EQ(Bits(three.Coordinate4At(3).v), Bits(3.0f / 5.0f));
    EXPECT_EQ(Bits(three.Coordinate4At(3).w), Bits(1.0f));
}

// The scale decides whether the offset is used at all. With both factors at about 1, or with a
// NaN, the 0.5 offsets are skipped too and the default coordinates stay as generated. One real
// factor is enough to switch everything on: with 2 and 1, the second vertex becomes (1 * 2 + 0.5,
// 1 * 1 + 0.5) = (2.5, 1.5).
TEST(CPlugVisualTexCoords, ScaleAndOffsetApplyOnlyWithARealScale)
{
    struct Case {
        float uScale;
        float vScale;
        std::vector<std::pair<float, float>> expected;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {1.000005f, 1.0f, {{0.0f, 0.0f}, {1.0f, 1.0f}}},
        {nan, 1.0f, {{0.0f, 0.0f}, {1.0f, 1.0f}}},
        {2.0f, 1.0f, {{0.5f, 0.5f}, {2.5f, 1.5f}}},
        {1.0f, 0.5f, {{0.5f, 0.5f}, {1.5f, 1.0f}}},
    };
    for (const Case& c : cases) {
        auto visual = VisualWithVertices(2);
        EXPECT_EQ(visual->AddTexCoordSet(c.uScale, c.vScale, 0xFFu, 0.5f, 0.5f), 0u);
        EXPECT_EQ(UVBits(visual->TexCoordSetAt(0)), ExpectedUV(c.expected)) << c.uScale << " " << c.vScale;
    }
}

TEST(CPlugVisualTexCoords, AtMostEightSets)
{
    auto visual = VisualWithVertices(3);
    for (u32 i = 0; i < 8; ++i) {
        // The return value is the index of the new set, so it counts up from 0 to 7.
        EXPECT_EQ(visual->AddTexCoordSet(SetOfSize(GxTexCoordDimension::Four, 3)), i);
    }
    GxTexCoordSet ninth = SetOfSize(GxTexCoordDimension::Two, 5);
    // std::move is only a cast, so the refusal must happen before the contents are taken. The
    // count of 5 checked below shows that the caller still owns them.
    EXPECT_EQ(visual->AddTexCoordSet(std::move(ninth)), InvalidEngineIndex);
    // A refused set is left to the caller.
    EXPECT_EQ(ninth.Count(), 5u);
    // The default-set call reports the same limit with -1, not with the invalid index.
    EXPECT_EQ(visual->AddDefaultTexCoordSet(), -1);
    EXPECT_EQ(visual->TexCoordSetCount(), 8u);

    auto fresh = VisualWithVertices(3);
    // A default-constructed set is refused even though there is room, and the list stays empty.
    // This differs from the generated case, where an empty set is appended.
    EXPECT_EQ(fresh->AddTexCoordSet(GxTexCoordSet{}), InvalidEngineIndex);
    EXPECT_EQ(fresh->TexCoordSetCount(), 0u);
}

TEST(CPlugVisualTexCoords, RemoveReplaceAndDirtyFlags)
{
    auto visual = VisualWithVertices(1);
    // The three counts serve as labels, so the checks below can tell which set sits at which
    // index.
    for (u32 count : {1u, 2u, 3u}) {
        visual->AddTexCoordSet(SetOfSize(GxTexCoordDimension::Two, count));
    }
    EXPECT_EQ(visual->RemoveTexCoordSetAt(InvalidEngineIndex), 0);
    // Index 3 equals the number of sets, the first one out of range, and returns 0 without
    // changing the list.
    EXPECT_EQ(visual->ReleaseTexCoordSetAt(3), 0);
    EXPECT_EQ(visual->RemoveTexCoordSetAt(0), 1);
    ASSERT_EQ(visual->TexCoordSetCount(), 2u);
    // Removing the front set moves the others down one place, so indices held by a caller are out
    // of date after a removal.
    EXPECT_EQ(visual->TexCoordSetAt(0).Count(), 2u);
    EXPECT_EQ(visual->TexCoordSetAt(1).Count(), 3u);

    // Index 5 is out of range and the call is ignored. It neither extends the list nor throws,
    // unlike the read of index 2 further down, which does throw.
    visual->SetTexCoordSetAt(5, SetOfSize(GxTexCoordDimension::Two, 9));
    visual->SetTexCoordSetAt(1, SetOfSize(GxTexCoordDimension::Three, 7));
    EXPECT_EQ(visual->TexCoordSetAt(1).Dimension(), GxTexCoordDimension::Three);
    EXPECT_THROW(static_cast<void>(visual->TexCoordSetAt(2)), std::out_of_range);

    visual->ReleaseTexCoordSetAll();
    EXPECT_EQ(visual->TexCoordSetCount(), 0u);
    EXPECT_TRUE(visual->IsVisualDirty());
}

TEST(CPlugVisualTexCoords, ReadingFromListOrStreams)
{
    auto classic = VisualWithVertices(2);
    classic->AddTexCoordSet(SetOfSize(GxTexCoordDimension::Two, 2));
    classic->AddTexCoordSet(SetOfSize(GxTexCoordDimension::Three, 2));
    GxTexCoordSet out;
    // Starts the pointer off as non-null, so the null seen afterwards shows that the call writes
    // it even when the set comes from the visual's own list.
    CPlugVertexStream sentinel;
    CPlugVertexStream* stream = &sentinel;
    EXPECT_EQ(classic->VStreamOrClassic_GetTexCoordSet(out, 1, &stream), 1);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(out.Dimension(), GxTexCoordDimension::Three);
    EXPECT_EQ(classic->VStreamOrClassic_GetTexCoordSet(out, 2), 0);
    EXPECT_EQ(classic->VStreamOrClassic_GetTexCoord2s(0), classic->TexCoordSetAt(0).Data2());
    // The pair accessor serves two-dimensional data only. For a three-dimensional set it returns
    // null, so callers can't step through triples as if they were pairs.
    EXPECT_EQ(classic->VStreamOrClassic_GetTexCoord2s(1), nullptr);

    auto streamed = MakeMwNod<TestVisual3D>();
    auto flat = MakeStream(2, {ZeroDecl(EPlugVDcl_TexCoord0, EPlugVDclType_Float2, 2),
                               Vec3Decl(EPlugVDcl_TexCoord1, {GmVec3{1, 2, 3}, GmVec3{4, 5, 6}})});
    ASSERT_TRUE(flat);
    streamed->VertexStreamAdd(flat.Get());
    // Index 8 is one past the last texture coordinate declaration and must be rejected before it
    // is turned into one.
    EXPECT_EQ(streamed->VStreamOrClassic_GetTexCoordSet(out, 8), 0);
    EXPECT_EQ(streamed->VStreamOrClassic_GetTexCoordSet(out, 1, &stream), 1);
    // Here the set comes from a stream, and the caller learns which one. The Float3 declaration
    // arrives as a three-dimensional set.
    EXPECT_EQ(stream, flat.Get());
    EXPECT_EQ(out.Dimension(), GxTexCoordDimension::Three);
    EXPECT_EQ(streamed->VStreamOrClassic_GetTexCoordSet(out, 2), 0);
    EXPECT_NE(streamed->VStreamOrClassic_GetTexCoord2s(0), nullptr);
    EXPECT_EQ(streamed->VStreamOrClassic_GetTexCoord2s(1), nullptr);
    EXPECT_EQ(streamed->VertexStreamTexCoordCount(), 2u);
    EXPECT_EQ(streamed->AvailableTexCoordCountForShader(), 2u);
}

TEST(CPlugVisualTexCoords, EnsureShaderTexCoordSetCount)
{
    CPlugShader shader;
    shader.Requirement().SetTextureCoordinateCount(3);

    auto visual = VisualWithVertices(4);
    visual->AddDefaultTexCoordSet();
    // One set exists and three are needed, so two are added and the result is 1. The second call
    // finds nothing to do and returns 0.
    EXPECT_EQ(visual->EnsureShaderTexCoordSetCount(shader), 1);
    EXPECT_EQ(visual->TexCoordSetCount(), 3u);
    EXPECT_EQ(visual->EnsureShaderTexCoordSetCount(shader), 0);

    auto indexed = MakeMwNod<CPlugVisualIndexedTriangles>();
    // This type opts out of having sets generated for it, so the call returns 0 and leaves it with
    // none, whatever the shader needs.
    EXPECT_FALSE(indexed->RequiresTexCoordInference());
    EXPECT_EQ(indexed->EnsureShaderTexCoordSetCount(shader), 0);
    EXPECT_EQ(indexed->TexCoordSetCount(), 0u);

    // The loop ends at eight sets even when the shader asks for more.
    shader.Requirement().SetTextureCoordinateCount(12);
    // The result is 1 because five sets were added, not because the request for twelve was met.
    // Callers that need the full number must check the count.
    EXPECT_EQ(visual->EnsureShaderTexCoordSetCount(shader), 1);
    EXPECT_EQ(visual->TexCoordSetCount(), 8u);
}

TEST(CPlugVisualTexCoords, UpdateFromShaderRequirement)
{
    CPlugShader tangentShader;
    tangentShader.Requirement().SetRequiresFirstTangent(true);
    tangentShader.Requirement().SetRequiresVertexColor(true);
    CPlugShader replacement;

    auto bare = VisualWithVertices(3);
    CPlugShader* shader = &tangentShader;
    // The shader pointer is passed by reference and may be exchanged. This visual has no tangents,
    // so it gets the replacement, and the vertex colour flag is switched on as well.
    EXPECT_EQ(bare->UpdateVisualFromShaderRequirement(shader, &replacement), 1);
    EXPECT_EQ(shader, &replacement);
    EXPECT_TRUE(bare->HasVertexColor());

    auto tangents = VisualWithVertices(3);
    tangents->tangents.assign(3, GmVec3{1, 0, 0});
    // Enabled beforehand so that no requirement is left open. With tangents present too, the
    // result is 0 and the shader is kept.
    tangents->EnableVertexColor(1);
    shader = &tangentShader;
    EXPECT_EQ(tangents->UpdateVisualFromShaderRequirement(shader, &replacement), 0);
    EXPECT_EQ(shader, &tangentShader);

    // A tangent stream counts as present too.
    auto streamed = VisualWithVertices(3);
    streamed->EnableVertexColor(1);
    auto stream = MakeStream(3, {Vec3Decl(EPlugVDcl_TangentU, {GmVec3{}, GmVec3{}, GmVec3{}})});
    ASSERT_TRUE(stream);
    streamed->VertexStreamAdd(stream.Get());
    // Set again before each call, because an earlier call may have changed the pointer.
    shader = &tangentShader;
    EXPECT_EQ(streamed->UpdateVisualFromShaderRequirement(shader, &replacement), 0);
    EXPECT_EQ(shader, &tangentShader);

    CPlugShader plain;
    auto noNormals = VisualWithVertices(3);
    noNormals->EnableVertexNormal(0);
    shader = &plain;
    // Switching normals back on is enough to return 1, even though this shader sets no requirement
    // in the test. A null replacement is fine here since no first tangent is required and the
    // shader is not exchanged.
    EXPECT_EQ(noNormals->UpdateVisualFromShaderRequirement(shader, nullptr), 1);
    EXPECT_TRUE(noNormals->HasVertexNormal());
    EXPECT_EQ(shader, &plain);
}

}  // namespace c_plug_visual_tex_coords_test
