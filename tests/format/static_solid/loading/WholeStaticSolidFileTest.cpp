/*
 * Writes solid files into a pack, loads them through the archive and compares the decoded records
 * with what was written. A file goes in under a path, the pack is opened, the path is put on the
 * pending list, and the load fills the archive's nodes, its record pools and the model list.
 * Records are keyed by archive node and node index, which lets several files share the pools. The
 * tests cover the four storage forms, solids placed by scenes, references to other files, and what
 * remains after a failed parse.
 */
#include "ArchiveLoadFixture.h"

#include "format/static_solid/families/VisualVertexDecoding.h"
#include "format/static_solid/loading/StaticSolidNameQueues.h"
#include "support/static_solid/SurfaceNodeWriters.h"
#include "support/static_solid/WholeStaticSolidFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace whole_static_solid_file_test {

using DodoFormat::ArchiveByteSpan;
using DodoFormat::ArchivePool;
using DodoFormat::ArchiveTreeReferencesRecord;
using DodoFormat::StaticSolidNodeKey;
using solidtest::StaticSolidStorage;

// Every way a pack stores a file.
constexpr StaticSolidStorage kStorages[] = {{false, false}, {false, true}, {true, false}, {true, true}};

std::string StorageName(const StaticSolidStorage& storage)
{
    return std::string(storage.compressed ? "compressed" : "plain") + (storage.encrypted ? " encrypted" : " clear");
}

// Adds helpers to the load fixture for storing one file in four forms and for reading back what a
// single archive node put into the shared pools.
class WholeStaticSolidFileTest : public solidtest::ArchiveLoadFixture {
protected:
    // The file written once in every way a pack stores it; the archive node
    // index of each copy, in storage order.
    std::vector<u32> LoadInEveryStorage(const solidtest::StaticSolidFile& file)
    {
        for (u32 i = 0; i < std::size(kStorages); ++i) {
            Add(CopyPath(i), file, kStorages[i]);
        }
        Open();
        for (u32 i = 0; i < std::size(kStorages); ++i) {
            EXPECT_TRUE(names_.AddExpected(CopyPath(i)));
        }
        EXPECT_TRUE(Load());
        // A copy that was not found would be counted here, so this separates a missing file from
        // one that was found but parsed wrongly.
        EXPECT_EQ(missing_, 0u);
        std::vector<u32> nodes;
        for (u32 i = 0; i < std::size(kStorages); ++i) {
            const std::optional<u32> index = archive_.FindNode(CopyPath(i));
            EXPECT_TRUE(index.has_value());
            // A missing copy has already failed the check above. Pushing zero keeps the result at
            // one entry per storage form, so position i still belongs to kStorages[i].
            nodes.push_back(index.value_or(0));
        }
        return nodes;
    }

    static std::string CopyPath(u32 storage) { return SolidPath("Whole" + std::to_string(storage)); }

    // The records of one archive node's nodes, in pool order.
    template <ArchivePool P>
    auto Records(u32 archiveNodeIndex) const
    {
        std::vector<DodoFormat::StaticSolidArchiveObjectPools::RecordOf<P>> records;
        for (const auto& record : archive_.Pools().Pool<P>().Records()) {
            // The pools hold the records of the whole archive. Without this filter the four copies
            // would be mixed and a count of one would come out as four.
            if (record.key.archiveNodeIndex == archiveNodeIndex) {
                records.push_back(record);
            }
        }
        return records;
    }

    // The bytes a span names in the kept body of an archive node.
    std::vector<u8> SpanBytes(u32 archiveNodeIndex, const ArchiveByteSpan& span) const
    {
        // A span is an offset, an element count and an element width into the body, so its byte
        // size is count times width. It can be resolved only while the archive still keeps that
        // body.
        EXPECT_TRUE(span.valid);
        const auto memory = archive_.NodeBodySpan(archiveNodeIndex, span.offset, span.count * span.width);
        EXPECT_TRUE(memory.HasData());
        // The expectation above does not stop the test, so a null pointer must not be used to
        // build the vector.
        return memory.HasData() ? std::vector<u8>(memory.data, memory.data + memory.size) : std::vector<u8>{};
    }

    std::vector<float> SpanFloats(u32 archiveNodeIndex, const ArchiveByteSpan& span) const
    {
        const std::vector<u8> bytes = SpanBytes(archiveNodeIndex, span);
        // Whole floats are copied out with memcpy, because the bytes carry no alignment guarantee
        // for float access. A remainder of fewer than four bytes is dropped.
        std::vector<float> values(bytes.size() / 4);
        std::memcpy(values.data(), bytes.data(), values.size() * 4);
        return values;
    }
};

