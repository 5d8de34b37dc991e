/*
 * Checks how materials are looked up in an opened pack, cached as numbered entries and given their
 * dirt replacement from a remap table. A lookup loads the material file, adds an entry for it and
 * then resolves the remap, which can add a second entry. Asset handles count from 1 in the order
 * of loading, so handle n belongs to Entries()[n - 1]. The last tests cover the repository that
 * forwards to such an archive, and the matching rules of the remap table by itself.
 */
#include "format/assets/material/InstalledMaterialArchive.h"
#include "format/asset_repository/InstalledPackAssetRepository.h"
#include "format/assets/material/MaterialRemapTable.h"
#include "format/assets/material/PlugMaterialGbx.h"
#include "format/pack/PackHashedFileName.h"
#include "support/assets/MaterialFiles.h"
#include "support/pack/KeyCatalogWriter.h"
#include "support/pack/OpenedPack.h"
#include "support/pack/PackWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace installed_material_archive_test {

using namespace DodoFormat;

using namespace materialtest;

// The archive is built on the pack that opened owns, so the order of the members matters: they are
// destroyed in reverse, archive first. Holding the pack through a pointer also keeps its address
// fixed when a Fixture is moved.
struct Fixture {
    std::unique_ptr<testpack::OpenedPack> opened;
    std::unique_ptr<InstalledMaterialArchive> archive;
};

Fixture Open(const testpack::PackWriter& writer)
{
    Fixture fixture;
    fixture.opened = testpack::OpenPack(writer, PackName);
    // If the pack does not open, archive stays null, which is why the tests assert on it before
    // use.
    if (fixture.opened) {
        fixture.archive = std::make_unique<InstalledMaterialArchive>(fixture.opened->pack);
    }
    return fixture;
}

TEST(InstalledMaterialArchiveTest, CachesByExactPathAndHandsOutIndexHandles)
{
    testpack::PackWriter writer;
    writer.AddFile(RoadPath, MaterialWithSurface(16));
    writer.AddFile("Stadium\\Media\\Material\\Ice.Material.Gbx", MaterialWithSurface(3));
    Fixture f = Open(writer);
    ASSERT_TRUE(f.archive);

    const auto road = f.archive->ResolveMaterial("Road.Material.Gbx");
    ASSERT_TRUE(road);
    EXPECT_EQ(road->material.asset.value, 1u);
    EXPECT_EQ(road->material.surface.MaterialId(), EPlugSurfaceMaterialId_Asphalt);
    EXPECT_EQ(road->material.render, MaterialRenderDefinition{});
    EXPECT_FALSE(road->remaps.terrainModifierDirt);

    // The bare name above and full paths share one cache. Ice is the second file loaded and gets
    // handle 2, and asking for Road by its full path gives handle 1 again without a new entry.
    const auto ice = f.archive->ResolveMaterialPath("Stadium\\Media\\Material\\Ice.Material.Gbx");
    ASSERT_TRUE(ice);
    EXPECT_EQ(ice->material.asset.value, 2u);
    EXPECT_EQ(f.archive->ResolveMaterialPath(RoadPath)->material.asset.value, 1u);
    EXPECT_EQ(f.archive->Entries().size(), 2u);

    // Matching is case-sensitive in the folder as well as in the file name. None of these four
    // misses may add an entry, so the count stays at 2.
    EXPECT_FALSE(f.archive->ResolveMaterialPath("stadium\\Media\\Material\\Road.Material.Gbx"));
    EXPECT_FALSE(f.archive->ResolveMaterialPath("Stadium\\Media\\Material\\Road.material.gbx"));
    EXPECT_FALSE(f.archive->ResolveMaterial(""));
    EXPECT_FALSE(f.archive->ResolveMaterial("Missing.Material.Gbx"));
    EXPECT_EQ(f.archive->Entries().size(), 2u);
}

TEST(InstalledMaterialArchiveTest, FallsBackToTheHashedName)
{
    std::array<char, 512> hashed{};
    ASSERT_TRUE(HashedPackFileName(RoadPath, "Stadium\\Media\\Material\\", hashed.data(), hashed.size()));
    testpack::PackWriter writer;
    // The file is stored under its hashed name only, so a lookup by the plain path succeeds only
    // if the archive also tries the hash.
    writer.AddFile(hashed.data(), MaterialWithSurface(2));
    Fixture f = Open(writer);
    ASSERT_TRUE(f.archive);
    const auto road = f.archive->ResolveMaterialPath(RoadPath);
    ASSERT_TRUE(road);
    EXPECT_EQ(road->material.surface.MaterialId(), EPlugSurfaceMaterialId_Grass);
}

TEST(InstalledMaterialArchiveTest, RejectedFilesAreNotCached)
{
    std::vector<u8> bad = MaterialWithSurface(2);
    // One byte after the end of the material is enough to have the file refused.
    bad.push_back(0);
    testpack::PackWriter writer;
    writer.AddFile(RoadPath, bad);
    Fixture f = Open(writer);
    ASSERT_TRUE(f.archive);
    EXPECT_FALSE(f.archive->ResolveMaterialPath(RoadPath));
    // The second call would behave differently if the first had left an entry behind.
    EXPECT_FALSE(f.archive->ResolveMaterialPath(RoadPath));
    EXPECT_TRUE(f.archive->Entries().empty());
}

