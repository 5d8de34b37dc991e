/*
 * Builds small zone files in memory and checks what ReadZoneArchive makes of them, and how a zone
 * reference is read from a header. ZoneFile supplies the class id and four external references, so
 * a test writes just the body chunks. Record supplies the reference that leads to the file: its
 * kind has to agree with the file's class, and its path gives the name when no chunk does. After a
 * refusal, loaded is false and no name is left in the content.
 */
#include "format/assets/asset_gbx/AssetGbxHeader.h"
#include "format/archive/ids/GameIds.h"
#include "format/assets/zone/ZoneArchive.h"
#include "support/gbx/GbxWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zone_archive_test {

using namespace DodoFormat;

constexpr const char* FlatPath = "Stadium\\ConstructionZone\\ConstructionZoneFlat\\Grass.TMZone.Gbx";
constexpr u32 BlockNode = 1;
constexpr u32 ClipNode = 2;
constexpr u32 PylonNode = 3;
// The other three nodes lie under ConstructionBlockInfo. This one lies elsewhere, and a slot that
// refers to it comes out empty.
constexpr u32 OutsideNode = 4;

// The references are added before the body callback runs, so it can use the node constants. End()
// follows the callback and closes the body, which means a callback writes chunks and no end
// marker.
std::vector<u8> ZoneFile(u32 classId, const std::function<void(gbxtest::ChunkWriter&)>& body)
{
    gbxtest::GbxWriter gbx;
    gbx.SetClassId(classId).SetNodeCount(8);
    const u32 blocks = gbx.AddFolderPath("ConstructionBlockInfo\\ConstructionBlockInfoFlat");
    gbx.AddExternalReference(BlockNode, "Grass.TMEDFlat.Gbx", blocks);
    gbx.AddExternalReference(ClipNode, "GrassClip.TMEDClip.Gbx", blocks);
    gbx.AddExternalReference(PylonNode, "GrassPylon.TMEDPylon.Gbx", blocks);
    gbx.AddExternalReference(OutsideNode, "Grass.Solid.Gbx", gbx.AddFolderPath("Media\\Solid"));
    body(gbx.Body());
    gbx.Body().End();
    return gbx.Build();
}

// In these tests kind 1 goes with flat zones and kind 2 with frontier zones.
CollectionZoneRecord Record(u32 kind, std::string path = FlatPath)
{
    CollectionZoneRecord record;
    record.ref.nodeIndex = 1;
    record.ref.kind = kind;
    record.ref.path = std::move(path);
    return record;
}

bool Read(CollectionZoneRecord& record, const std::vector<u8>& file)
{
    return ReadZoneArchive(record, file.data(), static_cast<u32>(file.size()), nullptr);
}

TEST(ZoneArchiveTest, FlatZoneWithoutNameChunksIsNamedAfterItsFile)
{
    CollectionZoneRecord record = Record(1);
    const std::vector<u8> file = ZoneFile(GameIds::ZoneFlat::ClassId, [](gbxtest::ChunkWriter& b) {
        // Four slots, the third without a node. It still takes its place, so the pylon is found at
        // slot 3 and the count is 4.
        b.U32(0x0305D001u).NodeRef(BlockNode).NodeRef(ClipNode).NoNode().NodeRef(PylonNode);
        // The third word, 2, is the depth expected below.
        b.U32(0x0305C004u).U32(0).U32(0).U32(2).U32(1);
        b.U32(0x0305C005u).U32(1);
    });
    ASSERT_TRUE(Read(record, file));
    EXPECT_TRUE(record.loaded);
    const ZoneArchiveContent& zone = record.content;
    EXPECT_EQ(zone.name, "Grass");
    EXPECT_EQ(zone.slotCount, 4u);
    // The folder was added without a root, and the resolved path has one in front.
    EXPECT_EQ(zone.Slot(0), "Vudiriz\\ConstructionBlockInfo\\ConstructionBlockInfoFlat\\Grass.TMEDFlat.Gbx");
    EXPECT_EQ(zone.Slot(1), "Vudiriz\\ConstructionBlockInfo\\ConstructionBlockInfoFlat\\GrassClip.TMEDClip.Gbx");
    EXPECT_EQ(zone.Slot(2), "");
    EXPECT_EQ(zone.Slot(3), "Vudiriz\\ConstructionBlockInfo\\ConstructionBlockInfoFlat\\GrassPylon.TMEDPylon.Gbx");
    // This asks for no height at all: an optional that holds 0 would test true.
    EXPECT_FALSE(zone.landZoneHeight);
    EXPECT_EQ(zone.depth, 2u);
    EXPECT_TRUE(zone.oldZone);
    EXPECT_TRUE(zone.hasWater);
}

