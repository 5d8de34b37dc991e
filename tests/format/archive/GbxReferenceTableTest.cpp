/*
 * Tests parsing of the part between a file's head and its body: node count, external references,
 * ancestor level and folder tree. Most inputs come from GbxWriter, while RawHead joins hand-made
 * table bytes to a head for counts the writer would not produce. Parsing yields a class id and a
 * table, which ResolveGbxReferencePath then combines with the path of the referencing file. Strict
 * rules apply by default and lenient ones are passed explicitly, so several tests run the same
 * bytes through both.
 */
#include "format/archive/GbxReferenceTable.h"
#include "format/archive/RemapArchiveClassId.h"
#include "support/gbx/GbxWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gbx_reference_table_test {

using namespace DodoFormat;

using gbxtest::ChunkWriter;
using gbxtest::GbxWriter;

// Head of 17 bytes with the given user-data size, followed by raw table bytes.
std::vector<u8> RawHead(u16 version, u32 classId, const std::vector<u8>& userData, const std::vector<u8>& table)
{
    ChunkWriter out;
    // The size field is taken from the vector, so these heads are consistent and a failure comes
    // from the table bytes.
    out.Bytes("GBX", 3).U16(version).Bytes("BUCR", 4).U32(classId).U32(static_cast<u32>(userData.size()));
    out.Bytes(userData).Bytes(table);
    return out.Data();
}

bool Parse(const std::vector<u8>& bytes, u32& classId, GbxReferenceTable& table)
{
    return ParseGbxReferenceTable(bytes.data(), static_cast<u32>(bytes.size()), classId, table);
}

bool Parses(const std::vector<u8>& bytes)
{
    u32 classId = 0;
    GbxReferenceTable table;
    return Parse(bytes, classId, table);
}

GbxWriter TwoFolderFile()
{
    GbxWriter writer;
    // Folders are numbered from 1 in the order they are added, with 0 for the root: Media is 1,
    // Media\Texture is 2 and Shader is 3. The references carry node indices 3, 5 and 2 on purpose,
    // so a parser that sorted them would be noticed.
    writer.SetClassId(0x09079000u).SetUserData({1, 2, 3, 4, 5}).SetNodeCount(6).SetAncestorLevel(1);
    const u32 media = writer.AddFolder(0, "Media");
    const u32 texture = writer.AddFolder(media, "Texture");
    const u32 shader = writer.AddFolder(0, "Shader");
    writer.AddExternalReference(3, "Rock.Texture.Gbx", texture, 1);
    writer.AddResourceReference(5, 77);
    writer.AddExternalReference(2, "Rock.Shader.Gbx", shader);
    writer.Body().BeginChunk(0x09079001u).U32(42).EndChunk().End();
    return writer;
}

TEST(GbxReferenceTable, RoundTripsHeadFoldersAndReferencesInFileOrder)
{
    const GbxWriter writer = TwoFolderFile();
    const std::vector<u8> file = writer.Build();

    u32 classId = 0;
    GbxReferenceTable table;
    ASSERT_TRUE(Parse(file, classId, table));
    EXPECT_EQ(classId, 0x09079000u);
    EXPECT_EQ(table.version, 6);
    EXPECT_EQ(table.nodeCount, 6u);
    EXPECT_EQ(table.ancestorLevel, 1u);
    EXPECT_EQ(table.bodyOffset, writer.BodyOffset());
    // Each path includes its parents and ends in a separator, so a file name can be appended
    // directly.
    EXPECT_EQ(table.folders.Paths(), (std::vector<std::string>{"Media\\", "Media\\Texture\\", "Shader\\"}));

    ASSERT_EQ(table.externals.size(), 3u);
    EXPECT_EQ(table.externals[0].name, "Rock.Texture.Gbx");
    EXPECT_EQ(table.externals[0].nodeIndex, 3u);
    EXPECT_EQ(table.externals[0].useFile, 1u);
    EXPECT_EQ(table.externals[0].folderIndex, 2u);
    EXPECT_FALSE(table.externals[0].UsesResourceIndex());
    // The second reference names a resource by number instead of a file, so its name and folder
    // play no part.
    EXPECT_TRUE(table.externals[1].UsesResourceIndex());
    EXPECT_EQ(table.externals[1].resourceIndex, 77u);
    EXPECT_EQ(table.externals[2].folderIndex, 3u);

    EXPECT_TRUE(table.HasNodeIndex(5));
    // 4 lies within the node count of 6, but no external claims it. The lookup answers for
    // externals, not for valid node indices in general.
    EXPECT_FALSE(table.HasNodeIndex(4));
    ASSERT_NE(table.FindExternal(2), nullptr);
    EXPECT_EQ(table.FindExternal(2)->name, "Rock.Shader.Gbx");

    // The body starts with the first chunk id.
    EXPECT_EQ(file[table.bodyOffset], 0x01);
    EXPECT_EQ(file[table.bodyOffset + 1], 0x90);

    u32 locatedClass = 0;
    u32 bodyOffset = 0;
    // The shorter lookup has to agree with the full parse on both results.
    ASSERT_TRUE(LocateGbxBody(file.data(), static_cast<u32>(file.size()), locatedClass, bodyOffset));
    EXPECT_EQ(locatedClass, 0x09079000u);
    EXPECT_EQ(bodyOffset, table.bodyOffset);
}

