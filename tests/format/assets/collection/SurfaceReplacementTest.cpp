/*
 * Builds small collection files in memory and checks how their surface replacement pairs are read
 * into a list. FileWithPairs writes the file bytes, Parse runs the header reader and then the pair
 * reader on those same bytes, and the tests look at the list through Pairs, Contains and
 * RejectionCode. One list is often parsed into several times, so the tests also depend on a parse
 * replacing what the list held before. The last test goes through an opened pack instead of raw
 * bytes.
 */
#include "format/assets/asset_gbx/AssetGbxHeader.h"
#include "format/assets/collection/CollectionSurfaceReplacementList.h"
#include "support/assets/CollectionFiles.h"
#include "support/gbx/GbxWriter.h"
#include "support/pack/OpenedPack.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace surface_replacement_test {

using namespace DodoFormat;

using Pairs = std::vector<std::pair<std::string, std::string>>;

// A body that holds the pair chunk behind `padding` bytes, so the chunk id
// need not sit on a word boundary.
std::vector<u8> FileWithPairs(const Pairs& pairs, u32 padding = 0, bool withChunk = true)
{
    gbxtest::GbxWriter gbx;
    gbx.SetClassId(0x03033000u);
    for (u32 i = 0; i < padding; ++i) {
        gbx.Body().U8(0xAA);
    }
    if (withChunk) {
        gbx.Body().U32(0x0303301Du);
        collectiontest::WriteSurfacePairs(gbx.Body(), pairs);
    }
    gbx.Body().End();
    return gbx.Build();
}

bool Parse(const std::vector<u8>& file, CollectionSurfaceReplacementList& list)
{
    AssetGbxHeader header;
    // A failed header parse is recorded but does not stop the helper, because ASSERT macros cannot
    // be used in a function that returns a value.
    EXPECT_TRUE(ParseAssetGbxHeader(header, file.data(), static_cast<u32>(file.size())));
    return ParseCollectionSurfaceReplacements(list, file.data(), static_cast<u32>(file.size()), header);
}

Pairs Numbered(int count)
{
    Pairs pairs;
    for (int i = 0; i < count; ++i) {
        pairs.emplace_back("Src" + std::to_string(i), "Dst" + std::to_string(i));
    }
    return pairs;
}

TEST(SurfaceReplacementTest, SixteenPairsAreKeptAndTheRestCounted)
{
    CollectionSurfaceReplacementList list;
    // Numbered(17) gives Src0 to Src16. The first 16 fill the list, and Src16 is dropped and
    // raises the rejection code to 1.
    ASSERT_TRUE(Parse(FileWithPairs(Numbered(17)), list));
    EXPECT_EQ(list.Pairs().size(), 16u);
    EXPECT_EQ(list.RejectionCode(), 1u);
    EXPECT_TRUE(list.Contains("Src15", "Dst15"));
    EXPECT_FALSE(list.Contains("Src16", "Dst16"));

    // The same list is reused: the code must fall back from 1 to 0, so a parse resets the count
    // along with the pairs.
    ASSERT_TRUE(Parse(FileWithPairs(Numbered(16)), list));
    EXPECT_EQ(list.Pairs().size(), 16u);
    EXPECT_EQ(list.RejectionCode(), 0u);

    Pairs withEmpty = Numbered(16);
    // The file now holds 17 pairs, one with an empty target at index 3. That pair neither takes a
    // slot nor counts as rejected, so the 16 real ones still fit.
    withEmpty.insert(withEmpty.begin() + 3, {"Lone", ""});
    ASSERT_TRUE(Parse(FileWithPairs(withEmpty), list));
    EXPECT_EQ(list.Pairs().size(), 16u);
    EXPECT_EQ(list.RejectionCode(), 0u);
}

TEST(SurfaceReplacementTest, ContainsIsExact)
{
    CollectionSurfaceReplacementList list;
    ASSERT_TRUE(Parse(FileWithPairs({{"Grass", "Dirt"}}, 3), list));
    EXPECT_TRUE(list.Contains("Grass", "Dirt"));
    EXPECT_FALSE(list.Contains("Dirt", "Grass"));
    EXPECT_FALSE(list.Contains("grass", "Dirt"));
    EXPECT_FALSE(list.Contains("Grass", "Dirt2"));
    EXPECT_FALSE(list.Contains("", ""));
}

TEST(SurfaceReplacementTest, MissingChunkAndDamagedInput)
{
    CollectionSurfaceReplacementList list;
    // The list starts out non-empty so that the next parse has something to clear. A file without
    // the chunk is a success with no pairs, not a failure.
    ASSERT_TRUE(list.Add("A", "B"));
    ASSERT_TRUE(Parse(FileWithPairs({}, 0, false), list));
    EXPECT_TRUE(list.Pairs().empty());

    const std::vector<u8> file = FileWithPairs({{"Grass", "Dirt"}});
    // The header comes from the whole file, so the failures below belong to the pair reader alone.
    AssetGbxHeader header;
    ASSERT_TRUE(ParseAssetGbxHeader(header, file.data(), static_cast<u32>(file.size())));
    // Cut inside the pair: the search still finds the chunk, the read fails.
    EXPECT_FALSE(ParseCollectionSurfaceReplacements(list, file.data(), static_cast<u32>(file.size()) - 8, header));
    EXPECT_FALSE(ParseCollectionSurfaceReplacements(list, nullptr, 0, header));

    // The longest name accepted has 63 characters; 64 is refused outright rather than shortened.
    EXPECT_FALSE(list.Add(std::string(64, 'a'), "B"));
    EXPECT_TRUE(list.Add(std::string(63, 'a'), "B"));
}

TEST(SurfaceReplacementTest, LoadsThroughTheCollectionFile)
{
    testpack::PackWriter writer;
    writer.AddFile(collectiontest::CollectionPath, FileWithPairs({{"Grass", "Dirt"}}, 1));
    auto opened = testpack::OpenPack(writer, collectiontest::Environment);
    ASSERT_TRUE(opened);
    CollectionSurfaceReplacementList list;
    ASSERT_TRUE(LoadCollectionSurfaceReplacements(list, &opened->pack, collectiontest::Environment));
    EXPECT_TRUE(list.Contains("Grass", "Dirt"));
    // An environment with no collection file in the pack is a failure, whereas having no pack at
    // all succeeds and leaves the list empty.
    EXPECT_FALSE(LoadCollectionSurfaceReplacements(list, &opened->pack, "Missing"));
    EXPECT_TRUE(LoadCollectionSurfaceReplacements(list, nullptr, collectiontest::Environment));
    EXPECT_TRUE(list.Pairs().empty());
}

}  // namespace surface_replacement_test
