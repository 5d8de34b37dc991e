/*
 * Checks how surface, surface geometry and surface material nodes are read from a static solid
 * body into the archive's pools. A test writes a small file with the support writers, parses it
 * through the shared fixture, then looks at the pooled records, the bytes a chunk consumed or the
 * stream's report. The keys checked here pair 0 with the node's index in the file, so the root is
 * {0, 0} and other nodes start at {0, 1}. Records stay in the fixture's archive between parses, so
 * tests that parse again and read the pools reset it first.
 */
#include "FamilyReaderFixture.h"

#include "engine/resources/material/MaterialAssetRepository.h"
#include "engine/resources/material/MaterialSurfaceDefinitionFormatAccess.h"
#include "support/static_solid/MaterialNodeWriters.h"
#include "support/static_solid/SurfaceNodeWriters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace surface_node_reader_test {

using DodoFormat::ArchiveByteSpan;
using DodoFormat::ArchivePool;
using DodoFormat::StaticSolidNodeKey;
using solidtest::GeometryShape;
using solidtest::NodeRefTo;
using solidtest::StaticSolidFileWriter;
using solidtest::SurfaceClass;
using solidtest::SurfaceGeometryClass;
using solidtest::SurfaceMaterialEntry;

using SurfaceNodeReaderTest = solidtest::FamilyReaderTest;

// The material key of an entry that names a surface material id instead of a node; both halves are
// all ones.
constexpr StaticSolidNodeKey kNoKey{0xFFFFFFFFu, 0xFFFFFFFFu};
// The body's first id: the version word, the name word and "Geometry".
constexpr u32 kIdBytes = 4 + 4 + 4 + 8;

// A triangle, a leaf cell over it and three vertices.
solidtest::MeshArrays Triangle()
{
    solidtest::MeshArrays mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // The stored triangle takes 32 bytes: 12 for the normal, 4 for the float, 12 for the three
    // indices and 4 for the last word.
    mesh.triangles = {{{0, 1, 0}, 0.0f, {0, 1, 2}, 1}};
    // Taken as centre and half extent, the two vectors span 0 to 1 in x and z, which covers the
    // triangle.
    mesh.cells = {{1, {0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, 0}};
    return mesh;
}

GeometryShape MeshShape()
{
    GeometryShape shape;
    shape.kind = solidtest::MeshShape;
    shape.localMaterial = 3;
    // The first and fourth values differ by 1.5, so the feed made from them is not zero and a
    // mix-up of the two shows in the record.
    shape.leadingValues = {2.5f, 0, 0, 1.0f, 0, 0};
    shape.mesh = Triangle();
    return shape;
}

TEST_F(SurfaceNodeReaderTest, ASurfaceRecordsItsGeometryAndItsMaterialTable)
{
    // Three nodes are declared: the surface is 0, its inline geometry 1 and its inline material 2.
    // The second table entry has no node and carries the id 23 instead.
    ASSERT_TRUE(ParseNode(
        SurfaceClass,
        [](StaticSolidFileWriter& writer) {
            solidtest::WriteSurface(writer, solidtest::InlineGeometry(1, MeshShape()),
                                    {SurfaceMaterialEntry{solidtest::InlineMaterial(2, 16), 0},
                                     SurfaceMaterialEntry{std::nullopt, 23}});
        },
        3));
    const auto& surfaces = Records<ArchivePool::Surfaces>();
    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_EQ(surfaces[0].key, (StaticSolidNodeKey{0, 0}));
    EXPECT_EQ(surfaces[0].geometry, (StaticSolidNodeKey{0, 1}));
    EXPECT_EQ(surfaces[0].materialCount, 2u);
    // Only the first entry refers to a node, and that node is stored inline, so both counts are 1
    // while the table has 2 entries.
    EXPECT_EQ(surfaces[0].referencedCount, 1u);
    EXPECT_EQ(surfaces[0].inlineCount, 1u);

    const auto& entries = Records<ArchivePool::SurfaceMaterials>();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].index, 0u);
    EXPECT_EQ(entries[0].referenced, 1u);
    EXPECT_EQ(entries[0].material, (StaticSolidNodeKey{0, 2}));
    // An entry with a node leaves this id at 0; the surface id has to be taken from the material's
    // own record, checked below.
    EXPECT_EQ(entries[0].surfaceMaterialId, 0u);
    EXPECT_EQ(entries[1].index, 1u);
    EXPECT_EQ(entries[1].referenced, 0u);
    EXPECT_EQ(entries[1].material, kNoKey);
    EXPECT_EQ(entries[1].surfaceMaterialId, 23u);

    // The material node parsed inline is kept by its own reader, not resolved again.
    const auto& materials = Records<ArchivePool::Materials>();
    ASSERT_EQ(materials.size(), 1u);
    EXPECT_EQ(materials[0].key, (StaticSolidNodeKey{0, 2}));
    EXPECT_EQ(materials[0].definition.material.surface.MaterialId(), EPlugSurfaceMaterialId_Asphalt);
}