TEST(GbxReferenceTable, WithoutExternalsTheBodyFollowsTheCounts)
{
    // "GBX", user data 0, node count 0 and external count 0: body at 25.
    const std::vector<u8> head = RawHead(6, 0x03043000u, {}, {});
    // The 17 head bytes alone are not enough, because the two counts are required even when both
    // are 0.
    EXPECT_FALSE(Parses(head));
    const std::vector<u8> file = RawHead(6, 0x03043000u, {}, {0, 0, 0, 0, 0, 0, 0, 0});
    u32 classId = 0;
    GbxReferenceTable table;
    ASSERT_TRUE(Parse(file, classId, table));
    // With no externals, neither an ancestor level nor a folder count is stored: 17 + 4 + 4 = 25.
    EXPECT_EQ(table.bodyOffset, 25u);
    EXPECT_TRUE(table.externals.empty());
}

TEST(GbxReferenceTable, ClassIdIsReportedAsStored)
{
    GbxWriter writer;
    writer.SetClassId(0x2403F000u);
    u32 classId = 0;
    GbxReferenceTable table;
    ASSERT_TRUE(Parse(writer.Build(), classId, table));
    // RemapArchiveClassId would turn this id into 0x03093000. The parser does not apply it, so a
    // caller that compares with current ids has to map the result first.
    EXPECT_EQ(classId, 0x2403F000u);
}

TEST(GbxReferenceTable, UseFileWordOnlyFromVersionFive)
{
    for (const u16 version : {u16{4}, u16{5}}) {
        GbxWriter writer;
        writer.SetVersion(version);
        writer.AddExternalReference(1, "A.Gbx", 0, 9);
        u32 classId = 0;
        GbxReferenceTable table;
        ASSERT_TRUE(Parse(writer.Build(), classId, table)) << version;
        // The writer is given 9 in both rounds. Version 4 has no such word, and the parser reports
        // 0 for it.
        EXPECT_EQ(table.externals[0].useFile, version >= 5 ? 9u : 0u) << version;
    }
}

TEST(GbxReferenceTable, RejectsBadHeads)
{
    const std::vector<u8> good = TwoFolderFile().Build();
    u32 classId = 0;
    GbxReferenceTable table;
    EXPECT_FALSE(ParseGbxReferenceTable(nullptr, 100, classId, table));
    EXPECT_FALSE(ParseGbxReferenceTable(good.data(), 16, classId, table));

    std::vector<u8> badMagic = good;
    badMagic[2] = 'Y';
    EXPECT_FALSE(Parses(badMagic));

    // User data that runs past the end, including sizes that would wrap around.
    for (const u32 userSize : {u32{0xFFFFFFFFu}, u32{0xFFFFFFF0u}, static_cast<u32>(good.size())}) {
        std::vector<u8> corrupt = good;
        for (u32 i = 0; i < 4; ++i) {
            // The user-data size sits at offset 13, after magic (3), version (2), format letters
            // (4) and class id (4), low byte first.
            corrupt[13 + i] = static_cast<u8>(userSize >> (8 * i));
        }
        EXPECT_FALSE(Parses(corrupt)) << userSize;
    }
}

