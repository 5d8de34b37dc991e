/*
 * Builds small encrypted packs in memory and checks what an InstalledPackAssetRepository makes of
 * the block files inside. A test first adds files to the fixture's pack writer, then calls Open,
 * which seals the bytes and creates the repository; files added later would not be in it. From
 * there a block is reached through a handle, taken from the catalog by identifier or from the
 * archive by path, and the handle is turned into a CGameCtnBlockInfo. The recording solid sources
 * stand in for real solids, so the tests can see which paths were requested. Failures show up as
 * null results together with a reason string kept by the archive.
 */
#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/block/CGameCtnBlockInfoClip.h"
#include "engine/game/block/CGameCtnBlockInfoPylon.h"
#include "engine/game/block/CGameCtnBlockUnitInfo.h"
#include "engine/scene/mobil/CSceneMobil.h"
#include "format/asset_repository/InstalledPackAssetRepository.h"
#include "format/assets/block_info/BlockInfoReader.h"
#include "format/assets/block_info/BlockInfoSolidSources.h"
#include "format/assets/block_info/InstalledBlockInfoArchive.h"
#include "format/pack/InstalledPackKeyCatalog.h"
#include "support/assets/CollectionFiles.h"
#include "support/block_info/BlockInfoFiles.h"
#include "support/gbx/GbxWriter.h"
#include "support/pack/KeyCatalogWriter.h"
#include "support/pack/PackWriter.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace block_info_archive_test {

using namespace DodoFormat;

using blockinfotest::BlockFileSpec;
using blockinfotest::BuildBlockFile;
using blockinfotest::UnitSpec;

constexpr const char* PackName = "Stadium";

// Hands out solid references without loading a solid, and records the paths asked for. Variant
// handles are numbered from 1 in the order of the requests, because the path is stored before the
// size is taken. Helper requests share the fixed handle 1000, which keeps them apart from the
// first 999 variants.
class RecordingSolidSources : public BlockInfoSolidSources {
public:
    StaticSolidAssetReference MakeKeyForVariant(const std::string&, const std::string& referencePath,
                                                const std::string&, u32) override
    {
        variantPaths.push_back(referencePath);
        return StaticSolidAssetReference::Request(StaticSolidAssetSourceHandle{static_cast<u32>(variantPaths.size())});
    }
    StaticSolidAssetReference MakeKey(const std::string& solidPath) override
    {
        helperPaths.push_back(solidPath);
        return StaticSolidAssetReference::Request(StaticSolidAssetSourceHandle{1000});
    }
    std::vector<std::string> variantPaths;
    std::vector<std::string> helperPaths;
};

// Block files must lie under this folder to enter the catalog; for example, Flat.Gbx becomes
// Stadium\ConstructionBlockInfo\Flat.Gbx.
std::string BlockPath(const std::string& name) { return std::string(PackName) + "\\ConstructionBlockInfo\\" + name; }

class BlockInfoPackTest : public ::testing::Test {
protected:
    // The key made from 7 is stored under the pack's name and must be the one Open builds the pack
    // with, or the repository could not decrypt it.
    void SetUp() override
    {
        testpack::KeyCatalogWriter writer;
        writer.AddPack(PackName, testpack::MakePackKey(7));
        catalogBytes_ = writer.Build();
        ASSERT_TRUE(keys_.LoadFromMemory(catalogBytes_.data(), catalogBytes_.size()));
    }

    // The class id is given twice, once in the file itself and once in the pack's entry for it,
    // and both come from the spec so that they agree.
    void AddBlock(const std::string& name, const BlockFileSpec& spec)
    {
        testpack::PackFileOptions options;
        options.classId = spec.classId;
        pack_.AddFile(BlockPath(name), BuildBlockFile(spec), options);
    }

