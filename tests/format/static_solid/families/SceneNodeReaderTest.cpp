/*
 * Checks how scenes turn placed models into model records, and how the other scene chunks are
 * sized, named and scanned. A placement leads to a mobil, the mobil's item to a solid, and the
 * solid either to a tree in the same file or to an external file that the pack must hold. The
 * links between nodes are kept in NodeRefs, the resulting records in models_, which is separate
 * from archive_. RockMobil and InlineSolid build that chain, and SceneFile wraps it in a scene
 * with its entries and placements.
 */
#include "FamilyReaderFixture.h"

#include "engine/core/math/GmAxis.h"
#include "engine/physics/world/CHmsItemFlagWords.h"
#include "support/pack/OpenedPack.h"
#include "support/static_solid/ItemNodeWriters.h"
#include "support/static_solid/SceneNodeWriters.h"
#include "support/static_solid/SolidNodeWriters.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace scene_node_reader_test {

using DodoFormat::ArchivePool;
using DodoFormat::StaticSolidModelRecord;
using solidtest::ModelPlacement;
using solidtest::NodeRefTo;
using solidtest::NodeRefWriter;
using solidtest::NoNodeRef;
using solidtest::SceneClass;
using solidtest::StaticSolidFileWriter;

using SceneNodeReaderTest = solidtest::FamilyReaderTest;

// Raw property words of the mobil's item. A record has to carry them as UnpackArchiveFlagWords
// turns them out.
constexpr std::array<u32, 3> kItemWords = {0x00080001u, 0x123u, 1};
// Node index of the root tree, which is also the variant expected in the records.
constexpr u32 kTree = 4;

// Nine basis values row by row, then the translation. The shift in x tells the placements apart,
// and the basis is not symmetric, so swapping its rows and columns would exchange the -1 and the 1
// checked below.
solidtest::ArchiveLocation Location(float shift)
{
    return {1, 0, 0, 0, 0, -1, 0, 1, 0, shift, 2, 3};
}

// A solid stored inline whose root tree is node kTree of this file.
NodeRefWriter InlineSolid(u32 index)
{
    return solidtest::InlineNodeRef(index, solidtest::SolidClass, [](StaticSolidFileWriter& writer) {
        solidtest::WriteSolidTree(writer, NodeRefTo(kTree));
    });
}

// The scene mobil "Rock" (node 2) showing the solid node 3.
NodeRefWriter RockMobil()
{
    // The words are passed by address. They live at namespace scope, so the address stays valid
    // whenever the returned writer is run.
    return solidtest::InlineSceneMobil(2, "Rock", InlineSolid(3), &kItemWords);
}

solidtest::StaticSolidFile SceneFile(const std::vector<NodeRefWriter>& models,
                                     const std::vector<ModelPlacement>& placements)
{
    // Eight nodes, so that mobil 2, solid 3 and tree 4 are in range.
    return solidtest::NodeFile(
        SceneClass, [&](StaticSolidFileWriter& writer) { solidtest::WriteModelScene(writer, models, placements); }, 8);
}

