/*
 * Checks the block catalog: how entries are added and looked up, how a map's collection is deduced
 * from its blocks, and how land zone heights are assigned in a batch. Lookups want a single match
 * and return null otherwise, so the tests give entries distinct asset handles to tell which one
 * was found. Height assignment is all or nothing: one bad assignment leaves the stored heights as
 * they were. Asset handle conversion and the default values of the catalog definitions are covered
 * too.
 */
#include "engine/resources/catalog/BlockInfoAssetRegistry.h"
#include "engine/resources/catalog/BlockInfoCatalog.h"
#include "engine/resources/catalog/CatalogCollectionDefinition.h"
#include "engine/resources/catalog/CatalogDecorationSizeDefinition.h"

#include <gtest/gtest.h>

#include <bit>
#include <stdexcept>
#include <string>
#include <vector>

namespace block_info_catalog_test {

using Result = BlockInfoCatalogLandZoneHeightResult;
using Assignment = BlockInfoCatalogLandZoneHeightAssignment;

// Minimal stand-ins for the map's identifier, block and input.
struct FakeIdentifier {
    std::string name;
    const std::string& Name() const { return name; }
    bool HasName() const { return !name.empty(); }
};

// Offers just the two accessors that the catalog's block lookup is exercised with here; an empty
// collection name means the block does not state one.
struct FakeBlock {
    FakeIdentifier identifier;
    FakeIdentifier collection;
    const FakeIdentifier& Identifier() const { return identifier; }
    const FakeIdentifier& Collection() const { return collection; }
};

struct FakeMapInput {
    std::vector<FakeBlock> blocks;
    const std::vector<FakeBlock>& Blocks() const { return blocks; }
};

// The handle defaults to 1 because a zero handle is invalid. Tests that must tell entries apart
// pass their own.
BlockInfoCatalogEntry Entry(std::string identifier, std::string collection, EBlockType type = EBlockType::Classic,
                            u32 handle = 1)
{
    BlockInfoCatalogEntry entry;
    entry.identifier = std::move(identifier);
    entry.collection = std::move(collection);
    entry.blockType = type;
    entry.asset = BlockInfoAssetHandle{handle};
    return entry;
}

// Entries keep the order given here, which the tests rely on when they read by index.
BlockInfoCatalog CatalogOf(std::vector<BlockInfoCatalogEntry> entries)
{
    BlockInfoCatalog catalog;
    for (auto& entry : entries) {
        EXPECT_TRUE(catalog.Add(std::move(entry)));
    }
    return catalog;
}

TEST(BlockInfoAssetRegistry, HandlesAndStorageIndicesRoundTrip)
{
    // A handle is the storage index plus one, so index 0 becomes handle 1 and value 0 is left to
    // mean no asset.
    for (const u32 index : {0u, 1u, 41u, 0xFFFFFFFDu}) {
        const BlockInfoAssetHandle handle = BlockInfoAssetRegistry::HandleForStorageIndex(index);
        EXPECT_TRUE(handle.IsValid());
        EXPECT_EQ(handle.value, index + 1);
        EXPECT_EQ(BlockInfoAssetRegistry::StorageIndex(handle), index);
    }
    EXPECT_FALSE(BlockInfoAssetHandle{}.IsValid());
    EXPECT_EQ(BlockInfoAssetRegistry::StorageIndex(BlockInfoAssetHandle{}), InvalidEngineIndex);
    EXPECT_FALSE(BlockInfoAssetRegistry::HandleForStorageIndex(InvalidEngineIndex).IsValid());
    EXPECT_NE(BlockInfoAssetHandle{1}, BlockInfoAssetHandle{2});
}

TEST(BlockInfoCatalog, AddSizeAtAndClear)
{
    BlockInfoCatalog catalog = CatalogOf({Entry("Road", "Alpine"), Entry("Flat", "Alpine")});
    EXPECT_EQ(catalog.Size(), 2u);
    EXPECT_EQ(catalog.At(1).identifier, "Flat");
    EXPECT_EQ(catalog.At(0).blockType, EBlockType::Classic);
    EXPECT_THROW(catalog.At(2), std::out_of_range);
    catalog.Clear();
    EXPECT_EQ(catalog.Size(), 0u);
    EXPECT_EQ(BlockInfoCatalogEntry{}.blockType, EBlockType::Classic);
}

TEST(BlockInfoCatalog, FindForBlockResolvesOrReportsAmbiguity)
{
    // Road exists in two collections, Pillar in one, and Twin twice in the same one. The handles 1
    // to 5 identify the entries in the cases below.
    const BlockInfoCatalog catalog = CatalogOf({
        Entry("Road", "Alpine", EBlockType::Road, 1),
        Entry("Road", "Speed", EBlockType::Road, 2),
        Entry("Pillar", "Alpine", EBlockType::Classic, 3),
        Entry("Twin", "Alpine", EBlockType::Classic, 4),
        Entry("Twin", "Alpine", EBlockType::Classic, 5),
    });
    struct Case {
        std::string identifier;
        std::string collection;
        u32 expectedHandle;  // 0: no entry
        bool expectedAmbiguous;
    };
    // Without a collection, Road matches handles 1 and 2, so the result is null and flagged
    // ambiguous. Pillar matches only handle 3 and resolves. Two matches for Twin within Alpine
    // also give null, but the flag stays false because a collection was named.
    const Case cases[] = {
        {"Road", "Speed", 2, false},
        {"Road", "", 0, true},
        {"Pillar", "", 3, false},
        {"Pillar", "Speed", 0, false},
        {"Twin", "Alpine", 0, false},  // several with a collection: not ambiguous
        {"Twin", "", 0, true},
        {"Missing", "", 0, false},
        {"", "Alpine", 0, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected answer, so a lookup that never writes the flag
        // fails the test.
        bool ambiguous = !c.expectedAmbiguous;
        const BlockInfoCatalogEntry* found =
            catalog.FindForBlock(FakeBlock{{c.identifier}, {c.collection}}, &ambiguous);
        EXPECT_EQ(found != nullptr ? found->asset.value : 0u, c.expectedHandle) << c.identifier << "/" << c.collection;
        EXPECT_EQ(ambiguous, c.expectedAmbiguous) << c.identifier << "/" << c.collection;
    }
    // The ambiguity output is optional: callers that only need the entry can leave it out.
    EXPECT_EQ(catalog.FindForBlock(FakeBlock{{"Road"}, {}}), nullptr);
}

TEST(BlockInfoCatalog, FindForIdentifierAndCollectionWantsExactlyOne)
{
    const BlockInfoCatalog catalog = CatalogOf({
        Entry("Road", "Alpine", EBlockType::Road, 1),
        Entry("Twin", "Alpine", EBlockType::Classic, 2),
        Entry("Twin", "Alpine", EBlockType::Classic, 3),
    });
    ASSERT_NE(catalog.FindForIdentifierAndCollection("Road", "Alpine"), nullptr);
    EXPECT_EQ(catalog.FindForIdentifierAndCollection("Road", "Alpine")->asset.value, 1u);
    EXPECT_EQ(catalog.FindForIdentifierAndCollection("Road", "Speed"), nullptr);
    // Two equal entries give null, the same as no entry at all; this lookup has no way to report
    // the difference.
    EXPECT_EQ(catalog.FindForIdentifierAndCollection("Twin", "Alpine"), nullptr);
}

TEST(BlockInfoCatalog, CollectionNameForMapInputTakesTheFirstResolvedBlock)
{
    const BlockInfoCatalog catalog = CatalogOf({
        Entry("Loose", "", EBlockType::Classic, 1),
        Entry("Road", "Alpine", EBlockType::Road, 2),
        Entry("Road", "Speed", EBlockType::Road, 3),
        Entry("Pillar", "Speed", EBlockType::Classic, 4),
    });
    // Blocks are tried in order until one resolves to an entry with a collection. Unknown has no
    // entry, Loose has no collection, and Road fits both Alpine and Speed, so Pillar decides with
    // Speed. The last block would give Alpine, but it comes too late.
    const FakeMapInput map{{
        FakeBlock{{"Unknown"}, {}},
        FakeBlock{{"Loose"}, {}},   // resolves, but without a collection
        FakeBlock{{"Road"}, {}},    // ambiguous
        FakeBlock{{"Pillar"}, {}},  // first useful block
        FakeBlock{{"Road"}, {"Alpine"}},
    }};
    EXPECT_EQ(catalog.CollectionNameForMapInput(map), std::optional<std::string>("Speed"));
    EXPECT_EQ(catalog.CollectionNameForMapInput(FakeMapInput{}), std::nullopt);
}

// Gives each test a small catalog whose entries start without a height. Twin is there twice to
// provoke ambiguity, and Grass exists in two collections to show that the collection limits the
// match.
class LandZoneHeights : public ::testing::Test {
protected:
    // Replaces the whole catalog, so calling it again in the middle of a test also clears the
    // heights stored earlier.
    void SetUp() override
    {
        catalog_ = CatalogOf({
            Entry("Grass", "Alpine", EBlockType::Flat, 1),
            Entry("Dirt", "Alpine", EBlockType::Flat, 2),
            Entry("Cliff", "Alpine", EBlockType::Frontier, 3),
            Entry("Grass", "Speed", EBlockType::Flat, 4),
            Entry("Twin", "Alpine", EBlockType::Flat, 5),
            Entry("Twin", "Alpine", EBlockType::Flat, 6),
        });
    }

    // Heights come back in catalog order, with nullopt for an entry that has none; positions match
    // the list in SetUp.
    std::vector<std::optional<u32>> Heights() const
    {
        std::vector<std::optional<u32>> heights;
        for (const auto& entry : catalog_.Entries()) {
            heights.push_back(entry.collectionLandZoneHeight);
        }
        return heights;
    }

    BlockInfoCatalog catalog_;
};

// Defaults to a Flat zone in Alpine with no alternate identifier, so each case spells out only
// what differs.
Assignment Assign(std::string identifier, u32 height, EBlockType type = EBlockType::Flat,
                  std::string alternate = {}, std::string collection = "Alpine")
{
    return Assignment{std::move(identifier), std::move(alternate), std::move(collection), type, height};
}

TEST_F(LandZoneHeights, WritesEveryHeightWhenAllPass)
{
    // Grass gets 9 at position 0 and Cliff gets 10 at position 2. NoSuchZone matches nothing
    // itself, so its alternate Dirt receives 11 at position 1. Grass in Speed stays empty because
    // the assignments name Alpine.
    const std::vector<Assignment> assignments = {
        Assign("Grass", 9),
        Assign("Cliff", 10, EBlockType::Frontier),
        Assign("NoSuchZone", 11, EBlockType::Flat, "Dirt"),  // through the alternate identifier
    };
    EXPECT_EQ(catalog_.ApplyCollectionLandZoneHeights(assignments), Result::Success);
    EXPECT_EQ(Heights(), (std::vector<std::optional<u32>>{9, 11, 10, std::nullopt, std::nullopt, std::nullopt}));
    // Re-applying the same heights agrees with what is stored.
    EXPECT_EQ(catalog_.ApplyCollectionLandZoneHeights(assignments), Result::Success);
}

TEST_F(LandZoneHeights, AnyFailureLeavesEveryEntryUnchanged)
{
    struct Case {
        const char* what;
        Assignment failing;
        Result expected;
    };
    // Each case follows valid assignments of Grass 9 and Dirt 4. The alternate is not a mere
    // fallback: Grass with alternate Dirt matches two entries and is ambiguous. Repeating Grass
    // with height 9 is a Duplicate, but with height 2 it is a Conflict. Grass as Frontier also
    // expects Conflict rather than TypeMismatch, so disagreement with an earlier assignment takes
    // priority over the entry's own type.
    const Case cases[] = {
        {"missing", Assign("Sand", 1), Result::Missing},
        {"wrong collection", Assign("Cliff", 1, EBlockType::Frontier, {}, "Speed"), Result::Missing},
        {"ambiguous", Assign("Twin", 1), Result::Ambiguous},
        {"identifier and alternate match two", Assign("Grass", 1, EBlockType::Flat, "Dirt"), Result::Ambiguous},
        {"type", Assign("Cliff", 1, EBlockType::Flat), Result::TypeMismatch},
        {"same entry, other height", Assign("Grass", 2), Result::Conflict},
        {"same entry, other type", Assign("Grass", 9, EBlockType::Frontier), Result::Conflict},
        {"same entry twice", Assign("Grass", 9), Result::Duplicate},
    };
    for (const Case& c : cases) {
        // The framework runs SetUp once per test, not per loop pass, so each case resets the
        // catalog itself.
        SetUp();
        // The failing assignment comes last, so writing heights while still checking would leave 9
        // and 4 behind.
        const std::vector<Assignment> assignments = {Assign("Grass", 9), Assign("Dirt", 4), c.failing};
        EXPECT_EQ(catalog_.ApplyCollectionLandZoneHeights(assignments), c.expected) << c.what;
        // Six empty optionals, one for each catalog entry.
        EXPECT_EQ(Heights(), std::vector<std::optional<u32>>(6)) << c.what;
    }
}

TEST_F(LandZoneHeights, AStoredDifferentHeightConflicts)
{
    // Stores a height in an earlier call, so the conflict below is with the catalog and not within
    // one batch.
    ASSERT_EQ(catalog_.ApplyCollectionLandZoneHeights(std::vector<Assignment>{Assign("Dirt", 4)}), Result::Success);
    const std::vector<Assignment> assignments = {Assign("Grass", 9), Assign("Dirt", 5)};
    EXPECT_EQ(catalog_.ApplyCollectionLandZoneHeights(assignments), Result::Conflict);
    // Grass was acceptable on its own but must stay empty, because Dirt failed after it; Dirt
    // keeps its old 4.
    EXPECT_EQ(Heights()[0], std::nullopt);
    EXPECT_EQ(Heights()[1], std::optional<u32>(4));
}

TEST(CatalogDefinitions, Defaults)
{
    const CatalogCollectionDefinition collection;
    // Bits are compared so that the defaults must match exactly, without the tolerance of a float
    // comparison.
    EXPECT_EQ(std::bit_cast<u32>(collection.squareSize), std::bit_cast<u32>(32.0f));
    EXPECT_EQ(std::bit_cast<u32>(collection.squareHeight), std::bit_cast<u32>(8.0f));
    EXPECT_EQ(collection.defaultZoneKind, CatalogConstructionZoneKind::None);
    EXPECT_FALSE(collection.water.has_value());

    // Water is absent from a default collection, so its own defaults are checked on a separate
    // object.
    const CatalogCollectionWaterDefinition water;
    EXPECT_EQ(std::bit_cast<u32>(water.surfaceOffset), std::bit_cast<u32>(-1000.0f));
    EXPECT_EQ(std::bit_cast<u32>(water.secondaryOffset), std::bit_cast<u32>(-1000.0f));
    EXPECT_EQ(std::bit_cast<u32>(water.renderCullOffset), std::bit_cast<u32>(-1000.0f));
    EXPECT_TRUE(water.defaultWater);
    EXPECT_FALSE(water.geometryWaterPlanes);
    EXPECT_FALSE(water.defaultZoneHasWater);

    const CatalogDecorationSizeDefinition size;
    EXPECT_EQ(size.mapSize.x + size.mapSize.y + size.mapSize.z, 0u);
    EXPECT_EQ(size.defaultZoneHeight, 0u);
    EXPECT_FALSE(size.decorationSizeEmbedded);
    // Frontier counts as terrain, Classic does not.
    EXPECT_TRUE(IsTerrainBlockType(EBlockType::Frontier));
    EXPECT_FALSE(IsTerrainBlockType(EBlockType::Classic));
}

}  // namespace block_info_catalog_test