    InstalledPackAssetRepository& Open()
    {
        // The repository builds its catalog only with its own collection.
        pack_.AddFile(std::string("Collections\\") + PackName + ".TMCollection.Gbx",
                      collectiontest::CollectionFile({}), testpack::PackFileOptions{.classId = 0x03033000u});
        // The built bytes go into a member because the repository is given a raw pointer and a
        // size, and the local result would be gone once this method returns.
        packBytes_ = pack_.Build(testpack::MakePackKey(7));
        repository_ = std::make_unique<InstalledPackAssetRepository>(packBytes_.data(), packBytes_.size(), keys_,
                                                                     PackName, &solids_);
        return *repository_;
    }

    // Needs Open to have run and the catalog to exist, since the catalog pointer is used
    // unchecked. An identifier that is not found gives a default handle, which the archive answers
    // with unknown-asset.
    BlockInfoAssetHandle HandleOf(const std::string& identifier)
    {
        const BlockInfoCatalogEntry* entry = repository_->Catalog()->FindForBlockNames(identifier, std::nullopt);
        return entry != nullptr ? entry->asset : BlockInfoAssetHandle{};
    }

    std::vector<u8> catalogBytes_;
    InstalledPackKeyCatalog keys_;
    testpack::PackWriter pack_;
    std::vector<u8> packBytes_;
    RecordingSolidSources solids_;
    // Declared last so that it is destroyed first: members go in reverse order, and the repository
    // was given pointers to the pack bytes and the solid sources above.
    std::unique_ptr<InstalledPackAssetRepository> repository_;
};

TEST_F(BlockInfoPackTest, CatalogListsBlockInfoFilesWithTheirKinds)
{
    struct Case {
        const char* name;
        u32 classId;
        EBlockType type;
    };
    const Case cases[] = {{"Flat", 0x0304F000u, EBlockType::Flat},         {"Frontier", 0x03050000u, EBlockType::Frontier},
                          {"Classic", 0x03051000u, EBlockType::Classic},   {"Clip", 0x03053000u, EBlockType::Clip},
                          {"Pylon", 0x03055000u, EBlockType::Pylon}};
    for (const Case& c : cases) {
        BlockFileSpec spec;
        spec.classId = c.classId;
        spec.identifier = c.name;
        // Only the pylon class may carry this chunk. In another class it makes the read fail, as
        // the failure test below shows with a classic block.
        spec.pylonChunk = c.classId == 0x03055000u;
        AddBlock(std::string(c.name) + ".Gbx", spec);
    }
    // Not a block-info class, and a block-info class outside the folders.
    pack_.AddFile(std::string(PackName) + "\\ConstructionBlockInfo\\Other.Gbx", BuildBlockFile({}),
                  testpack::PackFileOptions{.classId = 0x0304E000u});
    pack_.AddFile(std::string(PackName) + "\\Media\\Stray.Gbx", BuildBlockFile({}),
                  testpack::PackFileOptions{.classId = 0x03051000u});
    Open();
    const BlockInfoCatalog* catalog = repository_->Catalog();
    ASSERT_NE(catalog, nullptr);
    ASSERT_EQ(catalog->Size(), 5u);
    // Entries are expected in the order the files were added, so the index also selects the
    // matching case. The casts after the loop rely on this too: 3 is the clip and 4 is the pylon.
    for (u32 i = 0; i < 5; ++i) {
        const BlockInfoCatalogEntry& entry = catalog->At(i);
        EXPECT_EQ(entry.identifier, cases[i].name);
        EXPECT_EQ(entry.collection, "Stadium");
        EXPECT_EQ(entry.blockType, cases[i].type);
        EXPECT_EQ(entry.selectedDescriptorPath, BlockPath(std::string(cases[i].name) + ".Gbx"));
        EXPECT_NE(repository_->CatalogEntryAt(i), nullptr) << cases[i].name;
    }
    EXPECT_NE(dynamic_cast<CGameCtnBlockInfoClip*>(repository_->CatalogEntryAt(3)), nullptr);
    auto* pylon = dynamic_cast<CGameCtnBlockInfoPylon*>(repository_->CatalogEntryAt(4));
    ASSERT_NE(pylon, nullptr);
    EXPECT_NE(pylon->FirstSourceMobil(), nullptr);
    EXPECT_NE(pylon->MiddleSourceMobil(), pylon->FirstSourceMobil());
    EXPECT_NE(pylon->LastSourceMobil(), nullptr);
}