TEST_F(SurfaceNodeReaderTest, AMeshGeometryKeepsItsArraysAsSpansOfTheBody)
{
    ASSERT_TRUE(ParseNode(SurfaceGeometryClass,
                          [](StaticSolidFileWriter& writer) { solidtest::WriteGeometryShape(writer, MeshShape()); }));
    const auto& geometries = Records<ArchivePool::SurfaceGeometries>();
    ASSERT_EQ(geometries.size(), 1u);
    const auto& record = geometries[0];
    EXPECT_EQ(record.key, (StaticSolidNodeKey{0, 0}));
    EXPECT_EQ(record.shapeKind, 7u);
    EXPECT_EQ(record.localMaterial, 3u);
    EXPECT_EQ(record.leadingValues[0], 2.5f);
    EXPECT_EQ(record.leadingValues[3], 1.0f);
    const ArchiveByteSpan& vertices = record.arrays.vertices;
    const ArchiveByteSpan& triangles = record.arrays.triangles;
    const ArchiveByteSpan& cells = record.arrays.cells;
    EXPECT_TRUE(vertices.valid && triangles.valid && cells.valid);
    EXPECT_EQ(vertices.count, 3u);
    EXPECT_EQ(vertices.width, 12u);
    // Three vertices of 12 bytes make 36, and the triangle count word takes 4 more before the
    // first triangle.
    EXPECT_EQ(triangles.offset, vertices.offset + 36 + 4);
    EXPECT_EQ(triangles.width, 32u);
    // The single 32-byte triangle is followed by two words, the second version and the cell count,
    // so the cells begin 40 bytes after the triangles do.
    EXPECT_EQ(cells.offset, triangles.offset + 32 + 8);
    EXPECT_EQ(cells.width, 32u);
    // The spans point at the stored values.
    const u8* body = Stream().Reader().DecodedBytes();
    // Byte 12 starts the second vertex, (1, 0, 0), so x must be 1. The copy with memcpy is needed
    // because a span offset need not be aligned for a float.
    float x = 0;
    std::memcpy(&x, body + vertices.offset + 12, 4);
    EXPECT_EQ(x, 1.0f);
    u32 index = 0;
    // The normal and the float take 16 bytes and two indices 8 more, so byte 24 holds the third
    // index, which is 2.
    std::memcpy(&index, body + triangles.offset + 24, 4);
    EXPECT_EQ(index, 2u);
    // The id, the six values, the kind, the arrays and the local material.
    EXPECT_EQ(Consumed(SurfaceGeometryClass + 4), kIdBytes + 24 + 4 + (8 + 36) + (4 + 32) + (8 + 32) + 2);
    EXPECT_EQ(Stream().Report().Counts().surfaceGeometries, 1u);
    EXPECT_EQ(Stream().Report().Counts().meshes, 1u);
}

TEST_F(SurfaceNodeReaderTest, TheDifferenceOfTheFirstAndFourthValueIsFedIntoTheCipher)
{
    // The values hold 2.5 first and 1.0 fourth, a difference of 1.5. Writer and reader must feed
    // it at the same point of the body, or the bytes after it would not decode alike.
    ASSERT_TRUE(ParseNode(SurfaceGeometryClass,
                          [](StaticSolidFileWriter& writer) { solidtest::WriteGeometryShape(writer, MeshShape()); }));
    DodoFormat::ArchiveParseSummary summary;
    Stream().CopySummary(summary);
    // The root's parent class, then the shape's difference.
    EXPECT_EQ(summary.referencedFeedCount, 1u);
    EXPECT_TRUE(summary.anyFeed);
}

TEST_F(SurfaceNodeReaderTest, PrimitiveShapesSkipTheirParametersAndKeepNoArrays)
{
    struct Case {
        u32 kind;
        u32 parameterBytes;
        bool read;
    };
    // Kinds 0, 1 and 6 are read past 4, 12 and 24 bytes of parameters. Kinds 5 and 2 are refused,
    // so their byte count of 0 is not used.
    const Case cases[] = {{0, 4, true}, {1, 12, true}, {6, 24, true}, {5, 0, false}, {2, 0, false}};
    for (const Case& c : cases) {
        // Drops the records of the case before; otherwise at(0) would give an older shape and the
        // check for an empty pool would fail after a case that was read.
        archive_.Reset();
        GeometryShape shape;
        shape.kind = c.kind;
        EXPECT_EQ(ParseNode(SurfaceGeometryClass,
                            [&](StaticSolidFileWriter& writer) { solidtest::WriteGeometryShape(writer, shape); }),
                  c.read)
            << c.kind;
        if (!c.read) {
            EXPECT_TRUE(Records<ArchivePool::SurfaceGeometries>().empty());
            continue;
        }
        // For kind 1 this is 20 + 24 + 4 + 12 + 2 = 62: the id, the six values, the kind, the
        // parameters and the local material.
        EXPECT_EQ(Consumed(SurfaceGeometryClass + 4), kIdBytes + 24 + 4 + c.parameterBytes + 2);
        const auto& record = Records<ArchivePool::SurfaceGeometries>().at(0);
        EXPECT_FALSE(record.arrays.vertices.valid || record.arrays.triangles.valid || record.arrays.cells.valid);
    }
}