TEST(GbxReferenceTable, EveryTruncationOfTheHeadAndTableFails)
{
    const GbxWriter writer = TwoFolderFile();
    const std::vector<u8> file = writer.Build();
    const u32 bodyOffset = writer.BodyOffset();
    // Cutting at each length in turn stops the parser inside every field once, including halfway
    // through a word or a name. A cut of 0 is passed as a null pointer.
    for (u32 cut = 0; cut < bodyOffset; ++cut) {
        const std::vector<u8> truncated(file.begin(), file.begin() + cut);
        u32 classId = 0;
        GbxReferenceTable table;
        EXPECT_FALSE(ParseGbxReferenceTable(truncated.empty() ? nullptr : truncated.data(), cut, classId, table))
            << "cut at " << cut;
    }
    // The body itself is not read.
    const std::vector<u8> headOnly(file.begin(), file.begin() + bodyOffset);
    EXPECT_TRUE(Parses(headOnly));
}

TEST(GbxReferenceTable, NodeAndExternalCountLimits)
{
    struct Case {
        u32 nodeCount;
        u32 externalCount;
        bool accepted;
    };
    // 0x100000 nodes is the highest count accepted. The last case has more externals than nodes,
    // which the strict rules forbid.
    const Case cases[] = {
        {0x100000u, 0, true},
        {0x100001u, 0, false},
        {0xFFFFFFFFu, 0, false},
        {2, 3, false},
    };
    for (const Case& c : cases) {
        ChunkWriter table;
        table.U32(c.nodeCount).U32(c.externalCount);
        EXPECT_EQ(Parses(RawHead(6, 1, {}, table.Data())), c.accepted) << c.nodeCount << " " << c.externalCount;
    }
}

TEST(GbxReferenceTable, ExternalCountIsBoundedByTheBytesBeforeReserving)
{
    // A 33-byte file that claims the most externals either rule allows.
    ChunkWriter table;
    // The words are node count, external count, ancestor level and folder count. They end the file
    // at 17 + 16 = 33 bytes, so not one of the claimed 0x100000 externals can be present.
    table.U32(0x100000u).U32(0x100000u).U32(0).U32(0);
    const std::vector<u8> file = RawHead(6, 1, {}, table.Data());
    for (const GbxReferenceRules rules : {GbxReferenceRules::Strict(), GbxReferenceRules::Lenient()}) {
        u32 classId = 0;
        GbxReferenceTable parsed;
        EXPECT_FALSE(ParseGbxReferenceTable(file.data(), static_cast<u32>(file.size()), classId, parsed, rules))
            << rules.checkNodeIndices;
        // A capacity of 0 shows that nothing was reserved for the claimed count. Reserving first
        // would let a tiny file demand a huge allocation, even though the parse fails afterwards.
        EXPECT_EQ(parsed.externals.capacity(), 0u) << rules.checkNodeIndices;
    }
}

TEST(GbxReferenceTable, NodeIndexRules)
{
    struct Case {
        std::vector<u32> nodeIndices;
        bool accepted;
    };
    // Under strict rules an index runs from 1 up to and including the node count and may appear
    // once. With 4 nodes, 4 passes while 0 and 5 do not.
    const Case cases[] = {
        {{1, 4}, true},
        {{4}, true},               // equal to the node count
        {{0}, false},
        {{0xFFFFFFFFu}, false},
        {{5}, false},              // above the node count
        {{2, 3, 2}, false},        // used twice
    };
    for (const Case& c : cases) {
        GbxWriter writer;
        writer.SetNodeCount(4);
        for (const u32 index : c.nodeIndices) {
            writer.AddExternalReference(index, "F.Gbx", 0);
        }
        EXPECT_EQ(Parses(writer.Build()), c.accepted) << c.nodeIndices.front();
        // The lenient rules take every index as stored.
        const std::vector<u8> file = writer.Build();
        u32 classId = 0;
        GbxReferenceTable table;
        // The same bytes pass here, even with index 0, an index above the count or a repeated one.
        // Code that uses a lenient table must do its own range check before indexing with these
        // values.
        ASSERT_TRUE(ParseGbxReferenceTable(file.data(), static_cast<u32>(file.size()), classId, table,
                                           GbxReferenceRules::Lenient()));
        EXPECT_EQ(table.externals.size(), c.nodeIndices.size());
    }
}