TEST_F(BlockInfoPackTest, BlockInfoCarriesUnitsMobilsTriggersAndHelpers)
{
    BlockFileSpec spec;
    spec.identifier = "Checkpoint";
    // The family size is the largest unit offset plus one on each axis. Offsets (0,0,0) and
    // (2,0,1) give 3 by 1 by 2. The air family has no units here and still reports a width of 1,
    // not 0.
    spec.groundUnits = {UnitSpec{0, 0, 0, "Asphalt", 1, {}}, UnitSpec{2, 0, 1, "", 0, {}}};
    spec.groundVariants = 2;
    spec.mobilName = "TriggerCheckpoint";
    spec.spawnChunk = true;
    spec.helperChunk = true;
    AddBlock("Checkpoint.Gbx", spec);
    Open();
    const BlockInfoAssetHandle handle = HandleOf("Checkpoint");
    CGameCtnBlockInfo* info = repository_->BlockInfo(handle);
    ASSERT_NE(info, nullptr);
    const GmNat3 size = info->MobilFamilySize(true);
    EXPECT_EQ(size.x, 3u);
    EXPECT_EQ(size.y, 1u);
    EXPECT_EQ(size.z, 2u);
    EXPECT_EQ(info->MobilFamilySize(false).x, 1u);
    ASSERT_EQ(info->BlockUnitInfos(BlockMobilFamily::Ground).size(), 2u);
    // The 1 in the first unit's spec comes back as a mask with all eight low bits set.
    EXPECT_EQ(info->FirstBlockUnitInfo(true)->HelperMask(), 255u);
    EXPECT_EQ(repository_->FirstGroundSurface(handle), std::optional<std::string>("Asphalt"));

    EXPECT_EQ(info->MobilVariantCount(BlockMobilFamily::Ground), 2u);
    EXPECT_EQ(info->MobilVariantCount(BlockMobilFamily::Air), 0u);
    // Variant indices start at 0, so 1 is the second of the two ground variants. The air family
    // has none, which is why its variant 0 is null further down.
    CSceneMobil* mobil = repository_->Mobil(handle, true, 1);
    ASSERT_NE(mobil, nullptr);
    EXPECT_TRUE(mobil->StaticSolidAsset().IsSpecified());
    // Flag words 0x00080001, _, 1: one casted shadow, static collision, a light.
    ASSERT_TRUE(mobil->InitialItemProperties().has_value());
    const CHmsItem::Properties& properties = *mobil->InitialItemProperties();
    EXPECT_EQ(properties.shadowTexCastedCount, 1u);
    EXPECT_TRUE(properties.collisionStatic);
    EXPECT_TRUE(properties.lightEmitter);
    // The live item must already have the properties that were read from the file, not just keep
    // them beside it as initial values.
    EXPECT_EQ(mobil->HmsItem()->GetProperties(), properties);
    EXPECT_EQ(repository_->Mobil(handle, false, 0), nullptr);
    ASSERT_FALSE(solids_.variantPaths.empty());
    EXPECT_EQ(solids_.variantPaths[0], "Stadium\\Media\\Solid\\Road.Solid.Gbx");

    // The light variant still takes the spawns and helpers of a full read.
    ASSERT_TRUE(info->SpawnLocationForMobilFamily(true).has_value());
    // The spawn chunk holds two locations of 12 floats, ground first, and the floats count up from
    // 0. Ground basisX.y is float 3 and translation.z is float 11. Air translation.x is float 12 +
    // 9 = 21. Comparing bits allows no rounding.
    const GmIso4 spawn = *info->SpawnLocationForMobilFamily(true);
    EXPECT_EQ(std::bit_cast<u32>(spawn.rotation.basisX.y), std::bit_cast<u32>(3.0f));
    EXPECT_EQ(std::bit_cast<u32>(spawn.translation.z), std::bit_cast<u32>(11.0f));
    EXPECT_EQ(std::bit_cast<u32>(info->SpawnLocationForMobilFamily(false)->translation.x), std::bit_cast<u32>(21.0f));
    EXPECT_NE(info->FamilyHelperMobilSource(true), nullptr);
    EXPECT_EQ(info->FamilyHelperMobilSource(false), nullptr);
}