TEST_F(WholeStaticSolidFileTest, ASolidWithItsTreeSurfaceAndMaterialFillsEveryPool)
{
    const std::vector<u32> copies = LoadInEveryStorage(solidtest::WholeSolidFile());
    for (u32 copy = 0; copy < copies.size(); ++copy) {
        SCOPED_TRACE(StorageName(kStorages[copy]));
        const u32 node = copies[copy];
        ASSERT_TRUE(archive_.NodeAt(node)->IsBodyKept());
        // Expected keys combine this copy's archive node with an index inside the file, so a link
        // that pointed into another copy would fail the comparison.
        const auto key = [node](u32 index) { return StaticSolidNodeKey{node, index}; };

        // Solid 0, root tree 1, child tree 2, visual 3, surface 4, geometry 5,
        // material 6 and the visual's index buffer, parsed in place.
        EXPECT_EQ(RecordsOfArchiveNode(node), (std::multiset<u32>{0, 1, 2, 3, 4, 5, 6}));

        const auto parameters = Records<ArchivePool::PhysicalParameters>(node);
        ASSERT_EQ(parameters.size(), 1u);
        EXPECT_EQ(parameters[0].key, key(0));
        EXPECT_EQ(parameters[0].mass, 80.0f);
        EXPECT_EQ(parameters[0].linearFluidFriction, 0.1f);
        EXPECT_EQ(parameters[0].vehicleContactFeedbackScale, 1.0f);

        const auto solidTrees = Records<ArchivePool::SolidTreeLinks>(node);
        ASSERT_EQ(solidTrees.size(), 1u);
        EXPECT_EQ(solidTrees[0].key, key(0));
        EXPECT_EQ(solidTrees[0].tree, key(1));

        const auto states = Records<ArchivePool::TreeStates>(node);
        ASSERT_EQ(states.size(), 1u);
        EXPECT_EQ(states[0].key, key(1));
        EXPECT_TRUE(states[0].flags.collisionEnabled);
        ASSERT_TRUE(states[0].hasLocation);
        EXPECT_EQ(states[0].location.translation.x, 5.0f);
        EXPECT_EQ(states[0].location.translation.z, 7.0f);

        const auto children = Records<ArchivePool::ChildLinks>(node);
        // The root links to its child here, while the visual and the surface hang on the child, as
        // the references below show.
        ASSERT_EQ(children.size(), 1u);
        EXPECT_EQ(children[0].key, key(1));
        EXPECT_EQ(children[0].child, key(2));
        EXPECT_EQ(children[0].kind, 0u);

        const auto names = Records<ArchivePool::NodeNames>(node);
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[0].key, key(1));
        EXPECT_EQ(names[0].name, "Root");
        EXPECT_EQ(names[1].key, key(2));
        EXPECT_EQ(names[1].name, "Child");

        const auto references = Records<ArchivePool::TreeReferences>(node);
        ASSERT_EQ(references.size(), 1u);
        EXPECT_EQ(references[0].key, key(2));
        EXPECT_EQ(references[0].slots[ArchiveTreeReferencesRecord::Visual], key(3));
        EXPECT_EQ(references[0].slots[ArchiveTreeReferencesRecord::Surface], key(4));
        // The surface is reachable in two ways, through the slot of the tree references and
        // through this separate link; both must name node 4.
        const auto treeSurfaces = Records<ArchivePool::TreeSurfaceLinks>(node);
        ASSERT_EQ(treeSurfaces.size(), 1u);
        EXPECT_EQ(treeSurfaces[0].surface, key(4));

        const auto surfaces = Records<ArchivePool::Surfaces>(node);
        ASSERT_EQ(surfaces.size(), 1u);
        EXPECT_EQ(surfaces[0].key, key(4));
        EXPECT_EQ(surfaces[0].geometry, key(5));
        // The two materials split into one referenced node and one stored inline, so the total
        // must equal the sum of the next two counts. The entries below keep that order: the first
        // points at node 6, the second carries the id 3 itself.
        EXPECT_EQ(surfaces[0].materialCount, 2u);
        EXPECT_EQ(surfaces[0].referencedCount, 1u);
        EXPECT_EQ(surfaces[0].inlineCount, 1u);
        const auto entries = Records<ArchivePool::SurfaceMaterials>(node);
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].referenced, 1u);
        EXPECT_EQ(entries[0].material, key(6));
        EXPECT_EQ(entries[1].referenced, 0u);
        EXPECT_EQ(entries[1].surfaceMaterialId, 3u);
        const auto materials = Records<ArchivePool::Materials>(node);
        ASSERT_EQ(materials.size(), 1u);
        EXPECT_EQ(materials[0].key, key(6));
        EXPECT_EQ(materials[0].definition.material.surface.MaterialId(), 16u);

        // The geometry's spans name the mesh in the decoded body.
        const auto geometries = Records<ArchivePool::SurfaceGeometries>(node);
        ASSERT_EQ(geometries.size(), 1u);
        EXPECT_EQ(geometries[0].key, key(5));
        EXPECT_EQ(geometries[0].shapeKind, solidtest::MeshShape);
        EXPECT_EQ(geometries[0].leadingValues[0], 1.5f);
        // Nine floats are three vertices of three coordinates, read through the span. This proves
        // that the offset fits the decoded body whether or not the stored copy was compressed or
        // encrypted.
        EXPECT_EQ(SpanFloats(node, geometries[0].arrays.vertices),
                  (std::vector<float>{0, 0, 0, 4, 0, 0, 0, 0, 4}));
        EXPECT_EQ(geometries[0].arrays.triangles.count, 1u);
        EXPECT_EQ(geometries[0].arrays.cells.count, 1u);
        const std::vector<u8> triangle = SpanBytes(node, geometries[0].arrays.triangles);
        // One triangle takes 32 bytes in the body, which makes the span's element width 32.
        ASSERT_EQ(triangle.size(), 32u);
        // Vertex indices take four bytes each from byte 16, so the second begins at byte 20. The
        // check reads its low byte, which is enough for the value 1.
        EXPECT_EQ(triangle[16 + 4], 1u);  // the second vertex index

        // The visual's vertices decode from the kept body.
        const auto visuals = Records<ArchivePool::Visuals>(node);
        ASSERT_EQ(visuals.size(), 1u);
        EXPECT_EQ(visuals[0].key, key(3));
        EXPECT_EQ(visuals[0].indexCount, 3u);
        const std::vector<u8> vertexBytes = SpanBytes(node, visuals[0].vertices);
        std::vector<DodoFormat::DecodedVisualVertex> vertices;
        // The decoder needs the visual's flags and the vertex width to find the fields inside each
        // vertex. The final count of three matches the three vertices written.
        ASSERT_TRUE(DodoFormat::DecodeVisualVertices(visuals[0].flags, vertexBytes.data(), visuals[0].vertices.width,
                                                     static_cast<u32>(vertexBytes.size()), 3, vertices));
        EXPECT_EQ(vertices[1].position, (std::array<float, 3>{4, 0, 0}));
        EXPECT_EQ(vertices[1].normal, (std::array<float, 3>{0, 1, 0}));
        EXPECT_EQ(vertices[1].colour, (std::array<float, 4>{1, 0, 0, 1}));
    }
}

