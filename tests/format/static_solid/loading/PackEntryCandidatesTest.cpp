/*
 * Checks which pack entries are listed as candidates for loading, what is recorded about them, and
 * how a candidate is found by its path. Each test writes a small pack in memory, opens it and
 * lists it. The selection depends on the class id and, for solids, also on the folder, so the
 * packs mix entries that qualify with some that do not.
 */
#include "format/pack/PackLayout.h"
#include "format/static_solid/loading/PackEntryCandidates.h"
#include "support/pack/OpenedPack.h"
#include "support/pack/PackWriter.h"

#include <gtest/gtest.h>

namespace pack_entry_candidates_test {

using DodoFormat::PackEntryCandidateList;
namespace PackLayout = DodoFormat::PackLayout;

testpack::PackFileOptions OfClass(u32 classId, bool compressed = false, bool encrypted = true)
{
    testpack::PackFileOptions options;
    options.classId = classId;
    options.compressed = compressed;
    options.encrypted = encrypted;
    return options;
}

TEST(ListPackEntryCandidates, ListsSolidsUnderMediaSolidAndTheSceneClasses)
{
    testpack::PackWriter writer;
    writer.AddFile("Env\\Media\\Solid\\Rock.Solid.Gbx", std::vector<u8>(20, 1), OfClass(0x09005000u, true));
    // A solid by class, but outside Media\Solid, so it is not listed.
    writer.AddFile("Env\\Media\\Other\\Loose.Solid.Gbx", std::vector<u8>(20, 1), OfClass(0x09005000u));
    writer.AddFile("Env\\Media\\Surface.Gbx", std::vector<u8>(8, 1), OfClass(0x0900C000u, false, false));
    writer.AddFile("Env\\Scenes\\Link.Gbx", std::vector<u8>(8, 1), OfClass(0x090A3000u));
    writer.AddFile("Env\\Scenes\\Map.Gbx", std::vector<u8>(8, 1), OfClass(0x0A003000u));
    writer.AddFile("Env\\Deco\\Size.Gbx", std::vector<u8>(8, 1), OfClass(0x03038000u));
    writer.AddFile("Env\\Deco\\Deco.Gbx", std::vector<u8>(8, 1), OfClass(0x0303B000u));
    // This class is not among the listed ones; with the loose solid it accounts for the two
    // entries missing from the eight.
    writer.AddFile("Env\\Block.Gbx", std::vector<u8>(8, 1), OfClass(0x0304E000u));
    const auto opened = testpack::OpenPack(writer, "Env");
    ASSERT_NE(opened, nullptr);

    PackEntryCandidateList candidates;
    ASSERT_TRUE(DodoFormat::ListPackEntryCandidates(opened->pack, candidates));
    ASSERT_EQ(candidates.size(), 6u);
    EXPECT_EQ(candidates[0].path, "Env\\Media\\Solid\\Rock.Solid.Gbx");
    EXPECT_EQ(candidates[0].entryIndex, 0u);
    EXPECT_EQ(candidates[0].nextIndex, 1u);
    EXPECT_TRUE(candidates[0].compressed);
    EXPECT_TRUE(candidates[0].encrypted);
    // The entry is stored compressed, yet the size is that of the 20 bytes before compression.
    EXPECT_EQ(candidates[0].uncompressedSize, 20u);
    // Encryption is reported in its own field and does not appear in these flags.
    EXPECT_EQ(candidates[0].entryFlags, static_cast<u32>(PackLayout::FlagCompressed));
    EXPECT_EQ(candidates[1].path, "Env\\Media\\Surface.Gbx");
    // Candidates keep their position in the pack: the second candidate is entry 2, because entry 1
    // was passed over.
    EXPECT_EQ(candidates[1].entryIndex, 2u);
    EXPECT_FALSE(candidates[1].encrypted);
    EXPECT_EQ(candidates[5].classId, 0x0303B000u);

    // The result points into the list itself, so it is good only while the list is unchanged. The
    // match is exact, and a path in other case is not found.
    EXPECT_EQ(DodoFormat::FindPackEntryCandidate(candidates, "Env\\Scenes\\Map.Gbx"), &candidates[3]);
    EXPECT_EQ(DodoFormat::FindPackEntryCandidate(candidates, "env\\scenes\\map.gbx"), nullptr);
    EXPECT_EQ(DodoFormat::FindPackEntryCandidate(candidates, ""), nullptr);
}

TEST(ListPackEntryCandidates, FailsWhenNothingQualifiesOrANameIsTooLong)
{
    testpack::PackWriter none;
    none.AddFile("Env\\Block.Gbx", std::vector<u8>(8, 1), OfClass(0x0304E000u));
    const auto plain = testpack::OpenPack(none, "Env");
    ASSERT_NE(plain, nullptr);
    // The list starts with one element to show that a failed listing empties it.
    PackEntryCandidateList candidates(1);
    EXPECT_FALSE(DodoFormat::ListPackEntryCandidates(plain->pack, candidates));
    EXPECT_TRUE(candidates.empty());

    testpack::PackWriter longName;
    longName.AddFile("Env\\Media\\Solid\\Rock.Solid.Gbx", std::vector<u8>(8, 1), OfClass(0x09005000u));
    // The name is 204 characters long. Its class would not be listed anyway, but the name still
    // fails the whole listing, even with a good solid in front of it.
    longName.AddFile("Env\\" + std::string(200, 'x'), std::vector<u8>(8, 1), OfClass(0x0304E000u));
    const auto opened = testpack::OpenPack(longName, "Env");
    ASSERT_NE(opened, nullptr);
    EXPECT_FALSE(DodoFormat::ListPackEntryCandidates(opened->pack, candidates));
    EXPECT_TRUE(candidates.empty());
}

}  // namespace pack_entry_candidates_test