// The name is the file name up to ".TMZone.Gbx". An empty name is refused, and so is the suffix
// when it occurs in a folder. With a limit of 64, a name of 64 characters is refused and one of 63
// passes.
TEST(ZoneArchiveTest, NameFromPath)
{
    struct Case {
        const char* path;
        const char* name;
    };
    const std::string longName(64, 'a');
    const std::string longPath = "Zone\\" + longName + ".TMZone.Gbx";
    const std::string fitPath = "Zone\\" + longName.substr(1) + ".TMZone.Gbx";
    // The rows borrow character pointers from the strings above, which must stay alive and
    // unchanged while the table is used. A null name marks a path that has to be refused.
    const Case cases[] = {
        {FlatPath, "Grass"},
        {"Grass.TMZone.Gbx", "Grass"},
        {"A\\.TMZone.Gbx", nullptr},
        {"A.TMZone\\Grass.Gbx", nullptr},
        {"", nullptr},
        {longPath.c_str(), nullptr},
        {fitPath.c_str(), longName.c_str() + 1},
    };
    for (const Case& c : cases) {
        std::string name;
        const bool ok = ZoneNameFromPath(Record(1, c.path), name, 64);
        EXPECT_EQ(ok, c.name != nullptr) << c.path;
        // EXPECT_EQ does not stop the test, so the null check keeps a wrongly accepted path from
        // being compared with a null string.
        if (ok && c.name != nullptr) {
            EXPECT_EQ(name, c.name);
        }
    }
}

TEST(ZoneArchiveTest, ChunksAndFamilyWord)
{
    struct Case {
        const char* what;
        u32 kind;
        u32 classId;
        std::function<void(gbxtest::ChunkWriter&)> body;
        bool loads;
    };
    // The family word must suit the class: 0 passes for a flat zone and 1 does not, while 1 passes
    // for a frontier. Chunk 0x0305D002 has two forms. If 0x534B4950 follows the id, a byte size
    // comes next: 4 fits the one word written, 400 runs past the data. Otherwise three plain words
    // are read.
    const Case cases[] = {
        {"flat family 0", 1, GameIds::ZoneFlat::ClassId, [](gbxtest::ChunkWriter& b) { b.U32(0x0305C002u).U32(0).Id("Grass").U32(0); },
         true},
        {"flat family 1", 1, GameIds::ZoneFlat::ClassId, [](gbxtest::ChunkWriter& b) { b.U32(0x0305C002u).U32(0).Id("Grass").U32(1); },
         false},
        {"frontier family 1", 2, GameIds::ZoneFrontier::ClassId,
         [](gbxtest::ChunkWriter& b) { b.U32(0x0305C000u).U32(0).U32(0).U32(1).U32(0); }, true},
        {"class of the other kind", 1, GameIds::ZoneFrontier::ClassId, [](gbxtest::ChunkWriter&) {}, false},
        {"kind other", 3, GameIds::ZoneFlat::ClassId, [](gbxtest::ChunkWriter&) {}, false},
        {"unknown chunk", 1, GameIds::ZoneFlat::ClassId, [](gbxtest::ChunkWriter& b) { b.U32(0x0305C006u); }, false},
        {"skip form within the bytes", 1, GameIds::ZoneFlat::ClassId,
         [](gbxtest::ChunkWriter& b) { b.U32(0x0305D002u).U32(0x534B4950u).U32(4).U32(0); }, true},
        {"skip form beyond the bytes", 1, GameIds::ZoneFlat::ClassId,
         [](gbxtest::ChunkWriter& b) { b.U32(0x0305D002u).U32(0x534B4950u).U32(400); }, false},
        {"plain form", 1, GameIds::ZoneFlat::ClassId, [](gbxtest::ChunkWriter& b) { b.U32(0x0305D002u).U32(1).U32(2).U32(3); }, true},
    };
    for (const Case& c : cases) {
        CollectionZoneRecord record = Record(c.kind);
        EXPECT_EQ(Read(record, ZoneFile(c.classId, c.body)), c.loads) << c.what;
        EXPECT_EQ(record.loaded, c.loads) << c.what;
        if (!c.loads) {
            // The path alone would give "Grass", so an empty name shows that a refused file leaves
            // no partial content.
            EXPECT_TRUE(record.content.name.empty()) << c.what;
        }
    }
}