TEST_F(SurfaceNodeReaderTest, MeshArraysNeedVersionThreeTwiceAndGiveNoSpanForNoElements)
{
    GeometryShape shape = MeshShape();
    // With a cell count of zero the parse still succeeds but the span stays invalid, so a user of
    // the record has to test valid before using an offset.
    shape.mesh.cells.clear();
    ASSERT_TRUE(ParseNode(SurfaceGeometryClass,
                          [&](StaticSolidFileWriter& writer) { solidtest::WriteGeometryShape(writer, shape); }));
    EXPECT_FALSE(Records<ArchivePool::SurfaceGeometries>().at(0).arrays.cells.valid);

    archive_.Reset();
    EXPECT_FALSE(ParseNode(SurfaceGeometryClass, [](StaticSolidFileWriter& writer) {
        // The arrays are built in a writer of their own so that one byte can be changed before
        // they go into the body.
        gbxtest::ChunkWriter body;
        solidtest::WriteMeshArrays(body, Triangle());
        std::vector<u8> arrays = body.Data();
        // Index 80 is the sum of the first version, the vertex count, 36 bytes of vertices, the
        // triangle count and 32 bytes of triangle. Words are stored low byte first, so this turns
        // the version 3 into 2.
        arrays[4 + 4 + 36 + 4 + 32] = 2;  // the second version word
        writer.Body().U32(SurfaceGeometryClass + 4).Id("Geometry");
        for (u32 i = 0; i < 6; ++i) {
            writer.Body().Real(0.0f);
        }
        // All six values are zero, so the difference to feed is zero as well. The mark stands
        // after the values and before the kind; a wrong feed could make the parse fail for a
        // reason other than the version.
        writer.Body().MarkFeed(0).U32(7).Bytes(arrays).U16(0);
    }));
    // The vertices and triangles were read before the version word failed.
    EXPECT_EQ(Stream().Report().Counts().meshes, 0u);
    // A geometry record is added only after its arrays were read whole, so a late failure leaves
    // no half-filled record behind.
    EXPECT_TRUE(Records<ArchivePool::SurfaceGeometries>().empty());
}

TEST_F(SurfaceNodeReaderTest, ASurfaceWithoutGeometryKeepsItsMaterialsOnly)
{
    ASSERT_TRUE(ParseNode(SurfaceClass, [](StaticSolidFileWriter& writer) {
        solidtest::WriteSurface(writer, solidtest::NoNodeRef(), {SurfaceMaterialEntry{std::nullopt, 6}});
    }));
    // A surface record depends on a geometry, but the material entries do not, so entries can
    // exist without a surface record of the same key.
    EXPECT_TRUE(Records<ArchivePool::Surfaces>().empty());
    ASSERT_EQ(Records<ArchivePool::SurfaceMaterials>().size(), 1u);
    EXPECT_EQ(Records<ArchivePool::SurfaceMaterials>()[0].surfaceMaterialId, 6u);
}

TEST_F(SurfaceNodeReaderTest, WithoutAnArchiveEverythingIsReadAndNothingKept)
{
    const solidtest::StaticSolidFile file = solidtest::NodeFile(
        SurfaceClass,
        [](StaticSolidFileWriter& writer) {
            // The geometry is inline, so its nested reader has to cope without an archive too. The
            // material is only referred to by index and has no body here.
            solidtest::WriteSurface(writer, solidtest::InlineGeometry(1, MeshShape()),
                                    {SurfaceMaterialEntry{NodeRefTo(2), 0}});
        },
        3);
    ASSERT_TRUE(Parse(file, {false, false}));
    // Comparing with default counts tests the pools together, so a record left by the surface, the
    // geometry or the entry would show.
    EXPECT_EQ(archive_.Pools().CaptureCounts(), DodoFormat::ArchivePoolCounts{});
}

// Answers by path or by name, and remembers what it was asked.
class FakeMaterials final : public MaterialAssetRepository {
public:
    // The number stored under a key becomes both the repository index and the material flags of
    // the answer, so a test can tell which map replied.
    std::map<std::string, u8> byPath;
    std::map<std::string, u8> byName;
    // Mutable because the overridden questions are const and still have to be logged.
    mutable std::vector<std::string> asked;