TEST_F(SceneNodeReaderTest, PlacementsOfAModelWithASolidBecomeModelRecords)
{
    // Entry 0 stores the mobil inline and makes it the node model of 2;
    // entry 1 names it again; entry 2 is no model; placement 3 lies past
    // the entries and uses its own reference.
    const std::vector<NodeRefWriter> models = {RockMobil(), NodeRefTo(2), NoNodeRef()};
    // Placement 2 names the mobil itself, yet entry 2 exists and is none, and the entry decides.
    // Its shift of 30 therefore gives no record, which leaves 10, 20 and 40.
    const std::vector<ModelPlacement> placements = {
        {NoNodeRef(), Location(10)}, {NoNodeRef(), Location(20)}, {NodeRefTo(2), Location(30)},
        {NodeRefTo(2), Location(40)}};
    ASSERT_TRUE(Parse(SceneFile(models, placements)));
    // The links a placement follows: mobil 2 is its own model and shows solid 3, whose tree 4 ends
    // up as the variant.
    EXPECT_EQ(NodeRefs().NodeModel(2), 2u);
    EXPECT_EQ(NodeRefs().FindReferencedNode(2), 3u);
    const auto& records = models_.Records();
    ASSERT_EQ(records.size(), 3u);
    const float shifts[] = {10, 20, 40};
    for (u32 i = 0; i < records.size(); ++i) {
        const StaticSolidModelRecord& record = records[i];
        // The tree is in the parsed file, so the record points to that file itself.
        EXPECT_EQ(record.path, NodePath);
        EXPECT_EQ(record.sceneObjectId, "Rock");
        EXPECT_EQ(record.variant, kTree);
        EXPECT_EQ(record.worldIso.translation.x, shifts[i]);
        // Rows of the stored basis: (1 0 0), (0 0 -1), (0 1 0).
        EXPECT_EQ(record.worldIso.Element(GmAxis::Y, GmAxis::Z), -1.0f);
        EXPECT_EQ(record.worldIso.Element(GmAxis::Z, GmAxis::Y), 1.0f);
        EXPECT_EQ(record.worldIso.Element(GmAxis::Y, GmAxis::Y), 0.0f);
        ASSERT_TRUE(record.itemProperties.has_value());
        EXPECT_EQ(*record.itemProperties, UnpackArchiveFlagWords(kItemWords[0], kItemWords[1], kItemWords[2]));
    }
}

TEST_F(SceneNodeReaderTest, OnlyTheThirdVersionPlacesModels)
{
    for (const u32 version : {1u, 2u}) {
        // Starts from an empty list, so that the zero below speaks for this version alone.
        models_.Clear();
        ASSERT_TRUE(ParseNode(
            SceneClass,
            [&](StaticSolidFileWriter& writer) {
                gbxtest::ChunkWriter& body = writer.Body();
                body.U32(SceneClass + 0x15 + version).U32(0).U32(0);
                // Version 1 has two more words ahead of the tables, and version 2 has two behind
                // them.
                if (version == 1) {
                    body.U32(0).U32(0);
                }
                // The first plain table places the mobil itself.
                body.U32(0).U32(0).U32(1);
                // The mobil comes with a solid and a tree, everything a record needs, followed by
                // 12 words, as many as a location has. That no record appears is due to the
                // version of the chunk.
                RockMobil()(writer);
                for (u32 i = 0; i < 12; ++i) {
                    body.U32(0);
                }
                // The other five tables are empty, three words each.
                for (u32 table = 1; table < 6; ++table) {
                    body.U32(0).U32(0).U32(0);
                }
                if (version == 2) {
                    body.U32(0).U32(0);
                }
                body.U32(0).U32(0).NoNode().U32(0).U32(0).NoNode();
            },
            8))
            << version;
        EXPECT_EQ(models_.Count(), 0u);
    }
}

TEST_F(SceneNodeReaderTest, AModelWhoseSolidHasNoTreeHereNeedsItsFileInThePack)
{
    // Solid 3 lives in the file of external reference 5, which the pack holds or not.
    auto file = [](u32 nodeCount) {
        StaticSolidFileWriter writer(SceneClass);
        writer.Gbx().SetNodeCount(nodeCount);
        writer.Gbx().AddExternalReference(5, "Rock.Solid.Gbx", writer.Gbx().AddFolderPath("Media\\Solid"));
        const NodeRefWriter solid = solidtest::InlineNodeRef(3, solidtest::SolidClass, [](StaticSolidFileWriter& w) {
            // The solid names external reference 5 and no tree of this file.
            solidtest::WriteSolidExternalTree(w, 5, NoNodeRef());
        });
        solidtest::WriteModelScene(writer, {solidtest::InlineSceneMobil(2, "Rock", solid)},
                                   {{NoNodeRef(), Location(1)}});
        writer.Body().End();
        return writer.Build();
    };
    // With no pack set the file cannot be found. The model is left out, but the parse succeeds.
    ASSERT_TRUE(Parse(file(8)));
    EXPECT_EQ(models_.Count(), 0u);

    testpack::PackWriter packWriter;
    packWriter.AddFile("Env\\Media\\Solid\\Rock.Solid.Gbx", {1, 2, 3});
    const std::unique_ptr<testpack::OpenedPack> opened = testpack::OpenPack(packWriter, "Env");
    ASSERT_NE(opened, nullptr);
    archive_.SetPack(&opened->pack);
    ASSERT_TRUE(Parse(file(8)));
    // The list was still empty after the first parse, so this record stems from the second one.
    ASSERT_EQ(models_.Count(), 1u);
    const StaticSolidModelRecord& record = models_.Records()[0];
    EXPECT_EQ(record.path, "Env\\Media\\Solid\\Rock.Solid.Gbx");
    // The record stands for the external file without picking a tree in it, and this mobil was
    // written without property words.
    EXPECT_FALSE(record.variant.has_value());
    EXPECT_FALSE(record.itemProperties.has_value());
}