TEST_F(WholeStaticSolidFileTest, ATuningSetDefersTheFeedOfItsTuningNameToTheNextInputFetch)
{
    const solidtest::StaticSolidFile file = solidtest::TuningSetFile("CarSport");
    for (u32 i = 0; i < std::size(kStorages); ++i) {
        Add(CopyPath(i), file, kStorages[i]);
    }
    // The entries are read one by one below, without the pending list, because the expected result
    // depends on the storage form.
    OpenPackOnly();
    for (u32 i = 0; i < std::size(kStorages); ++i) {
        SCOPED_TRACE(StorageName(kStorages[i]));
        // A failed read leaves its node behind: each read starts a new archive.
        archive_.Reset();
        // The pack is set after the reset, so the new archive has a source to read from.
        archive_.SetPack(&opened_->pack);
        DodoFormat::ArchiveBodyBuffer body;
        DodoFormat::ArchiveParseSummary summary;
        // A deferred feed has nowhere to go without a cipher: a clear tuning set fails.
        if (!kStorages[i].encrypted) {
            // Encryption decides the outcome here, not compression: both clear copies fail and
            // both encrypted ones go on to the checks below.
            EXPECT_FALSE(ReadEntry(CopyPath(i), body, summary));
            continue;
        }
        ASSERT_TRUE(ReadEntry(CopyPath(i), body, summary));
        std::vector<u8> decoded;
        ASSERT_TRUE(body.CopyTo(decoded));
        // The decoded body must equal the written bytes exactly, so a feed applied at the wrong
        // moment would show up as garbled data after it.
        EXPECT_EQ(decoded, file.bytes);
        EXPECT_EQ(summary.nodesParsed, 2u);
        // The inline tuning node feeds its parent class, its name one word more.
        EXPECT_EQ(summary.referencedFeedCount, 2u);
        // The archive was just reset, so the entry read last is archive node 0.
        EXPECT_EQ(RecordsOfArchiveNode(0), (std::multiset<u32>{0, 1}));
    }
}