TEST(GbxReferenceTable, LenientRulesAllowMoreExternalsThanNodes)
{
    GbxWriter writer;
    writer.SetNodeCount(1);
    // Two externals share node 1, which breaks two strict rules at once: more externals than
    // nodes, and a repeated index.
    writer.AddExternalReference(1, "A.Gbx", 0).AddExternalReference(1, "B.Gbx", 0);
    const std::vector<u8> file = writer.Build();
    u32 classId = 0;
    GbxReferenceTable table;
    EXPECT_FALSE(ParseGbxReferenceTable(file.data(), static_cast<u32>(file.size()), classId, table));
    ASSERT_TRUE(ParseGbxReferenceTable(file.data(), static_cast<u32>(file.size()), classId, table,
                                       GbxReferenceRules::Lenient()));
    ASSERT_NE(table.FindExternal(1), nullptr);
    // When an index occurs twice, the lookup returns the entry stored first.
    EXPECT_EQ(table.FindExternal(1)->name, "A.Gbx");
}

TEST(GbxReferenceTable, NameAndFolderLimits)
{
    struct Case {
        std::string folderName;
        std::string fileName;
        bool accepted;
    };
    const Case cases[] = {
        {std::string(63, 'f'), std::string(127, 'n'), true},
        {std::string(64, 'f'), "N.Gbx", false},
        {"F", std::string(128, 'n'), false},
        {"", "N.Gbx", false},  // an empty folder name
    };
    for (const Case& c : cases) {
        GbxWriter writer;
        const u32 folder = writer.AddFolder(0, c.folderName);
        writer.AddExternalReference(1, c.fileName, folder);
        EXPECT_EQ(Parses(writer.Build()), c.accepted) << c.folderName.size() << " " << c.fileName.size();
    }
}

TEST(GbxReferenceTable, FolderDepthAndJoinedLength)
{
    // 31 nested levels are read; a folder at depth 31 cannot be.
    for (const u32 depth : {31u, 32u}) {
        GbxWriter writer;
        u32 parent = 0;
        for (u32 i = 0; i < depth; ++i) {
            // Each level adds a name of one character and a separator, so 32 levels make 64
            // characters. That is far below the limit on joined paths, which leaves depth as the
            // reason for failure.
            parent = writer.AddFolder(parent, "d");
        }
        writer.AddExternalReference(1, "N.Gbx", parent);
        EXPECT_EQ(Parses(writer.Build()), depth == 31) << depth;
    }
    // Joined paths of 191 characters pass, 192 fail.
    for (const u32 lastLength : {37u, 38u}) {
        GbxWriter writer;
        u32 parent = 0;
        for (u32 i = 0; i < 3; ++i) {
            parent = writer.AddFolder(parent, std::string(50, 'a'));  // 153 with separators
        }
        parent = writer.AddFolder(parent, std::string(lastLength, 'b'));
        writer.AddExternalReference(1, "N.Gbx", parent);
        // The separator after the last folder counts too: 153 + 37 + 1 = 191 passes and 153 + 38 +
        // 1 = 192 does not. Four levels and names of at most 50 characters keep the other limits
        // out of play.
        EXPECT_EQ(Parses(writer.Build()), 153 + lastLength + 1 <= 191) << lastLength;
    }
}

TEST(GbxReferenceTable, CorruptedFolderCountFailsWithoutReading)
{
    ChunkWriter table;
    // One node, one external, ancestor level 0, then a folder count of 65537 with no folder bytes
    // behind it.
    table.U32(1).U32(1).U32(0).U32(65537);
    EXPECT_FALSE(Parses(RawHead(6, 1, {}, table.Data())));
}