// The second argument is part of the cache key. Loading the same handle with 0 and with 1 gives
// two separate objects, and repeating either call returns the pointer from before, so callers can
// compare blocks by address within one variant.
TEST_F(BlockInfoPackTest, VariantsAreCachedApart)
{
    AddBlock("Classic.Gbx", BlockFileSpec{});
    Open();
    const BlockInfoAssetHandle handle = HandleOf("Block");
    InstalledBlockInfoArchive* archive = repository_->BlockInfoArchive();
    CGameCtnBlockInfo* light = archive->LoadBlockInfo(handle, 0);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(archive->LoadBlockInfo(handle, 0), light);
    CGameCtnBlockInfo* full = archive->LoadBlockInfo(handle, 1);
    ASSERT_NE(full, nullptr);
    EXPECT_NE(full, light);
    EXPECT_EQ(archive->LoadBlockInfo(handle, 1), full);
    EXPECT_STREQ(archive->LastFailureReason(), "none");
}

// Walks through the loading stages in order, with one input that fails at each: finding the
// handle, getting the bytes, parsing them, and building the assets. The good block comes last to
// show that a success resets the reason to none instead of leaving the previous failure standing.
TEST_F(BlockInfoPackTest, FailureReasonsNameWhatWentWrong)
{
    BlockFileSpec pylonInClassic;
    pylonInClassic.identifier = "Bad";
    pylonInClassic.pylonChunk = true;
    AddBlock("Bad.Gbx", pylonInClassic);
    BlockFileSpec badUnit;
    badUnit.identifier = "BadUnit";
    badUnit.terrainModifierKind4 = true;
    AddBlock("BadUnit.Gbx", badUnit);
    AddBlock("Good.Gbx", BlockFileSpec{});
    // Forty letters G start like the GBX magic but break it at the second byte. The file is in the
    // pack, so the bytes are found and only the parse can fail.
    pack_.AddFile(BlockPath("Garbage.Gbx"), std::vector<u8>(40, 0x47));
    Open();
    InstalledBlockInfoArchive* archive = repository_->BlockInfoArchive();
    ASSERT_NE(archive, nullptr);

    EXPECT_EQ(archive->LoadBlockInfo(BlockInfoAssetHandle{}, 0), nullptr);
    EXPECT_STREQ(archive->LastFailureReason(), "unknown-asset");
    EXPECT_EQ(archive->LoadBlockInfo(BlockInfoAssetHandle{999}, 0), nullptr);
    EXPECT_STREQ(archive->LastFailureReason(), "unknown-asset");

    // Registering a path does not check that the file exists. The handle is known to the archive,
    // and the missing file is noticed only when its bytes are needed.
    EXPECT_EQ(archive->LoadBlockInfo(archive->FindOrAddDescriptorPath(BlockPath("Missing.Gbx")), 0), nullptr);
    EXPECT_STREQ(archive->LastFailureReason(), "descriptor-bytes");

    EXPECT_EQ(archive->LoadBlockInfo(archive->FindOrAddDescriptorPath(BlockPath("Garbage.Gbx")), 0), nullptr);
    EXPECT_STREQ(archive->LastFailureReason(), "descriptor-parse");

    // The main chunk reads, but the full read meets a pylon chunk.
    const BlockInfoAssetHandle bad = archive->FindOrAddDescriptorPath(BlockPath("Bad.Gbx"));
    EXPECT_EQ(archive->LoadBlockInfo(bad, 0), nullptr);
    EXPECT_STREQ(archive->LastFailureReason(), "descriptor-parse");

    // This file parses without error. The unit's terrain modifier is rejected one stage later,
    // which gives the block a different reason from the two above.
    EXPECT_EQ(archive->LoadBlockInfo(archive->FindOrAddDescriptorPath(BlockPath("BadUnit.Gbx")), 0), nullptr);
    EXPECT_STREQ(archive->LastFailureReason(), "descriptor-assets");

    EXPECT_NE(archive->LoadBlockInfo(archive->FindOrAddDescriptorPath(BlockPath("Good.Gbx")), 0), nullptr);
    EXPECT_STREQ(archive->LastFailureReason(), "none");
}