TEST_F(WholeStaticSolidFileTest, ASceneOfOneModelPlacesItsSolid)
{
    Add(SolidPath("Scene"), solidtest::SceneOfOneModelFile(), {true, true});
    Open();
    ASSERT_TRUE(names_.AddExpected(SolidPath("Scene")));
    ASSERT_TRUE(Load());
    const u32 node = archive_.FindNode(SolidPath("Scene")).value_or(0);
    ASSERT_EQ(models_.Count(), 1u);
    const DodoFormat::StaticSolidModelRecord& model = models_.Records()[0];
    EXPECT_EQ(model.path, SolidPath("Scene"));
    EXPECT_EQ(model.sceneObjectId, "Placed");
    // The variant is the index of the tree node inside the file. It is 4 here, the same index that
    // the solid's tree link names in the last check.
    EXPECT_EQ(model.variant, 4u);
    EXPECT_EQ(model.worldIso.translation.z, -10.0f);
    EXPECT_TRUE(model.itemProperties.has_value());
    EXPECT_EQ(Records<ArchivePool::SolidTreeLinks>(node).size(), 1u);
    EXPECT_EQ(Records<ArchivePool::SolidTreeLinks>(node)[0].tree, (StaticSolidNodeKey{node, 4}));
}

TEST_F(WholeStaticSolidFileTest, AModelWhoseSolidLivesInAnotherFileNamesItAndTheLoadReadsIt)
{
    // The scene names the file without its folder; the loaded model must still carry the full path
    // of Rock.
    Add(SolidPath("Scene"), solidtest::SceneOfExternalModelFile("Rock.Solid.Gbx"), {true, true});
    Add(SolidPath("Rock"), solidtest::WholeSolidFile(), {false, true});
    Open();
    ASSERT_TRUE(names_.AddExpected(SolidPath("Scene")));
    ASSERT_TRUE(Load());
    EXPECT_EQ(missing_, 0u);

    ASSERT_EQ(models_.Count(), 1u);
    const DodoFormat::StaticSolidModelRecord& model = models_.Records()[0];
    EXPECT_EQ(model.path, SolidPath("Rock"));
    EXPECT_EQ(model.sceneObjectId, "Placed");
    // The solid is the whole of another file, so no node index is needed to find it.
    EXPECT_FALSE(model.variant.has_value());

    // The scene's reference to the file queued it, so the same pass read it.
    ASSERT_EQ(names_.Count(), 2u);
    EXPECT_EQ(names_.At(1).fileName, SolidPath("Rock"));
    // Queueing the model paths afterwards succeeds but adds nothing, since the file reference had
    // already put Rock on the list.
    EXPECT_TRUE(DodoFormat::QueueModelListNames(models_, names_));
    EXPECT_EQ(names_.Count(), 2u);
    const std::optional<u32> rock = archive_.FindNode(SolidPath("Rock"));
    ASSERT_TRUE(rock.has_value());
    EXPECT_TRUE(archive_.NodeAt(*rock)->IsBodyKept());
    const auto links = Records<ArchivePool::SolidTreeLinks>(*rock);
    ASSERT_EQ(links.size(), 1u);
    // The link is keyed by Rock's own archive node and not by the scene's, although the scene
    // caused the file to be read.
    EXPECT_EQ(links[0].tree, (StaticSolidNodeKey{*rock, 1}));
}

TEST_F(WholeStaticSolidFileTest, ATruncatedSolidFileLeavesNothingInThePools)
{
    solidtest::StaticSolidFile file = solidtest::WholeSolidFile();
    // Cutting 40 bytes off the end lets the parse start normally and then run out of data.
    file.bytes.resize(file.bytes.size() - 40);
    Add(SolidPath("Cut"), file, {true, true});
    Open();
    // The name is optional, and the load as a whole succeeds although this file cannot be parsed.
    ASSERT_TRUE(names_.AddOptional(SolidPath("Cut")));
    ASSERT_TRUE(Load());
    const std::optional<u32> index = archive_.FindNode(SolidPath("Cut"));
    ASSERT_TRUE(index.has_value());
    // The node stays in the archive as a trace of the attempt, but without a body. Records made
    // before the cut must be gone, because they would refer to a body that is not kept. With a
    // single file in the archive, the pool counts have to be back at their empty values.
    EXPECT_FALSE(archive_.NodeAt(*index)->IsBodyKept());
    EXPECT_EQ(archive_.Pools().CaptureCounts(), DodoFormat::ArchivePoolCounts{});
}

}  // namespace whole_static_solid_file_test