TEST_F(SceneNodeReaderTest, AModelWithoutASolidOrAListAddsNothing)
{
    // A mobil whose item shows no node.
    const NodeRefWriter bare = solidtest::InlineSceneMobil(2, "Bare", NoNodeRef());
    ASSERT_TRUE(Parse(SceneFile({bare}, {{NoNodeRef(), Location(1)}})));
    EXPECT_EQ(models_.Count(), 0u);
    // The same mobil gives a record elsewhere; here the second flag withholds the model list and
    // the archive stays.
    ASSERT_TRUE(Parse(SceneFile({RockMobil()}, {{NoNodeRef(), Location(1)}}), {true, false}));
    EXPECT_EQ(models_.Count(), 0u);
}

TEST_F(SceneNodeReaderTest, AModelEntryMarkedAsAReferenceTakesTheReference)
{
    ASSERT_TRUE(Parse(SceneFile({solidtest::ReferencedModelEntry(RockMobil())}, {{NoNodeRef(), Location(5)}})));
    // The placement still finds its mobil through the entry, although the entry is stored in the
    // other form.
    ASSERT_EQ(models_.Count(), 1u);
    // Read as a plain reference, the mobil is no node model.
    EXPECT_EQ(NodeRefs().NodeModel(2), 0xFFFFFFFFu);
}

TEST_F(SceneNodeReaderTest, SceneObjectsKeepTheirNames)
{
    ASSERT_TRUE(ParseNode(solidtest::SceneMobilClass, [](StaticSolidFileWriter& writer) {
        solidtest::WriteSceneObjectName(writer, std::string(130, 'm'));
    }));
    // A name is cut to 127 characters, and a longer one does not fail the chunk.
    EXPECT_EQ(NodeRefs().Slot(0)->name, std::string(127, 'm'));
}

TEST_F(SceneNodeReaderTest, HalfTheCountOfNamedReferencePairsIsRead)
{
    ASSERT_TRUE(ParseNode(
        SceneClass,
        [](StaticSolidFileWriter& writer) {
            // The count covers single references, two to an entry: 5 / 2 rounds down to 2, and two
            // entries are written.
            writer.Body().U32(SceneClass + 0x0E).U32(5);
            for (u32 entry = 0; entry < 2; ++entry) {
                writer.Body().NoNode().Id("A").U32(0).NoNode().Id("B").U32(0);
                for (u32 i = 0; i < 24; ++i) {
                    writer.Body().U32(0);
                }
            }
        },
        2));
    EXPECT_TRUE(Reads().back().read);
}