TEST_F(BlockInfoPackTest, SamePathSharesOneHandle)
{
    AddBlock("Classic.Gbx", BlockFileSpec{});
    Open();
    InstalledBlockInfoArchive* archive = repository_->BlockInfoArchive();
    const BlockInfoAssetHandle first = archive->FindOrAddDescriptorPath(BlockPath("Classic.Gbx"));
    EXPECT_EQ(archive->FindOrAddDescriptorPath(BlockPath("Classic.Gbx")), first);
    // An empty path gets an invalid handle and is not registered as an entry.
    EXPECT_FALSE(archive->FindOrAddDescriptorPath("").IsValid());
    ASSERT_NE(repository_->Catalog(), nullptr);
    // The catalog uses the same handles as the path lookup, so a handle from either source names
    // the same asset.
    EXPECT_EQ(repository_->Catalog()->At(0).asset, first);
}

// The file has the right class and folder, but its body holds just one chunk and no identifier or
// collection. As it is the only block file, no catalog results, and lookups by handle must then
// return null or no value instead of failing harder.
TEST_F(BlockInfoPackTest, PackWithoutIdentitiesHasNoCatalog)
{
    gbxtest::GbxWriter gbx;
    gbx.SetClassId(0x03051000u);
    gbx.Body().U32(0x0301A006u).U32(0).End();
    pack_.AddFile(BlockPath("NoIdentity.Gbx"), gbx.Build(), testpack::PackFileOptions{.classId = 0x03051000u});
    Open();
    EXPECT_EQ(repository_->Catalog(), nullptr);
    EXPECT_EQ(repository_->BlockInfo(BlockInfoAssetHandle{1}), nullptr);
    EXPECT_FALSE(repository_->FirstGroundSurface(BlockInfoAssetHandle{1}).has_value());
}

TEST(BlockTypeForClassIdTest, MapsTheSubclasses)
{
    // The eight subclass ids run without a gap from 0x0304F000 to 0x03056000 in steps of 0x1000.
    // The two checks after the loop take the ids just below and just above that range, which must
    // map to nothing.
    const std::pair<u32, EBlockType> cases[] = {
        {0x0304F000u, EBlockType::Flat},    {0x03050000u, EBlockType::Frontier}, {0x03051000u, EBlockType::Classic},
        {0x03052000u, EBlockType::Road},    {0x03053000u, EBlockType::Clip},     {0x03054000u, EBlockType::Slope},
        {0x03055000u, EBlockType::Pylon},   {0x03056000u, EBlockType::RectAsym}};
    for (const auto& [classId, type] : cases) {
        EXPECT_EQ(BlockTypeForClassId(classId), type) << std::hex << classId;
    }
    EXPECT_FALSE(BlockTypeForClassId(0x0304E000u).has_value());
    EXPECT_FALSE(BlockTypeForClassId(0x03057000u).has_value());
}

// Builds the repository by hand because Open would add the collection file. The block is the same
// kind of classic block that is listed in the first catalog test, so the missing collection is the
// only reason for the null catalog.
TEST_F(BlockInfoPackTest, NoCatalogWithoutTheRepositorysOwnCollection)
{
    BlockFileSpec spec;
    spec.classId = 0x03051000u;
    spec.identifier = "Classic";
    AddBlock("Classic.Gbx", spec);
    packBytes_ = pack_.Build(testpack::MakePackKey(7));
    InstalledPackAssetRepository repository(packBytes_.data(), packBytes_.size(), keys_, PackName, &solids_);
    EXPECT_EQ(repository.Catalog(), nullptr);
}

}  // namespace block_info_archive_test
