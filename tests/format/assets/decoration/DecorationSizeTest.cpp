/*
 * Checks how a map is matched to a decoration in a pack and which size comes out of it. Tests add
 * decorations to a shared writer, then Resolve encrypts and opens the pack and asks for the size
 * that fits the map. The catalog filled in SetUp must hold the same key that the pack is built
 * with, so both use MakePackKey(5). Further tests cover the repository's lookup by map and the
 * reading of a decoration's identity from its file header.
 */
#include "engine/game/replay_map/CGameCtnReplayMapInput.h"
#include "format/asset_repository/InstalledPackAssetRepository.h"
#include "format/assets/decoration/DecorationSize.h"
#include "format/pack/CPlugFilePack.h"
#include "format/pack/InstalledPackKeyCatalog.h"
#include "support/assets/DecorationFiles.h"
#include "support/gbx/GbxWriter.h"
#include "support/pack/KeyCatalogWriter.h"
#include "support/pack/PackWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace decoration_size_test {

using namespace DodoFormat;

using namespace decorationtest;

class DecorationSizeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testpack::KeyCatalogWriter writer;
        writer.AddPack("Deco", testpack::MakePackKey(5));
        const std::vector<u8> bytes = writer.Build();
        ASSERT_TRUE(catalog_.LoadFromMemory(bytes.data(), bytes.size()));
        ASSERT_TRUE(CreateDecorationMap(map_));
    }

    void AddDecoration(const std::string& folder, std::vector<u8> sizeFile, const char* mood = "Mood")
    {
        // The namespace is spelled out because, inside the class, the plain name finds this method
        // and hides the free function.
        decorationtest::AddDecoration(writer_, folder, std::move(sizeFile), mood);
    }

    // Packs whatever the writer holds at the time of the call, so decorations have to be added
    // first. The bytes go into a member, not a local, and so outlive the call together with the
    // pack opened on them.
    std::optional<CatalogDecorationSizeDefinition> Resolve(const CGameCtnReplayMapInput& map)
    {
        bytes_ = writer_.Build(testpack::MakePackKey(5));
        EXPECT_TRUE(pack_.OpenFromMemory(bytes_.data(), bytes_.size(), catalog_, "Deco"));
        return ResolveDecorationSize(pack_, map);
    }

    InstalledPackKeyCatalog catalog_;
    testpack::PackWriter writer_;
    std::vector<u8> bytes_;
    CPlugFilePack pack_;
    CGameCtnReplayMapInput map_;
};

TEST_F(DecorationSizeTest, ResolvesTheOneMatchingDecoration)
{
    // This one differs in mood and has zone height 1, so the 39 expected below can only come from
    // the other file.
    AddDecoration("Deco\\Other", SizeFile(1, 40), "OtherMood");
    // 39 is the largest zone height that a y size of 40 allows.
    AddDecoration("Deco\\Mine", SizeFile(39, 40));
    const auto size = Resolve(map_);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->defaultZoneHeight, 39u);
    EXPECT_EQ(size->mapSize.x, 32u);
    EXPECT_EQ(size->mapSize.y, 40u);
    EXPECT_EQ(size->mapSize.z, 48u);
    EXPECT_FALSE(size->decorationSizeEmbedded);
    EXPECT_EQ(size->selectedDecorationPath, "Deco\\Mine\\Deco.Gbx");
    EXPECT_EQ(size->selectedDecorationSizePath, "Deco\\Mine\\Deco.TMDecorationSize.Gbx");
    EXPECT_EQ(size->selectedBaseScenePath, "Deco\\Mine\\Base.Scene.Gbx");
}

// With two decorations that fit equally well there is no rule to prefer one, so the result is
// empty rather than the first found.
TEST_F(DecorationSizeTest, TwoEqualMatchesGiveNone)
{
    AddDecoration("Deco\\A", SizeFile(1, 40));
    AddDecoration("Deco\\B", SizeFile(1, 40));
    EXPECT_FALSE(Resolve(map_).has_value());
}