TEST_F(SceneNodeReaderTest, EntryChunksReadAsManyEntriesAsTheNodeDeclared)
{
    constexpr u32 entries = 0x0A062000u;
    ASSERT_TRUE(ParseNode(
        entries,
        [](StaticSolidFileWriter& writer) {
            gbxtest::ChunkWriter& body = writer.Body();
            // Nothing declared yet: no entries.
            body.U32(entries + 1);
            // This chunk declares the number of entries. The chunk +0x01 before it has none to go
            // by and takes 0 bytes, and +0x03 after it relies on the declared number, having no
            // count of its own.
            body.U32(entries + 4).U32(2).U32(1).U32(0).U32(0);
            for (u32 i = 0; i < 6; ++i) {
                body.U32(0);
            }
            body.NoNode().U32(0).U32(0).U32(0);
            body.U32(entries + 3).NoNode().NodeRef(1).Id("E").U32(0).U32(0);
        },
        2));
    EXPECT_EQ(Reads()[0].consumed, 0u);
    EXPECT_EQ(Consumed(entries + 4), 8u + 8 + 24 + 4 + 12);
    // Two references, the id with 12 bytes and its one letter, and two words: 29 bytes for the
    // single entry.
    EXPECT_EQ(Consumed(entries + 3), 4u + 4 + (12 + 1) + 8);
}

TEST_F(SceneNodeReaderTest, TheRestOfASceneObjectIsReadAsItsItem)
{
    ASSERT_TRUE(ParseNode(
        0x0A00B000u,
        [](StaticSolidFileWriter& writer) {
            writer.Body().U32(0x0A00B000u);
            // From here on the chunks belong to the item class.
            writer.NodeFeed(0x0600C000u);
            writer.Body().U32(0x0600C002u).U32(0).NoNode().NoNode().End();
        },
        2));
    const auto& instances = Records<ArchivePool::NodeInstances>();
    ASSERT_EQ(instances.size(), 2u);
    // One node gives two instances: the item part is recorded under the key of the scene object,
    // with its own class.
    EXPECT_EQ(instances[1].key, instances[0].key);
    EXPECT_EQ(instances[1].classId, 0x0600C000u);
}

// A listed scene object whose flagged reference holds a node of a class
// the stream does not know: its bytes are passed over up to the chunk id
// found 52 bytes past their end.
TEST_F(SceneNodeReaderTest, AnUnknownChildNodeIsScannedOverToTheNextChunk)
{
    constexpr u32 listed = 0x0A014000u;
    ASSERT_TRUE(ParseNode(
        listed,
        [](StaticSolidFileWriter& writer) {
            gbxtest::ChunkWriter& body = writer.Body();
            body.U32(listed + 1).U32(1).NodeRef(1).U32(0x0BAD0000u);
            // Together with the class id, 4 + 9 = 13 bytes are passed over. That is no multiple of
            // 4, so a scan moving in whole words would miss the chunk id.
            for (u32 i = 0; i < 9; ++i) {
                body.U8(0xFA);
            }
            for (u32 i = 0; i < 13; ++i) {
                body.U32(0);
            }
            body.U32(listed + 3).Id("Name");
        },
        2));
    // 8 for the flag and the reference, 4 for the unknown class id, 9 filler bytes, and the 13
    // words that stand between them and the next chunk id.
    EXPECT_EQ(Consumed(listed + 1), 8u + 4 + 9 + 52);
}

TEST_F(SceneNodeReaderTest, TheScanNeedsRoomAndStopsAtOnceAtAnEnd)
{
    constexpr u32 listed = 0x0A014000u;
    // The end marker already lies 52 bytes on: nothing is passed over.
    ASSERT_TRUE(ParseNode(
        listed,
        [](StaticSolidFileWriter& writer) {
            writer.Body().U32(listed + 1).U32(1).NodeRef(1);
            for (u32 i = 0; i < 13; ++i) {
                writer.Body().U32(0x0BAD0000u + i);
            }
        },
        2));
    // The 13 words are taken, 52 bytes, with nothing skipped ahead of them. The scan needs these
    // 52 bytes and 4 more for the word it looks at, which makes the 56 below.
    EXPECT_EQ(Consumed(listed + 1), 8u + 52);
    // Fewer than 56 bytes left after the reference.
    EXPECT_FALSE(ReadAlone(DodoFormat::ReadSceneNodeChunk, listed, listed + 1,
                           gbxtest::ChunkWriter().U32(1).NodeRef(1).U32(0x0BAD0000u).Data()));
}

}  // namespace scene_node_reader_test
