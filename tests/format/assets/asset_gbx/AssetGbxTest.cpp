/*
 * Checks how the head of a GBX file is parsed into an AssetGbxHeader and how an AssetGbxCursor
 * reads typed values from raw bytes. Most inputs come from GbxWriter and ChunkWriter, so expected
 * offsets and strings follow from what was written. The order of reads matters in the cursor
 * tests, because one cursor carries its offset and id table from each read to the next.
 */
#include "format/assets/asset_gbx/AssetGbxCursor.h"
#include "format/assets/asset_gbx/AssetGbxHeader.h"
#include "support/gbx/ChunkWriter.h"
#include "support/gbx/GbxWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace asset_gbx_test {

using namespace DodoFormat;

// The fixed part is 17 bytes and ends just before the two counts. The class id bytes 00 E0 04 03
// are little-endian and read as 0x0304E000. An extra of 8 adds both counts as zero, giving 25
// bytes.
std::vector<u8> HeadBytes(u32 extra)
{
    std::vector<u8> bytes = {'G', 'B', 'X', 6, 0, 'B', 'U', 'C', 'R', 0, 0xE0, 0x04, 0x03, 0, 0, 0, 0};
    bytes.resize(bytes.size() + extra, 0);
    return bytes;
}

TEST(AssetGbxHeaderTest, NeedsRoomForTheTwoCounts)
{
    AssetGbxHeader header;
    const std::vector<u8> short17 = HeadBytes(0);
    EXPECT_FALSE(ParseAssetGbxHeader(header, short17.data(), static_cast<u32>(short17.size())));
    const std::vector<u8> full = HeadBytes(8);
    ASSERT_TRUE(ParseAssetGbxHeader(header, full.data(), static_cast<u32>(full.size())));
    EXPECT_EQ(header.bodyOffset, 25u);
    EXPECT_EQ(header.classId, 0x0304E000u);
    EXPECT_EQ(header.version, 6u);
}

TEST(AssetGbxHeaderTest, BoundsNamesAndReadsUseFileFromVersionFive)
{
    struct Case {
        std::size_t nameLength;
        std::size_t folderLength;
        bool parses;
    };
    // The limits are 127 characters for a name and 63 for a folder. Each failing row breaks only
    // one of them.
    const Case cases[] = {{127, 63, true}, {128, 10, false}, {10, 64, false}};
    for (const Case& c : cases) {
        gbxtest::GbxWriter gbx;
        const u32 folder = gbx.AddFolder(0, std::string(c.folderLength, 'f'));
        gbx.AddExternalReference(1, std::string(c.nameLength, 'n'), folder, 1);
        const std::vector<u8> bytes = gbx.Build();
        AssetGbxHeader header;
        EXPECT_EQ(ParseAssetGbxHeader(header, bytes.data(), static_cast<u32>(bytes.size())), c.parses)
            << c.nameLength << " " << c.folderLength;
    }
    for (const u16 version : {u16{4}, u16{5}}) {
        gbxtest::GbxWriter gbx;
        gbx.SetVersion(version);
        gbx.AddExternalReference(1, "A.Gbx", gbx.AddFolder(0, "Media"), 1);
        const std::vector<u8> bytes = gbx.Build();
        AssetGbxHeader header;
        ASSERT_TRUE(ParseAssetGbxHeader(header, bytes.data(), static_cast<u32>(bytes.size())));
        ASSERT_EQ(header.externals.size(), 1u);
        // The writer is given 1 for both versions, but version 4 must report 0. The body offset
        // then shows that the parser consumed exactly what was written.
        EXPECT_EQ(header.externals[0].useFile, version >= 5 ? 1u : 0u);
        EXPECT_EQ(header.bodyOffset, gbx.BodyOffset());
    }
}

TEST(AssetGbxHeaderTest, RoutesReferencePaths)
{
    gbxtest::GbxWriter gbx;
    const u32 folder = gbx.AddFolderPath("Media\\Solid");
    gbx.AddExternalReference(3, "Road.Solid.Gbx", folder);
    const std::vector<u8> bytes = gbx.Build();
    AssetGbxHeader header;
    ASSERT_TRUE(ParseAssetGbxHeader(header, bytes.data(), static_cast<u32>(bytes.size())));
    std::string path;
    ASSERT_TRUE(header.ExternalRefPathByIndex(3, path, 512));
    EXPECT_EQ(path, "Vudiriz\\Media\\Solid\\Road.Solid.Gbx");
    // The full path has 34 characters, so a limit of 10 fails the call instead of shortening the
    // path.
    EXPECT_FALSE(header.ExternalRefPathByIndex(3, path, 10));
    EXPECT_FALSE(header.ExternalRefPathByIndex(4, path, 512));
    ASSERT_TRUE(header.AttachEnvironmentFromPath(nullptr, "Coast\\Mobil\\X.Gbx"));
    ASSERT_TRUE(header.ExternalRefPathByIndex(3, path, 512));
    EXPECT_EQ(path, "Coast\\Media\\Solid\\Road.Solid.Gbx");
    // The leading backslash makes the first component empty, so the call fails and also drops the
    // Coast set before.
    EXPECT_FALSE(header.AttachEnvironmentFromPath(nullptr, "\\Mobil\\X.Gbx"));
    EXPECT_TRUE(header.environment.empty());
}

