/*
 * Runs the block-info readers directly on bytes, without a repository. The unit tests feed
 * ReadBlockUnitList and ReadBlockUnitRef through a cursor, while the file tests assemble a whole
 * block file with BuildFile and pass it through Read to ReadBlockInfoDescriptor. BuildFile's
 * switches leave out, cut or add chunks, so each test can set one kind of file against the light
 * or the full read. The chunk order in BuildFile matters, because a light read stops after the
 * main chunk.
 */
#include "format/assets/asset_gbx/AssetGbxCursor.h"
#include "format/assets/asset_gbx/AssetGbxHeader.h"
#include "format/assets/block_info/BlockInfoReader.h"
#include "format/assets/block_info/BlockMobilReader.h"
#include "format/assets/block_info/BlockUnitInfoReader.h"
#include "support/block_info/BlockInfoFiles.h"
#include "support/gbx/GbxWriter.h"
#include "support/pack/OpenedPack.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace block_info_reader_test {

using namespace DodoFormat;

using blockinfotest::UnitSpec;

// The header is needed only where the bytes refer to external files, since the reference index is
// turned into a path through it.
AssetGbxCursor CursorOver(const std::vector<u8>& bytes, const AssetGbxHeader* header = nullptr)
{
    return AssetGbxCursor(bytes.data(), static_cast<u32>(bytes.size()), 0, header);
}

TEST(BlockUnitListTest, FamilySizeCoversTheUnitOffsets)
{
    gbxtest::ChunkWriter w;
    blockinfotest::WriteUnitList(w, 5, {UnitSpec{0, 0, 0, "", 0, {}}, UnitSpec{2, 0, 1, "Dirt", 1, {}}});
    AssetGbxCursor cursor = CursorOver(w.Data());
    BlockUnitGrid grid;
    // The vector starts with three entries and must end with two, so the reader replaces old
    // contents instead of appending to them.
    std::vector<BlockUnitDescriptor> units(3);
    ASSERT_TRUE(ReadBlockUnitList(cursor, &grid, &units));
    EXPECT_TRUE(grid.valid);
    EXPECT_EQ(grid.size.x, 3u);
    EXPECT_EQ(grid.size.y, 1u);
    EXPECT_EQ(grid.size.z, 2u);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[1].surfaceIdName, "Dirt");
    EXPECT_EQ(units[1].helperMask, 255u);

    // Neither a back reference nor an empty node adds a unit, but both are valid entries. The grid
    // and units are reused from above to show that the old 3 by 1 by 2 size falls back to 1.
    gbxtest::ChunkWriter backRefs;
    backRefs.U32(2).NodeRef(5).NoNode();
    cursor = CursorOver(backRefs.Data());
    ASSERT_TRUE(ReadBlockUnitList(cursor, &grid, &units));
    EXPECT_EQ(grid.size.x, 1u);
    EXPECT_EQ(grid.size.z, 1u);
    EXPECT_TRUE(units.empty());

    gbxtest::ChunkWriter tooMany;
    tooMany.U32(0x100001u);
    cursor = CursorOver(tooMany.Data());
    EXPECT_FALSE(ReadBlockUnitList(cursor, &grid, &units));
}

TEST(BlockUnitListTest, KeepsClipPathsOnlyForFourClips)
{
    gbxtest::GbxWriter gbx;
    const u32 folder = gbx.AddFolderPath("ConstructionBlockInfo\\Clips");
    gbx.AddExternalReference(1, "Clip.Gbx", folder);
    const std::vector<u8> head = gbx.Build();
    AssetGbxHeader header;
    ASSERT_TRUE(ParseAssetGbxHeader(header, head.data(), static_cast<u32>(head.size())));
    for (const u32 clipCount : {3u, 4u, 5u}) {
        gbxtest::ChunkWriter w;
        // Each clip is external reference 1. With 3 or 5 clips the unit still reads successfully,
        // but its paths stay empty; only exactly 4 fill the clipPaths slots.
        blockinfotest::WriteInlineUnit(w, 9, UnitSpec{0, 0, 0, "", 0, std::vector<u32>(clipCount, 1)});
        AssetGbxCursor cursor = CursorOver(w.Data(), &header);
        GmNat3 offset;
        bool isInline = false;
        BlockUnitDescriptor unit;
        ASSERT_TRUE(ReadBlockUnitRef(cursor, offset, isInline, &unit));
        EXPECT_TRUE(isInline);
        EXPECT_EQ(unit.clipPaths[3].empty(), clipCount != 4) << clipCount;
        if (clipCount == 4) {
            EXPECT_EQ(unit.clipPaths[0], "Vudiriz\\ConstructionBlockInfo\\Clips\\Clip.Gbx");
        }
    }
}