TEST_F(DecorationSizeTest, AnUnloadableTwinIsSkipped)
{
    // The size file is empty and cannot be read. Such a candidate drops out before ties are
    // judged, which leaves B as the single match.
    AddDecoration("Deco\\A", {});
    AddDecoration("Deco\\B", SizeFile(1, 40));
    const auto size = Resolve(map_);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->selectedDecorationPath, "Deco\\B\\Deco.Gbx");
}

TEST_F(DecorationSizeTest, RefusesBadSizesAndEmptyMaps)
{
    AddDecoration("Deco\\A", SizeFile(40, 40));  // zone height must be below y
    AddDecoration("Deco\\B", SizeFile(1, 40, 1));  // a byte after the end marker
    EXPECT_FALSE(Resolve(map_).has_value());

    CGameCtnReplayMapInput flat;
    ASSERT_TRUE(CreateDecorationMap(flat, {32, 40, 0}));
    // A fresh writer drops A and B. C has a valid size file, so the refusal below is due to the
    // map's z size of 0.
    testpack::PackWriter fresh;
    writer_ = fresh;
    AddDecoration("Deco\\C", SizeFile(1, 40));
    EXPECT_FALSE(Resolve(flat).has_value());
}

TEST_F(DecorationSizeTest, RepositoryCachesOnlyResolvedSizes)
{
    AddDecoration("Deco\\Mine", SizeFile(39, 40));
    bytes_ = writer_.Build(testpack::MakePackKey(5));
    InstalledPackAssetRepository repository(bytes_.data(), bytes_.size(), catalog_, "Deco");

    CGameCtnReplayMapInput otherMood;
    ASSERT_TRUE(CreateDecorationMap(otherMood, {32, 40, 48}, "Unknown"));
    // A failed lookup comes first, to show that it does not spoil the later ones on the same
    // repository.
    EXPECT_FALSE(repository.DecorationSize(otherMood).has_value());

    const auto first = repository.DecorationSize(map_);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->defaultZoneHeight, 39u);
    const auto second = repository.DecorationSize(map_);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->selectedDecorationSizePath, first->selectedDecorationSizePath);

    // The same decoration on a map of another size is its own entry.
    CGameCtnReplayMapInput larger;
    // Only x differs, 64 instead of 32, and the result must follow the map. An entry found by
    // decoration alone would still give 32.
    ASSERT_TRUE(CreateDecorationMap(larger, {64, 40, 48}));
    const auto sized = repository.DecorationSize(larger);
    ASSERT_TRUE(sized.has_value());
    EXPECT_EQ(sized->mapSize.x, 64u);
}

TEST(DecorationIdentityTest, ReadsTheHeaderChunk)
{
    gbxtest::GbxWriter writer;
    writer.SetClassId(0x03038000).SetUserData(IdentityUserData("Mood", "Coll", "Auth"));
    writer.Body().End();
    const std::vector<u8> file = writer.Build();
    DecorationIdentity identity;
    ASSERT_TRUE(ReadDecorationIdentity(file.data(), file.size(), &identity, nullptr));
    EXPECT_EQ(identity, (DecorationIdentity{"Mood", "Coll", "Auth", 3}));

    // A chunk size of 3 and sizes that fall short of the user data are refused.
    for (const u32 size : {3u, 10u}) {
        std::vector<u8> damaged = file;
        // Byte 25 is the low byte of the chunk size: 17 bytes run through the user data size, then
        // come 4 for the chunk count and 4 for the chunk id.
        damaged[25] = static_cast<u8>(size);
        EXPECT_FALSE(ReadDecorationIdentity(damaged.data(), damaged.size(), &identity, nullptr)) << size;
    }
    // Tries each length from 0 to 48. The 12 covers the chunk count, id and size, and the 20
    // reaches into the chunk's contents without completing them.
    for (std::size_t size = 0; size < 17 + 12 + 20; ++size) {
        EXPECT_FALSE(ReadDecorationIdentity(file.data(), size, &identity, nullptr)) << size;
    }
}

}  // namespace decoration_size_test