TEST(InstalledMaterialArchiveTest, ResolvesTheTerrainModifierReplacement)
{
    Fixture f = Open(RemapPack());
    ASSERT_TRUE(f.archive);
    const auto road = f.archive->ResolveMaterialPath(RoadPath);
    ASSERT_TRUE(road);
    EXPECT_EQ(road->material.asset.value, 1u);
    ASSERT_TRUE(road->remaps.terrainModifierDirt);
    // The replacement is loaded as a material of its own, after the road, and so takes handle 2.
    EXPECT_EQ(road->remaps.terrainModifierDirt->asset.value, 2u);
    EXPECT_EQ(road->remaps.terrainModifierDirt->surface.MaterialId(), EPlugSurfaceMaterialId_Dirt);
    ASSERT_EQ(f.archive->Entries().size(), 2u);
    EXPECT_EQ(f.archive->Entries()[1].plainPath, RoadDirtPath);

    // Asking for the replacement directly finds the entry made during the road's lookup. It has no
    // dirt replacement itself.
    const auto dirt = f.archive->ResolveMaterialPath(RoadDirtPath);
    ASSERT_TRUE(dirt);
    EXPECT_EQ(dirt->material.asset.value, 2u);
    EXPECT_FALSE(dirt->remaps.terrainModifierDirt);
}

TEST(InstalledMaterialArchiveTest, AFailedRemapBuildFailsResolution)
{
    struct Case {
        const char* what;
        u32 listWord;
        u32 lastEntryWord;
    };
    // Each case spoils one word of the remap data and leaves the other at its accepted value, 10
    // for the list and 0 for the entry.
    const Case cases[] = {{"list word not 10", 11, 0}, {"entry word not 0", 10, 1}};
    for (const Case& c : cases) {
        Fixture f = Open(RemapPack(c.listWord, c.lastEntryWord));
        ASSERT_TRUE(f.archive) << c.what;
        EXPECT_FALSE(f.archive->ResolveMaterialPath(RoadPath)) << c.what;
        // By now the material is cached, yet the lookup must fail again: a cached entry does not
        // hide the failed remap.
        EXPECT_FALSE(f.archive->ResolveMaterialPath(RoadPath)) << c.what;
        // The material itself loaded; only the remaps are missing.
        EXPECT_EQ(f.archive->Entries().size(), 1u) << c.what;
    }
}

TEST(InstalledMaterialArchiveTest, RepositoryForwardsToItsArchive)
{
    testpack::KeyCatalogWriter catalogWriter;
    catalogWriter.AddPack(PackName, testpack::MakePackKey(9));
    const std::vector<u8> catalogBytes = catalogWriter.Build();
    InstalledPackKeyCatalog keys;
    ASSERT_TRUE(keys.LoadFromMemory(catalogBytes.data(), catalogBytes.size()));
    // The key must equal the one in the catalog above, or the pack could not be read.
    const std::vector<u8> packBytes = RemapPack().Build(testpack::MakePackKey(9));

    InstalledPackAssetRepository repository(packBytes.data(), packBytes.size(), keys, PackName);
    const auto road = repository.ResolveMaterial("Road.Material.Gbx");
    ASSERT_TRUE(road);
    EXPECT_TRUE(road->remaps.terrainModifierDirt);

    std::vector<u8> broken = packBytes;
    // Half a pack does not open. The repository can still be constructed and answers lookups with
    // nothing.
    broken.resize(broken.size() / 2);
    InstalledPackAssetRepository unopened(broken.data(), broken.size(), keys, PackName);
    EXPECT_FALSE(unopened.ResolveMaterial("Road.Material.Gbx"));
    EXPECT_FALSE(unopened.ResolveMaterialPath(RoadPath));
}

TEST(MaterialRemapTableTest, FirstMatchingEntryDecides)
{
    // Kind 0 matches one whole path and kind 1 a folder. The replacement is the target folder, a
    // backslash if it lacks one, and the name, with .Material.Gbx added when the name has no such
    // ending.
    const MaterialRemapTable table = {
        {0, "Env\\Exact.Material.Gbx", "Env\\Dirt\\", "Exact"},
        {1, "Env\\Folder", "Env\\Dirt", "InFolder.Material.Gbx"},
        {1, "Env\\Hidden\\", "", "Name"},
        {1, "Env\\Hidden\\", "Env\\Dirt", "Never"},
    };
    struct Case {
        const char* path;
        const char* expected;
    };
    // Env\Folder matches itself and what lies below it, but not Env\FolderX, because the match
    // must end at a separator. For Env\Hidden the first entry has an empty target, which means no
    // replacement, and the search stops there without reaching Never.
    const Case cases[] = {
        {"Env\\Exact.Material.Gbx", "Env\\Dirt\\Exact.Material.Gbx"},
        {"Env\\Folder\\Road.Material.Gbx", "Env\\Dirt\\InFolder.Material.Gbx"},
        {"Env\\Folder", "Env\\Dirt\\InFolder.Material.Gbx"},
        {"Env\\FolderX\\Road.Material.Gbx", nullptr},
        {"Env\\Hidden\\Road.Material.Gbx", nullptr},
        {"Env\\Exact.Material.GbxX", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> found = FindMaterialRemap(table, c.path);
        if (c.expected == nullptr) {
            EXPECT_FALSE(found) << c.path;
        } else {
            EXPECT_EQ(found, std::optional<std::string>(c.expected)) << c.path;
        }
    }
}

}  // namespace installed_material_archive_test