    std::optional<ResolvedMaterialDefinition> ResolveMaterial(std::string_view identifier) const override
    {
        return Answer(byName, "name:" + std::string(identifier), identifier);
    }
    std::optional<ResolvedMaterialDefinition> ResolveMaterialPath(std::string_view plainPath) const override
    {
        return Answer(byPath, "path:" + std::string(plainPath), plainPath);
    }

private:
    std::optional<ResolvedMaterialDefinition> Answer(const std::map<std::string, u8>& answers, std::string question,
                                                     std::string_view key) const
    {
        // Logged before the lookup, so questions that find nothing are kept too, in the order they
        // were asked.
        asked.push_back(std::move(question));
        const auto found = answers.find(std::string(key));
        if (found == answers.end()) {
            return std::nullopt;
        }
        ResolvedMaterialDefinition definition;
        definition.material.asset = MaterialAssetHandle::FromRepositoryIndex(found->second);
        definition.material.surface = MaterialSurfaceDefinitionFormatAccess::FromMaterialFlags(found->second);
        return definition;
    }
};

// A surface whose one material is the external file Ice of Media\Material.
solidtest::StaticSolidFile SurfaceOfExternalMaterial()
{
    // Of the two nodes, 0 is the surface and 1 is external: the body holds only its index, while
    // its file name and folder go into the file's reference table.
    StaticSolidFileWriter writer(SurfaceClass);
    writer.Gbx().SetNodeCount(2);
    writer.Gbx().AddExternalReference(1, "Ice.Material.Gbx", writer.Gbx().AddFolderPath("Media\\Material"));
    solidtest::WriteSurface(writer, solidtest::NoNodeRef(), {SurfaceMaterialEntry{NodeRefTo(1), 0}});
    writer.Body().End();
    return writer.Build();
}

TEST_F(SurfaceNodeReaderTest, AnExternalMaterialIsResolvedByPathThenByName)
{
    // The leading Vudiriz folder is not among the strings given to the writer above, yet the
    // repository must be asked for the path with it.
    const std::string path = "Vudiriz\\Media\\Material\\Ice.Material.Gbx";
    struct Case {
        bool knownPath;
        bool knownName;
        bool read;
        std::vector<std::string> asked;
    };
    // A hit by path ends the search, so the name is not asked even though it is known. The name,
    // without its folder, is tried only after a miss, and a miss on both fails the parse.
    const Case cases[] = {
        {true, true, true, {"path:" + path}},
        {false, true, true, {"path:" + path, "name:Ice.Material.Gbx"}},
        {false, false, false, {"path:" + path, "name:Ice.Material.Gbx"}},
    };
    for (const Case& c : cases) {
        archive_.Reset();
        FakeMaterials materials;
        if (c.knownPath) {
            materials.byPath[path] = 3;
        }
        if (c.knownName) {
            materials.byName["Ice.Material.Gbx"] = 5;
        }
        // The repository is passed by pointer and lives for one round of the loop, so the new one
        // has to be set before the parse.
        archive_.SetMaterialRepository(&materials);
        EXPECT_EQ(Parse(SurfaceOfExternalMaterial()), c.read);
        EXPECT_EQ(materials.asked, c.asked);
        if (!c.read) {
            continue;
        }
        const auto& records = Records<ArchivePool::Materials>();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].key, (StaticSolidNodeKey{0, 1}));
        // Index 3 can only come from the path map and 5 only from the name map.
        EXPECT_EQ(records[0].definition.material.asset.RepositoryIndex(), c.knownPath ? 3u : 5u);
        // The material node is known from now on, in the pool and in the body's table.
        const auto& instances = Records<ArchivePool::NodeInstances>();
        // One instance is the root surface, the other the external material, which gets its record
        // although no body was read for it.
        ASSERT_EQ(instances.size(), 2u);
        EXPECT_EQ(instances[1].key, (StaticSolidNodeKey{0, 1}));
        EXPECT_EQ(instances[1].classId, solidtest::MaterialClass);
        EXPECT_EQ(NodeRefs().Slot(1)->classId, solidtest::MaterialClass);
    }
}

TEST_F(SurfaceNodeReaderTest, WithoutARepositoryAnExternalMaterialStaysUnresolved)
{
    // Having no repository is not an error, unlike a repository that finds nothing: the parse
    // succeeds and the entry is kept, only without a material record.
    ASSERT_TRUE(Parse(SurfaceOfExternalMaterial()));
    EXPECT_TRUE(Records<ArchivePool::Materials>().empty());
    EXPECT_EQ(Records<ArchivePool::SurfaceMaterials>().size(), 1u);
}

}  // namespace surface_node_reader_test