TEST(GbxReferenceTable, ResolvesReferencePathsWithAncestorLevels)
{
    struct Case {
        u32 ancestorLevel;
        std::string referencing;
        bool resolves;
        std::string expected;
    };
    const Case cases[] = {
        {0, "Stadium\\Media\\Material\\Rock.Gbx", true, "Stadium\\Media\\Material\\Texture\\Rock.Dds.Gbx"},
        {1, "Stadium\\Media\\Material\\Rock.Gbx", true, "Stadium\\Media\\Texture\\Rock.Dds.Gbx"},
        {3, "Stadium\\Media\\Material\\Rock.Gbx", true, "Texture\\Rock.Dds.Gbx"},
        {4, "Stadium\\Media\\Material\\Rock.Gbx", false, ""},
        {0, "Rock.Gbx", true, "Texture\\Rock.Dds.Gbx"},
        {1, "Rock.Gbx", false, ""},
    };
    for (const Case& c : cases) {
        GbxWriter writer;
        writer.SetAncestorLevel(c.ancestorLevel);
        const u32 folder = writer.AddFolder(0, "Texture");
        writer.AddExternalReference(1, "Rock.Dds.Gbx", folder);
        u32 classId = 0;
        GbxReferenceTable table;
        ASSERT_TRUE(Parse(writer.Build(), classId, table));
        // A marker value: a refused reference must leave the caller's string alone, so a partly
        // built path never gets out.
        std::string path = "untouched";
        EXPECT_EQ(ResolveGbxReferencePath(table, c.referencing, table.externals[0], path), c.resolves)
            << c.ancestorLevel << " " << c.referencing;
        if (c.resolves) {
            EXPECT_EQ(path, c.expected);
        } else {
            EXPECT_EQ(path, "untouched");
        }
    }
}

TEST(GbxReferenceTable, ResolveRefusesResourcesAndUnknownFolders)
{
    const GbxWriter writer = TwoFolderFile();
    u32 classId = 0;
    GbxReferenceTable table;
    ASSERT_TRUE(Parse(writer.Build(), classId, table));
    std::string path;
    // The second external is the resource reference, which has no path to build.
    EXPECT_FALSE(ResolveGbxReferencePath(table, "A\\B\\C.Gbx", table.externals[1], path));

    GbxExternalReference unknownFolder = table.externals[0];
    // The table has three folders, so 9 points at none of them. The index is checked at this point
    // again because a reference can be changed after parsing.
    unknownFolder.folderIndex = 9;
    EXPECT_FALSE(ResolveGbxReferencePath(table, "A\\B\\C.Gbx", unknownFolder, path));

    // Without folders, folder index 0 places the file in the climbed folder.
    GbxWriter flat;
    flat.AddExternalReference(1, "Near.Gbx", 0);
    // The table still holds the earlier file. Finding Near.Gbx at position 0 below shows that
    // parsing replaces old entries instead of adding to them.
    ASSERT_TRUE(Parse(flat.Build(), classId, table));
    ASSERT_TRUE(ResolveGbxReferencePath(table, "A\\B\\C.Gbx", table.externals[0], path));
    EXPECT_EQ(path, "A\\B\\Near.Gbx");
}

TEST(RemapArchiveClassId, MapsTheLegacyIdsAndKeepsTheRest)
{
    const std::pair<u32, u32> cases[] = {
        {0x24003000u, 0x03043000u},
        {0x2400C000u, 0x0305B000u},
        {0x2401B000u, 0x03092000u},
        {0x2403C000u, 0x0301B000u},
        {0x2403F000u, 0x03093000u},
        {0x03043000u, 0x03043000u},
        {0x24003001u, 0x24003001u},
        {0u, 0u},
    };
    for (const auto& [legacy, current] : cases) {
        EXPECT_EQ(RemapArchiveClassId(legacy), current) << std::hex << legacy;
    }
}

}  // namespace gbx_reference_table_test