TEST(ZoneArchiveTest, LandHeightSlotsAndFrontierNeighbours)
{
    CollectionZoneRecord flat = Record(1);
    ASSERT_TRUE(Read(flat, ZoneFile(GameIds::ZoneFlat::ClassId, [](gbxtest::ChunkWriter& b) {
        b.U32(0x0305D000u).NodeRef(OutsideNode).NodeRef(ClipNode).NodeRef(PylonNode);
        // The 7 arrives in both landZoneHeight and height. The first id becomes the name, ahead of
        // the one in the path, and the second is read but not kept.
        b.U32(0x0305C003u).U32(7).Id("Meadow").Id("Dropped").U32(0);
    })));
    EXPECT_EQ(flat.content.name, "Meadow");
    EXPECT_EQ(flat.content.landZoneHeight, std::optional<u32>(7));
    EXPECT_EQ(flat.content.height, 7u);
    EXPECT_EQ(flat.content.slotCount, 3u);
    EXPECT_EQ(flat.content.Slot(0), "");
    // With three slots, index 3 is out of range and gives an empty path instead of a read past the
    // end.
    EXPECT_EQ(flat.content.Slot(3), "");

    CollectionZoneRecord outside = Record(1);
    ASSERT_TRUE(Read(outside, ZoneFile(GameIds::ZoneFlat::ClassId, [](gbxtest::ChunkWriter& b) {
        b.U32(0x0305D000u).NodeRef(OutsideNode).NoNode().NoNode();
    })));
    // When none of the slots gets a path the count is 0, whereas above an empty slot beside filled
    // ones is counted.
    EXPECT_EQ(outside.content.slotCount, 0u);

    CollectionZoneRecord frontier =
        Record(2, "Stadium\\ConstructionZone\\ConstructionZoneFrontier\\GrassToDirt.TMZone.Gbx");
    ASSERT_TRUE(Read(frontier, ZoneFile(GameIds::ZoneFrontier::ClassId, [](gbxtest::ChunkWriter& b) {
        // This chunk has one node and two ids, the parent first and then the child. The name still
        // comes from the path.
        b.U32(0x0305E001u).NodeRef(BlockNode).Id("Grass").Id("Dirt");
    })));
    EXPECT_EQ(frontier.content.name, "GrassToDirt");
    EXPECT_EQ(frontier.content.frontierParent, "Grass");
    EXPECT_EQ(frontier.content.frontierChild, "Dirt");
    EXPECT_EQ(frontier.content.slotCount, 1u);
}

TEST(ZoneArchiveTest, TruncatedFilesAreRefused)
{
    const std::vector<u8> file = ZoneFile(GameIds::ZoneFlat::ClassId, [](gbxtest::ChunkWriter& b) {
        b.U32(0x0305D001u).NodeRef(BlockNode).NodeRef(ClipNode).NoNode().NodeRef(PylonNode);
        b.U32(0x0305C003u).U32(7).Id("Meadow").Id("Dropped").U32(0);
    });
    // Each shorter length is tried, down to the empty file, so the end of the data falls once
    // inside every word and string. A fresh record per turn keeps one result from hiding in the
    // next.
    for (std::size_t size = 0; size < file.size(); ++size) {
        CollectionZoneRecord record = Record(1);
        EXPECT_FALSE(ReadZoneArchive(record, file.data(), static_cast<u32>(size), nullptr)) << size;
        EXPECT_FALSE(record.loaded);
    }
}

TEST(ZoneArchiveTest, ZoneReferencesFromAHeader)
{
    gbxtest::GbxWriter gbx;
    gbx.SetClassId(0x03033000u).SetNodeCount(4);
    gbx.AddExternalReference(1, "Grass.TMZone.Gbx", gbx.AddFolderPath("ConstructionZone\\ConstructionZoneFlat"), 1);
    const std::vector<u8> file = gbx.Build();
    AssetGbxHeader header;
    ASSERT_TRUE(ParseAssetGbxHeader(header, file.data(), static_cast<u32>(file.size())));

    CollectionZoneRef ref;
    ASSERT_TRUE(ReadZoneRef(header, 1, ref));
    EXPECT_EQ(ref.nodeIndex, 1u);
    EXPECT_TRUE(ref.IsFlat());
    EXPECT_EQ(ref.useFile, 1u);
    EXPECT_EQ(ref.path, "Vudiriz\\ConstructionZone\\ConstructionZoneFlat\\Grass.TMZone.Gbx");

    // Node 2 is within the node count but has no reference. That is a success with an empty
    // result, and reusing ref shows that the values of node 1 are cleared.
    ASSERT_TRUE(ReadZoneRef(header, 2, ref));
    EXPECT_EQ(ref.nodeIndex, CollectionZoneRef::NoNode);
    EXPECT_EQ(ref.kind, 0u);
    EXPECT_TRUE(ref.path.empty());
}

}  // namespace zone_archive_test