TEST(AssetGbxHeaderTest, ClassifiesZonePaths)
{
    // The folder right below the zone folder decides: zone name plus Flat gives 1, plus Frontier
    // gives 2, another name gives 3. Without the parent zone folder the suffix counts for nothing.
    const std::pair<const char*, u32> cases[] = {
        {"Env\\ConstructionZone\\ConstructionZoneFlat\\Grass.Gbx", 1},
        {"Env\\ConstructionZoneFlat\\Grass.Gbx", 0},
        {"Env\\ZirezOvoriZone\\ZirezOvoriZoneFrontier\\A.Gbx", 2},
        {"Env\\ConstructionZone\\Water\\A.Gbx", 3},
        {"Env\\Media\\A.Gbx", 0}};
    for (const auto& [path, kind] : cases) {
        EXPECT_EQ(ClassifyZonePath(path), kind) << path;
    }
}

AssetGbxCursor CursorOver(const std::vector<u8>& bytes)
{
    return AssetGbxCursor(bytes.data(), static_cast<u32>(bytes.size()), 0);
}

TEST(AssetGbxCursorTest, IdWordsUseTheLookbackTable)
{
    gbxtest::ChunkWriter w;
    // After version 3 comes a new string, then references counted from 1: 0x40000001 is Road,
    // while 0x40000002 points past the one-entry table.
    w.U32(3).U32(0x40000000u).String("Road").U32(0x40000001u).U32(0x40000002u).U32(0x40000002u);
    AssetGbxCursor cursor = CursorOver(w.Data());
    DodoFormat::CMwIdArchiveCodec::Record record;
    ASSERT_TRUE(cursor.ReadMwIdRecord(record));
    EXPECT_EQ(record.name, "Road");
    ASSERT_EQ(cursor.Ids().Table().size(), 1u);
    std::string text;
    u32 word = 0;
    ASSERT_TRUE(cursor.ReadMwIdText(&text, 64, &word));
    EXPECT_EQ(text, "Road");
    EXPECT_EQ(word, 0x40000001u);
    const u32 before = cursor.Offset();
    // The record read rejects the dangling reference without moving, so the text read below meets
    // the same word and accepts it as empty.
    EXPECT_FALSE(cursor.ReadMwIdRecord(record));
    EXPECT_EQ(cursor.Offset(), before);
    ASSERT_TRUE(cursor.ReadMwIdText(&text, 64, nullptr));
    EXPECT_TRUE(text.empty());
}

TEST(AssetGbxCursorTest, NoneBeforeTheVersionLeavesItUnset)
{
    gbxtest::ChunkWriter w;
    // The leading 0xFFFFFFFF is an id in itself, so the 2 is still read as the version. Under
    // version 2 the word 0x40000005 is followed by its string, even though the table has no fifth
    // entry.
    w.U32(0xFFFFFFFFu).U32(2).U32(0x40000005u).String("Name");
    AssetGbxCursor cursor = CursorOver(w.Data());
    ASSERT_TRUE(cursor.SkipMwId());
    EXPECT_FALSE(cursor.Ids().VersionSeen());
    std::string text;
    ASSERT_TRUE(cursor.ReadMwIdText(&text, 64, nullptr));
    EXPECT_EQ(cursor.Ids().Version(), 2u);
    EXPECT_EQ(text, "Name");
    EXPECT_EQ(cursor.Remaining(), 0u);
}

TEST(AssetGbxCursorTest, StringsAndBoundedReads)
{
    gbxtest::ChunkWriter w;
    w.String("abcdefghijklmnopqrst").U32(5).U8(1);
    AssetGbxCursor cursor = CursorOver(w.Data());
    std::string text;
    // A limit of 8 keeps 7 characters, yet the cursor passes the whole string: 4 length bytes plus
    // 20 characters.
    ASSERT_TRUE(cursor.ReadStringInto(&text, 8));
    EXPECT_EQ(text, "abcdefg");
    EXPECT_EQ(cursor.Offset(), 24u);
    const u32 before = cursor.Offset();
    // The size word claims 5 bytes and 1 is left. The failed skip stays in place, so the size word
    // can be stepped over by hand.
    EXPECT_FALSE(cursor.SkipSizedBlock());
    EXPECT_EQ(cursor.Offset(), before);
    ASSERT_TRUE(cursor.Skip(4));
    u32 value = 0;
    ASSERT_TRUE(cursor.ReadNat8(value));
    EXPECT_FALSE(cursor.ReadNat32(value));
    EXPECT_EQ(cursor.Offset(), before + 5);
}

}  // namespace asset_gbx_test