TEST(BlockUnitListTest, TruncatedUnitNodeFails)
{
    gbxtest::ChunkWriter w;
    // The count, the node reference and the class id take 4 bytes each, so 12 is the first cut
    // that leaves an inline unit with its body missing.
    blockinfotest::WriteUnitList(w, 5, {UnitSpec{1, 2, 3, "Grass", 0, {}}});
    // Up to the unit's class id the entry still reads as a back reference.
    for (u32 cut = 12; cut < w.Size(); ++cut) {
        std::vector<u8> bytes(w.Data().begin(), w.Data().begin() + cut);
        AssetGbxCursor cursor = CursorOver(bytes);
        BlockUnitGrid grid;
        std::vector<BlockUnitDescriptor> units;
        EXPECT_FALSE(ReadBlockUnitList(cursor, &grid, &units)) << cut;
    }
}

// Switches for BuildFile. Two of them depend on another: cutSpawn does nothing without
// spawnAfterMain, and triggerChild does nothing without mainChunk. A cut spawn also ends the file
// at once, so unknownChunk is then ignored.
struct FileBuild {
    bool mainChunk = true;
    bool spawnAfterMain = false;
    bool cutSpawn = false;
    bool unknownChunk = false;
    bool triggerChild = false;
};

std::vector<u8> BuildFile(const FileBuild& build)
{
    gbxtest::GbxWriter gbx;
    // The node count has to cover the indices used in the body, the highest of which is 51.
    gbx.SetClassId(0x03051000u).SetNodeCount(100);
    gbx.AddExternalReference(1, "Road.Solid.Gbx", gbx.AddFolderPath("Media\\Solid"));
    gbx.AddExternalReference(2, "Trigger.Solid.Gbx", 2);
    gbxtest::ChunkWriter& body = gbx.Body();
    blockinfotest::WriteCollectorPrefix(body, "Block", "Stadium");
    if (build.mainChunk) {
        blockinfotest::WriteMainChunkHead(body);
        blockinfotest::WriteUnitList(body, 10, {UnitSpec{}});
        body.U32(0);
        body.U32(1).U32(1);
        if (build.triggerChild) {
            // A scene mobil with one scene object holding a named trigger child.
            body.NodeRef(50).U32(0x0A011000u);
            body.U32(0x0A005001u).Id("Gate");
            body.U32(0x0A011003u).U32(1).NodeRef(51).U32(0x0A014000u);
            body.U32(0x0A014001u).U32(1).NodeRef(2).U32(2).U32(0xFFFFFFFFu).Id("TriggerFinishLine");
            for (u32 i = 0; i < 12; ++i) {
                body.Real(static_cast<float>(i) + 0.5f);
            }
            // The first end marker closes the inner node 51 and the next one closes the mobil,
            // node 50. The file's own end marker is written separately at the bottom.
            body.U32(0).End();
            body.End();
        } else {
            body.NodeRef(1);
        }
        body.U32(0);
    }
    if (build.spawnAfterMain) {
        body.U32(0x0304E00Cu);
        // A whole spawn chunk has 24 floats, 12 for each of two locations. Stopping at 13
        // completes the first location and breaks off one float into the second.
        const u32 count = build.cutSpawn ? 13 : 24;
        for (u32 i = 0; i < count; ++i) {
            body.Real(1.0f);
        }
        if (build.cutSpawn) {
            return gbx.Build();
        }
    }
    if (build.unknownChunk) {
        // The 0 stands where a skip marker would be, so the reader has no way to know how long
        // this chunk is.
        body.U32(0x0304E0F0u).U32(0);
    }
    body.End();
    return gbx.Build();
}

// The request needs a pack, but its single file is unrelated to the blocks under test. The static
// local is built on first use and keeps the pack alive until the program ends, so the returned
// reference stays valid.
const CPlugFilePack& EmptyPack()
{
    static const std::unique_ptr<testpack::OpenedPack> opened = [] {
        testpack::PackWriter writer;
        writer.AddFile("Stadium\\Readme.txt", {1, 2, 3});
        return testpack::OpenPack(writer, "Stadium");
    }();
    return opened->pack;
}

std::optional<BlockInfoDescriptor> Read(const std::vector<u8>& bytes, bool fullParse)
{
    BlockInfoReadRequest request;
    request.pack = &EmptyPack();
    request.bytes = bytes.data();
    request.size = static_cast<u32>(bytes.size());
    // The first folder of this path becomes the environment, which is why reference paths in the
    // results begin with Stadium.
    request.path = "Stadium\\ConstructionBlockInfo\\Block.Gbx";
    request.fullParse = fullParse;
    return ReadBlockInfoDescriptor(request);
}

