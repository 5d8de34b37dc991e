/*
 * Pins the lookups that describe a class: its reader family, its parent, whether it is known at
 * all, and how strictly its chunks are treated. These are separate answers, so a class may be
 * known without having a family, or have a family without a parent. The remaps are checked here
 * too; they turn foreign ids into the ids the tables use.
 */
#include "format/assets/block_info/BlockSceneChunkIds.h"
#include "format/static_solid/chunks/ArchiveClassTables.h"

#include <gtest/gtest.h>

namespace archive_class_tables_test {

using DodoFormat::ArchiveClassFamily;

TEST(ArchiveClassTables, FamiliesFollowTheClass)
{
    struct Case {
        u32 classId;
        u32 chunkId;
        ArchiveClassFamily family;
    };
    // The class picks the family, but for 0x090A2000 the chunk matters as well: 0x090A2000 and
    // 0x090A2009 give FileReference, while 0x0909FFFF just below and 0x090A200A just above give
    // None.
    const Case cases[] = {
        {0x03036000u, 0x03036000u, ArchiveClassFamily::BlockInfo},
        {0x03057000u, 0x0304E000u, ArchiveClassFamily::BlockInfo},
        {0x090A3000u, 0x090A3000u, ArchiveClassFamily::PlugNode},
        {0x0A029000u, 0x0A029000u, ArchiveClassFamily::Tuning},
        {0x0A039000u, 0x0A039000u, ArchiveClassFamily::VehicleAuxiliary},
        {0x0804D000u, 0x0804C000u, ArchiveClassFamily::Track},
        {0x0A062000u, 0x0A062000u, ArchiveClassFamily::Scene},
        {0x0600D000u, 0x0600B000u, ArchiveClassFamily::Item},
        {0x09005000u, 0x09005000u, ArchiveClassFamily::Solid},
        {0x09062000u, 0x0904F000u, ArchiveClassFamily::Tree},
        {0x0903A000u, 0x0903A004u, ArchiveClassFamily::Material},
        {0x09087000u, 0x09087005u, ArchiveClassFamily::ParameterBlock},
        {0x09067000u, 0x09067006u, ArchiveClassFamily::Auxiliary},
        {0x090A2000u, 0x090A2000u, ArchiveClassFamily::FileReference},
        {0x090A2000u, 0x090A2009u, ArchiveClassFamily::FileReference},
        {0x090A2000u, 0x090A200Au, ArchiveClassFamily::None},
        {0x090A2000u, 0x0909FFFFu, ArchiveClassFamily::None},
        {0x0902F000u, 0x0902F000u, ArchiveClassFamily::None},
        {0x08055001u, 0x08055000u, ArchiveClassFamily::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DodoFormat::ClassifyArchiveClassFamily(c.classId, c.chunkId), c.family) << std::hex << c.classId;
    }
}

TEST(ArchiveClassTables, ParentClassesAreWhatTheCipherTakesIn)
{
    // A parent of 0 means there is none. Parents may lie in another engine, as 0x01001000 does for
    // 0x0A030000. Class 0x0804C000 is its own parent, so a loop that climbs until it meets 0 would
    // never leave it.
    const std::pair<u32, u32> cases[] = {
        {0x0A030000u, 0x01001000u}, {0x03050000u, 0x24005000u}, {0x0305E000u, 0x2401C000u},
        {0x0804C000u, 0x0804C000u}, {0x06005000u, 0x06004000u}, {0x09005000u, 0x0902B000u},
        {0x09015000u, 0x0904F000u}, {0x0902F000u, 0x09025000u}, {0x0A05E000u, 0x0A011000u},
        {0x08055000u, 0u}, {0x09087000u, 0u}, {0x090A2000u, 0u}, {0x090A3000u, 0u}, {0x0A009000u, 0u},
    };
    for (const auto& [classId, parent] : cases) {
        EXPECT_EQ(DodoFormat::ArchiveParentClass(classId), parent) << std::hex << classId;
    }
}

TEST(ArchiveClassTables, KnownClassesIncludeParentedClassesOutsideTheFamilies)
{
    for (u32 classId : {0x09005000u, 0x0902F000u, 0x03031000u, 0x0305D000u, 0x09056000u, 0x09012000u, 0x0A00F000u,
                        0x0A009000u, 0x090A2000u}) {
        EXPECT_TRUE(DodoFormat::IsKnownArchiveClass(classId)) << std::hex << classId;
    }
    // Being a parent does not make a class known: 0x0902B000 is the parent of 0x09005000 and
    // 0x09025000 that of 0x0902F000, yet both are refused here.
    for (u32 classId : {0u, 0x0902B000u, 0x09025000u, 0x0A00F01Bu, 0x12345000u}) {
        EXPECT_FALSE(DodoFormat::IsKnownArchiveClass(classId)) << std::hex << classId;
    }
}

// A remap swaps the upper part of the id and keeps the low 12 bits, so 0x2400F01A becomes
// 0x0904F01A. Ids past the last covered chunk, such as 0x0A00F01B, come back unchanged, and so
// does 0x0900F000, whose upper part is not one of the foreign ones.
TEST(ArchiveClassTables, LegacyRemapsTouchOnlyForeignIdsInTheirRange)
{
    EXPECT_EQ(DodoFormat::RemapLegacyTreeId(0x0A00F000u), 0x0904F000u);
    EXPECT_EQ(DodoFormat::RemapLegacyTreeId(0x2400F01Au), 0x0904F01Au);
    EXPECT_EQ(DodoFormat::RemapLegacyTreeId(0x0A00F01Bu), 0x0A00F01Bu);
    EXPECT_EQ(DodoFormat::RemapLegacyTreeId(0x0900F000u), 0x0900F000u);
    EXPECT_EQ(DodoFormat::RemapLegacySolidChunkId(0x0A005001u), 0x09005001u);
    EXPECT_EQ(DodoFormat::RemapLegacySolidChunkId(0x09015012u), 0x09005012u);
    EXPECT_EQ(DodoFormat::RemapLegacySolidChunkId(0x09005013u), 0x09005013u);
    EXPECT_EQ(DodoFormat::RemapLegacySolidChunkId(0x0900F001u), 0x0900F001u);
}

// Strictness and refusing unlisted chunks are two questions: 0x0804C000 is not strict and still
// rejects chunks outside its list.
TEST(ArchiveClassTables, StrictClasses)
{
    EXPECT_TRUE(DodoFormat::IsStrictArchiveClass(0x09079000u));
    EXPECT_FALSE(DodoFormat::IsStrictArchiveClass(0x0804C000u));
    EXPECT_TRUE(DodoFormat::RejectsUnlistedChunks(0x0804C000u));
    EXPECT_TRUE(DodoFormat::RejectsUnlistedChunks(0x09087000u));
    EXPECT_FALSE(DodoFormat::RejectsUnlistedChunks(0x09005000u));
}

}  // namespace archive_class_tables_test
