/*
 * Collections with water and land heights are loaded and then turned into what the engine's
 * catalog uses: a water definition, heights on block info entries, and the answers of the
 * installed pack repository. Load keeps the opened pack next to the archive because the later
 * steps take both. A refused step must leave its output as it was, which the tests check by
 * looking at the output after the failure. The last test runs the same path from encrypted pack
 * bytes and a key catalog, through the repository's public calls.
 */
#include "engine/resources/catalog/BlockInfoCatalog.h"
#include "format/asset_repository/InstalledPackAssetRepository.h"
#include "format/assets/collection/CollectionArchive.h"
#include "format/assets/collection/CollectionWater.h"
#include "format/pack/InstalledPackKeyCatalog.h"
#include "support/assets/CollectionFiles.h"
#include "support/pack/KeyCatalogWriter.h"
#include "support/pack/OpenedPack.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <vector>

namespace collection_water_test {

using namespace DodoFormat;

using collectiontest::CollectionSpec;
using collectiontest::ZoneSpec;

// Leaving out the clip leaves out the pylon as well. The height of 2 and the water flag are what
// the tests below expect to find again.
ZoneSpec Flat(const std::string& name, bool withClip = true)
{
    ZoneSpec zone;
    zone.fileName = name + ".TMZone.Gbx";
    zone.blockFile = name + ".TMEDFlat.Gbx";
    if (withClip) {
        zone.clipFile = name + "Clip.TMEDClip.Gbx";
        zone.pylonFile = name + "Pylon.TMEDPylon.Gbx";
    }
    zone.landHeight = 2;
    zone.hasWater = true;
    return zone;
}

// An empty child name gives a frontier that is still loaded into the archive but refused as part
// of a water definition.
ZoneSpec Frontier(const std::string& child = "Dirt")
{
    ZoneSpec zone;
    zone.fileName = "GrassDirt.TMZone.Gbx";
    zone.frontier = true;
    zone.blockFile = "GrassDirt.TMEDFrontier.Gbx";
    zone.frontierParent = "Grass";
    zone.frontierChild = child;
    return zone;
}

// Three offsets, in the order surface, secondary, render cull, and then the default water flag.
void WaterChunk(gbxtest::ChunkWriter& body)
{
    body.U32(0x0303301Eu).Real(1.5f).Real(-2.0f).Real(4.0f).U32(1);
}

// Owns the pack that the archive was read from, so it is still open when the water and catalog
// functions read from it.
struct Loaded {
    std::unique_ptr<testpack::OpenedPack> opened;
    CollectionArchive archive;
};

Loaded Load(std::vector<ZoneSpec> zones, u32 defaultZone = 0)
{
    CollectionSpec spec;
    spec.zones = std::move(zones);
    spec.defaultZone = defaultZone;
    spec.chunks = WaterChunk;
    testpack::PackWriter writer;
    collectiontest::AddCollection(writer, spec);
    Loaded loaded;
    loaded.opened = testpack::OpenPack(writer, collectiontest::Environment);
    EXPECT_TRUE(loaded.opened);
    // The archive itself must load in each test that uses this helper, so a refusal seen later
    // comes from the water or catalog step and not from reading the collection.
    EXPECT_TRUE(LoadCollectionArchive(loaded.archive, &loaded.opened->pack, collectiontest::Environment));
    return loaded;
}

bool Water(const Loaded& loaded, CatalogCollectionWaterDefinition& water)
{
    return LoadCollectionWaterDefinition(loaded.archive, &loaded.opened->pack, collectiontest::Environment, water);
}

TEST(CollectionWaterTest, BuildsOneZonePerFlatOrFrontierZone)
{
    const Loaded loaded = Load({Flat("Grass"), Frontier()});
    CatalogCollectionWaterDefinition water;
    ASSERT_TRUE(Water(loaded, water));
    EXPECT_EQ(std::bit_cast<u32>(water.surfaceOffset), std::bit_cast<u32>(1.5f));
    EXPECT_EQ(std::bit_cast<u32>(water.secondaryOffset), std::bit_cast<u32>(-2.0f));
    EXPECT_EQ(std::bit_cast<u32>(water.renderCullOffset), std::bit_cast<u32>(4.0f));
    EXPECT_TRUE(water.defaultWater);
    EXPECT_TRUE(water.defaultZoneHasWater);
    ASSERT_EQ(water.zones.size(), 2u);

    const CatalogWaterZoneDefinition& flat = water.zones[0];
    EXPECT_EQ(flat.identifier, "Grass");
    EXPECT_EQ(flat.blockInfoIdentifier, "Grass");
    EXPECT_EQ(flat.kind, CatalogConstructionZoneKind::Flat);
    EXPECT_EQ(flat.clipIdentifier, std::optional<std::string>("GrassClip"));
    // The identifier is the bare name, while the selected clip is kept as the full path with
    // folder and extension.
    EXPECT_EQ(flat.selectedClipDescriptorPath,
              std::optional<std::string>(std::string(collectiontest::BlockFolder) + "GrassClip.TMEDClip.Gbx"));
    EXPECT_EQ(flat.pylonIdentifier, std::optional<std::string>("GrassPylon"));
    EXPECT_EQ(flat.height, 2u);
    EXPECT_TRUE(flat.hasWater);

    const CatalogWaterZoneDefinition& frontier = water.zones[1];
    EXPECT_EQ(frontier.kind, CatalogConstructionZoneKind::Frontier);
    EXPECT_EQ(frontier.frontierParentIdentifier, std::optional<std::string>("Grass"));
    EXPECT_EQ(frontier.frontierChildIdentifier, std::optional<std::string>("Dirt"));
    // A frontier may go without a clip; for a flat default zone that is a reason to refuse, as the
    // next test shows.
    EXPECT_FALSE(frontier.clipIdentifier);
}

TEST(CollectionWaterTest, RefusedDefinitionsLeaveTheOutputAlone)
{
    // A zone with its own name but the block file of Grass, so two zones lead to one block info.
    ZoneSpec twin = Flat("Dirt");
    twin.blockFile = "Grass.TMEDFlat.Gbx";
    struct Case {
        const char* what;
        std::vector<ZoneSpec> zones;
        u32 defaultZone;
    };
    // The first and last cases are the accepted pair from the test above with one change each: the
    // default index moved to the frontier, or the child name emptied.
    const Case cases[] = {
        {"default zone is a frontier", {Flat("Grass"), Frontier()}, 1},
        {"default zone without a clip", {Flat("Grass", false)}, 0},
        {"two zones with one block info", {Flat("Grass"), twin}, 0},
        {"frontier without a child", {Flat("Grass"), Frontier("")}, 0},
    };
    for (const Case& c : cases) {
        const Loaded loaded = Load(c.zones, c.defaultZone);
        CatalogCollectionWaterDefinition water;
        // A marker value that the water chunk does not contain, since its surface offset is 1.5.
        // If the definition were filled in before the checks were done, the 7.0 would be gone.
        water.surfaceOffset = 7.0f;
        EXPECT_FALSE(Water(loaded, water)) << c.what;
        EXPECT_EQ(std::bit_cast<u32>(water.surfaceOffset), std::bit_cast<u32>(7.0f)) << c.what;
        EXPECT_TRUE(water.zones.empty()) << c.what;
    }
}

// Entries are found again by position, so index 0 is the first identifier given. They start
// without a land height, which lets a test see whether one was assigned.
BlockInfoCatalog CatalogOf(const std::vector<std::string>& identifiers)
{
    BlockInfoCatalog catalog;
    for (const std::string& identifier : identifiers) {
        BlockInfoCatalogEntry entry;
        entry.identifier = identifier;
        entry.collection = collectiontest::Environment;
        entry.blockType = EBlockType::Flat;
        catalog.Add(entry);
    }
    return catalog;
}

TEST(CollectionLandHeightTest, HeightsGoToTheZonesBlockInfos)
{
    ZoneSpec unnamed = Flat("Meadow");
    // Without a block file the zone Meadow is expected to reach the entry "VudirizMeadow", so the
    // block info name is then made from the zone name with a prefix.
    unnamed.blockFile.clear();
    unnamed.landHeight = 5;
    ZoneSpec noHeight = Flat("Dirt");
    // A zone without a height is no error: its entry just stays unset while the other two receive
    // 2 and 5.
    noHeight.landHeight.reset();
    const Loaded loaded = Load({Flat("Grass"), unnamed, noHeight});
    BlockInfoCatalog catalog = CatalogOf({"Grass", "VudirizMeadow", "Dirt"});
    ASSERT_TRUE(ApplyCollectionZonesToCatalog(loaded.archive, &loaded.opened->pack, collectiontest::Environment,
                                              catalog));
    EXPECT_EQ(catalog.At(0).collectionLandZoneHeight, std::optional<u32>(2));
    EXPECT_EQ(catalog.At(1).collectionLandZoneHeight, std::optional<u32>(5));
    EXPECT_FALSE(catalog.At(2).collectionLandZoneHeight);
}

TEST(CollectionLandHeightTest, ARefusedListChangesNothing)
{
    ZoneSpec same = Flat("Dirt");
    same.blockFile = "Grass.TMEDFlat.Gbx";
    // Both zones lead to the block info Grass but ask for different heights, 2 and 3, so neither
    // may win.
    same.landHeight = 3;
    const Loaded conflicting = Load({Flat("Grass"), same});
    BlockInfoCatalog catalog = CatalogOf({"Grass"});
    EXPECT_FALSE(ApplyCollectionZonesToCatalog(conflicting.archive, &conflicting.opened->pack,
                                               collectiontest::Environment, catalog));
    EXPECT_FALSE(catalog.At(0).collectionLandZoneHeight);

    // One assignment without a catalog entry refuses the others too.
    ZoneSpec missing = Flat("Sand");
    const Loaded partial = Load({Flat("Grass"), missing});
    EXPECT_FALSE(
        ApplyCollectionZonesToCatalog(partial.archive, &partial.opened->pack, collectiontest::Environment, catalog));
    // Grass comes first in the list and has an entry, so assigning heights while still checking
    // would have left a 2 here. The whole list has to be checked before the catalog is touched.
    EXPECT_FALSE(catalog.At(0).collectionLandZoneHeight);
}

TEST(InstalledCollectionTest, RepositoryAnswersCollectionsAndSurfacePairs)
{
    CollectionSpec spec;
    spec.zones = {Flat("Grass"), Frontier()};
    spec.chunks = [](gbxtest::ChunkWriter& body) {
        WaterChunk(body);
        // Both readings of the pair chunk agree on an empty list; the pairs
        // searched for by byte sit in a later skipped block.
        body.U32(0x03033021u).U32(4 + 4 + (4 + 4 + 5) + (4 + 4 + 4));
        // The length given just above is 33, the size of what this line writes: id 4, count 4,
        // then 4 + 4 + 5 for "Grass" and 4 + 4 + 4 for "Dirt". A wrong length would end the
        // skipped block in the wrong place. The id 0x0303301D is lower than the 0x03033021 before
        // it, so it could not stand here as a chunk of its own.
        body.U32(0x0303301Du).U32(1).IdWord(0x40000000u).String("Grass").IdWord(0x40000000u).String("Dirt");
    };
    testpack::PackWriter writer;
    collectiontest::AddCollection(writer, spec);

    testpack::KeyCatalogWriter catalogWriter;
    // The key registered here must be the one the pack is built with below, or the repository
    // could not decrypt it.
    catalogWriter.AddPack(collectiontest::Environment, testpack::MakePackKey(9));
    const std::vector<u8> catalogBytes = catalogWriter.Build();
    InstalledPackKeyCatalog keys;
    ASSERT_TRUE(keys.LoadFromMemory(catalogBytes.data(), catalogBytes.size()));
    const std::vector<u8> packBytes = writer.Build(testpack::MakePackKey(9));
    // The repository is given a bare pointer to the pack bytes. They are declared before it and so
    // are destroyed after it.
    InstalledPackAssetRepository repository(packBytes.data(), packBytes.size(), keys, collectiontest::Environment);

    const BlockInfoCatalog* catalog = repository.Catalog();
    ASSERT_NE(catalog, nullptr);
    // The position of Grass in the catalog is not assumed, so the flag makes sure the height check
    // really ran.
    bool sawGrass = false;
    for (u32 i = 0; i < catalog->Size(); ++i) {
        if (catalog->At(i).identifier == "Grass") {
            sawGrass = true;
            EXPECT_EQ(catalog->At(i).collectionLandZoneHeight, std::optional<u32>(2));
        }
    }
    EXPECT_TRUE(sawGrass);

    const std::optional<CatalogCollectionDefinition> collection = repository.Collection(collectiontest::Environment);
    ASSERT_TRUE(collection);
    EXPECT_EQ(collection->name, collectiontest::Environment);
    EXPECT_EQ(collection->defaultBaseIdentifier, std::optional<std::string>("Grass"));
    EXPECT_EQ(collection->defaultPylonIdentifier, std::optional<std::string>("GrassPylon"));
    EXPECT_EQ(collection->defaultZoneKind, CatalogConstructionZoneKind::Flat);
    ASSERT_TRUE(collection->water);
    EXPECT_EQ(collection->water->zones.size(), 2u);
    ASSERT_EQ(collection->surfaceReplacements.size(), 1u);
    EXPECT_TRUE(repository.HasSurfaceReplacement(collectiontest::Environment, "Grass", "Dirt"));
    // A replacement has a direction: Grass to Dirt does not imply Dirt to Grass. The pair also
    // belongs to its collection, so the same names under "Other" find nothing.
    EXPECT_FALSE(repository.HasSurfaceReplacement(collectiontest::Environment, "Dirt", "Grass"));
    EXPECT_FALSE(repository.HasSurfaceReplacement(collectiontest::Environment, "Grass", ""));
    EXPECT_FALSE(repository.HasSurfaceReplacement("Other", "Grass", "Dirt"));
    EXPECT_FALSE(repository.Collection(""));
    // Asking a second time must give an equal definition.
    EXPECT_EQ(repository.Collection(collectiontest::Environment), collection);
}

}  // namespace collection_water_test