TEST(BlockInfoReaderTest, LightReadStopsAtTheMainChunk)
{
    const std::vector<u8> bytes = BuildFile({.spawnAfterMain = true});
    const std::optional<BlockInfoDescriptor> light = Read(bytes, false);
    ASSERT_TRUE(light.has_value());
    // The spawn chunk is in the file but lies behind the main chunk, so a light read never reaches
    // it. The full read of the same bytes finds it.
    EXPECT_EQ(light->hasGroundSpawn, 0u);
    EXPECT_EQ(light->mobilCounts[1][0], 1u);
    ASSERT_EQ(light->mobils.descriptors.size(), 1u);
    EXPECT_EQ(light->mobils.descriptors[0].refPath, "Stadium\\Media\\Solid\\Road.Solid.Gbx");
    EXPECT_FALSE(light->mobils.descriptors[0].solidName.empty());
    const std::optional<BlockInfoDescriptor> full = Read(bytes, true);
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->hasGroundSpawn, 1u);
}

TEST(BlockInfoReaderTest, ChunkWalkOutcomes)
{
    // A cut optional chunk ends the walk with what was read; an unknown
    // chunk without a skip marker fails the file.
    const std::optional<BlockInfoDescriptor> cut = Read(BuildFile({.spawnAfterMain = true, .cutSpawn = true}), true);
    ASSERT_TRUE(cut.has_value());
    // The ground location was complete in the cut chunk, yet it is not reported: the spawn chunk
    // counts as a whole or not at all. The units from the main chunk survive.
    EXPECT_EQ(cut->hasGroundSpawn, 0u);
    EXPECT_EQ(cut->groundUnits.size(), 1u);
    EXPECT_FALSE(Read(BuildFile({.unknownChunk = true}), true).has_value());

    // A missing main chunk is no error when the file ends properly. The unit grids are then
    // absent, not present with a default size.
    const std::optional<BlockInfoDescriptor> empty = Read(BuildFile({.mainChunk = false}), true);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->groundUnits.empty());
    EXPECT_FALSE(empty->unitGrids.has_value());
}

TEST(BlockInfoReaderTest, TruncatedFilesNeverYieldADescriptorWithoutTheMainChunk)
{
    const std::vector<u8> bytes = BuildFile({});
    // Only the end marker follows the main chunk.
    for (u32 cut = 0; cut + 4 < bytes.size(); ++cut) {
        // The longest part is the file size minus 5, one byte short of a complete main chunk. At
        // minus 4 the main chunk would be whole and a light read would succeed without the end
        // marker.
        const std::vector<u8> part(bytes.begin(), bytes.begin() + cut);
        EXPECT_FALSE(Read(part, false).has_value()) << cut;
    }
}

TEST(BlockInfoReaderTest, NamedTriggerChildGetsItsLocation)
{
    const std::optional<BlockInfoDescriptor> read = Read(BuildFile({.triggerChild = true}), false);
    ASSERT_TRUE(read.has_value());
    // The outer mobil has no solid of its own here, so the child is the only descriptor.
    ASSERT_EQ(read->mobils.descriptors.size(), 1u);
    const BlockMobilDescriptor& child = read->mobils.descriptors[0];
    EXPECT_TRUE(child.isChild);
    EXPECT_TRUE(child.isTrigger);
    ASSERT_TRUE(child.hasRelativeLocation);
    EXPECT_EQ(std::bit_cast<u32>(child.relativeLocation[0]), std::bit_cast<u32>(0.5f));
    EXPECT_EQ(std::bit_cast<u32>(child.relativeLocation[11]), std::bit_cast<u32>(11.5f));
    EXPECT_EQ(child.placement, (BlockMobilPlacement{1, 0, 0}));
}

TEST(BlockInfoReaderTest, ArchivedBasisRowsBecomeMatrixRows)
{
    // The values 1 to 12 are all different, so a transposed copy would be noticed. Each three
    // archived values are one matrix row, spread over the basis vectors: value 2 goes to basisY.x
    // and value 4 to basisX.y. The last three are the translation, with 11 as y.
    std::array<float, 12> values{};
    for (u32 i = 0; i < 12; ++i) {
        values[i] = static_cast<float>(i + 1);
    }
    const GmIso4 iso = ArchiveBasisToGmIso4(values);
    EXPECT_EQ(std::bit_cast<u32>(iso.rotation.basisX.x), std::bit_cast<u32>(1.0f));
    EXPECT_EQ(std::bit_cast<u32>(iso.rotation.basisY.x), std::bit_cast<u32>(2.0f));
    EXPECT_EQ(std::bit_cast<u32>(iso.rotation.basisX.y), std::bit_cast<u32>(4.0f));
    EXPECT_EQ(std::bit_cast<u32>(iso.rotation.basisZ.z), std::bit_cast<u32>(9.0f));
    EXPECT_EQ(std::bit_cast<u32>(iso.translation.y), std::bit_cast<u32>(11.0f));
}

}  // namespace block_info_reader_test
