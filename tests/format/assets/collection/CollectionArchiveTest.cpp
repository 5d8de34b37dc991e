/*
 * Collection files are built in memory, packed, and loaded into a CollectionArchive to check which
 * ones are accepted and what the archive then holds. TwoZones supplies the usual collection, a
 * flat zone followed by a frontier zone, and takes a callback that appends further chunks to the
 * body. Load packs such a spec and runs the loader, while tests of damaged or hand-written files
 * fill a pack writer themselves. The last test goes one level lower, to how a collection name is
 * turned into a file path in the pack.
 */
#include "format/assets/collection/CollectionArchive.h"
#include "format/assets/collection/CollectionFile.h"
#include "support/assets/CollectionFiles.h"
#include "support/gbx/GbxWriter.h"
#include "support/pack/OpenedPack.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace collection_archive_test {

using namespace DodoFormat;

using collectiontest::CollectionSpec;
using collectiontest::ZoneSpec;

// The flat zone, with block, clip and pylon files. As the default zone it supplies the base and
// pylon identifiers that the tests expect.
ZoneSpec Grass()
{
    ZoneSpec zone;
    zone.fileName = "Grass.TMZone.Gbx";
    zone.blockFile = "Grass.TMEDFlat.Gbx";
    zone.clipFile = "GrassClip.TMEDClip.Gbx";
    zone.pylonFile = "GrassPylon.TMEDPylon.Gbx";
    zone.landHeight = 2;
    return zone;
}

// A frontier has no clip or pylon file here and names its two neighbours instead. "Dirt" is just a
// name: TwoZones has no such zone, and the collection still loads.
ZoneSpec Frontier()
{
    ZoneSpec zone;
    zone.fileName = "GrassDirt.TMZone.Gbx";
    zone.frontier = true;
    zone.blockFile = "GrassDirt.TMEDFrontier.Gbx";
    zone.frontierParent = "Grass";
    zone.frontierChild = "Dirt";
    return zone;
}

// The order of the zones matters, since tests address them by index: 0 is Grass and 1 is the
// frontier. An empty callback adds no chunks.
CollectionSpec TwoZones(std::function<void(gbxtest::ChunkWriter&)> chunks = {})
{
    CollectionSpec spec;
    spec.zones = {Grass(), Frontier()};
    spec.squareSize = 32.0f;
    spec.squareHeight = 8.0f;
    spec.chunks = std::move(chunks);
    return spec;
}

std::unique_ptr<testpack::OpenedPack> PackWith(const CollectionSpec& spec)
{
    testpack::PackWriter writer;
    collectiontest::AddCollection(writer, spec);
    return testpack::OpenPack(writer, collectiontest::Environment);
}

// The pack is closed again on return, so callers look at the archive's own fields afterwards. A
// pack that fails to open also returns false; the EXPECT keeps that from passing as a refused
// collection in tests that expect false.
bool Load(const CollectionSpec& spec, CollectionArchive& archive)
{
    auto opened = PackWith(spec);
    EXPECT_TRUE(opened);
    return opened && LoadCollectionArchive(archive, &opened->pack, collectiontest::Environment);
}

TEST(CollectionArchiveTest, LoadsZonesAndTheDefaultBaseAndPylon)
{
    CollectionArchive archive;
    ASSERT_TRUE(Load(TwoZones(), archive));
    ASSERT_EQ(archive.zones.size(), 2u);
    EXPECT_TRUE(archive.zones[0].loaded);
    EXPECT_TRUE(archive.zones[1].loaded);
    EXPECT_EQ(archive.zones[0].content.name, "Grass");
    EXPECT_EQ(archive.zones[1].content.frontierChild, "Dirt");
    // The kinds seen in these tests are 0 for an empty archive, 1 for a flat default zone and 2
    // for a frontier.
    EXPECT_EQ(archive.DefaultZoneKind(), 1u);
    EXPECT_EQ(archive.DefaultBaseIdentifier(), std::optional<std::string>("Grass"));
    EXPECT_EQ(archive.DefaultPylonIdentifier(), std::optional<std::string>("GrassPylon"));
    // Floats are compared by their bits, so the value must survive unchanged from file to archive;
    // even 0.0 and -0.0 would count as different.
    EXPECT_EQ(std::bit_cast<u32>(archive.SquareSize()), std::bit_cast<u32>(32.0f));
    EXPECT_EQ(std::bit_cast<u32>(archive.SquareHeight()), std::bit_cast<u32>(8.0f));
    // Slot 3 of the default zone is its pylon, returned as a full path with folder and extension,
    // unlike the bare identifier above.
    EXPECT_EQ(archive.DefaultZoneSlotPath(3),
              std::optional<std::string>(std::string(collectiontest::BlockFolder) + "GrassPylon.TMEDPylon.Gbx"));

    // No water chunks: the reset values stand.
    EXPECT_FALSE(archive.HasWaterSettings());
    EXPECT_EQ(std::bit_cast<u32>(archive.surfaceOffset), std::bit_cast<u32>(-1000.0f));
    EXPECT_EQ(std::bit_cast<u32>(archive.secondaryOffset), std::bit_cast<u32>(-1000.0f));
    EXPECT_EQ(std::bit_cast<u32>(archive.renderCullOffset), std::bit_cast<u32>(-1000.0f));
    EXPECT_TRUE(archive.defaultWater);
    EXPECT_FALSE(archive.geometryWaterPlanes);
}

TEST(CollectionArchiveTest, NoPackOrNoNameGivesAnEmptyArchive)
{
    CollectionArchive archive;
    // A stale value is planted first, so the zero below proves that loading without a pack resets
    // the archive. Such a load counts as a success, not a failure.
    archive.defaultZoneKind = 1;
    ASSERT_TRUE(LoadCollectionArchive(archive, nullptr, "Vudiriz"));
    EXPECT_EQ(archive.DefaultZoneKind(), 0u);
    EXPECT_FALSE(archive.DefaultBaseIdentifier());
    EXPECT_FALSE(archive.DefaultPylonIdentifier());
    auto opened = PackWith(TwoZones());
    ASSERT_TRUE(opened);
    EXPECT_TRUE(LoadCollectionArchive(archive, &opened->pack, ""));
    EXPECT_TRUE(archive.zones.empty());
}

TEST(CollectionArchiveTest, ChunksMustAscendStrictly)
{
    using Body = std::function<void(gbxtest::ChunkWriter&)>;
    struct Case {
        const char* what;
        Body chunks;
        bool loads;
    };
    // Each body starts with a chunk id followed by its payload, and ids must rise from chunk to
    // chunk: 0x0303300C then 0x0303300E loads, while the reverse order or the same id twice does
    // not. The value 0x7F800000 is the bit pattern of positive infinity as a 32-bit float.
    const Case cases[] = {
        {"ascending", [](gbxtest::ChunkWriter& b) { b.U32(0x0303300Cu).U32(0).U32(0).U32(0x0303300Eu).U32(0); }, true},
        {"descending", [](gbxtest::ChunkWriter& b) { b.U32(0x0303300Eu).U32(0).U32(0x0303300Cu).U32(0).U32(0); }, false},
        {"repeated", [](gbxtest::ChunkWriter& b) { b.U32(0x0303300Eu).U32(0).U32(0x0303300Eu).U32(0); }, false},
        {"head chunk id again", [](gbxtest::ChunkWriter& b) { b.U32(0x03033009u); }, false},
        {"unlisted id in range", [](gbxtest::ChunkWriter& b) { b.U32(0x03033010u).U32(0); }, false},
        {"beyond the last id", [](gbxtest::ChunkWriter& b) { b.U32(0x03033025u).U32(0); }, false},
        {"legacy ids",
         [](gbxtest::ChunkWriter& b) {
             // Taken as plain numbers these two ids descend, 0xA803300D before 0x5601D808, yet the
             // file must load. The order check therefore cannot work on the raw legacy values.
             b.U32(0xA803300Du).U32(0).U32(0).U32(0).U32(0);
             b.U32(0x5601D808u).U32(1).Id("Src").Id("Dst").U32(0).U32(0).U32(0);
         },
         true},
        {"non-finite water offset",
         [](gbxtest::ChunkWriter& b) { b.U32(0x0303301Eu).U32(0x7F800000u).Real(0.0f).Real(0.0f).U32(1); }, false},
        {"water flag 2", [](gbxtest::ChunkWriter& b) { b.U32(0x03033022u).U32(2); }, false},
        {"nat array too long", [](gbxtest::ChunkWriter& b) { b.U32(0x0303301Fu).U32(1000).U32(0); }, false},
    };
    for (const Case& c : cases) {
        // A new archive for each case keeps the result independent of what an earlier case loaded.
        CollectionArchive archive;
        EXPECT_EQ(Load(TwoZones(c.chunks), archive), c.loads) << c.what;
    }
}

TEST(CollectionArchiveTest, WaterChunksAreKept)
{
    CollectionArchive archive;
    // The flags are written as the opposite of their reset values, 0 where the archive starts with
    // true and 1 where it starts with false, so a chunk that was skipped would show. The offsets
    // are exact in binary, which suits the bitwise comparison.
    ASSERT_TRUE(Load(TwoZones([](gbxtest::ChunkWriter& b) {
                         b.U32(0x0303301Eu).Real(1.5f).Real(-2.25f).Real(0.125f).U32(0);
                         b.U32(0x03033022u).U32(1);
                     }),
                     archive));
    EXPECT_TRUE(archive.HasWaterSettings());
    EXPECT_EQ(std::bit_cast<u32>(archive.surfaceOffset), std::bit_cast<u32>(1.5f));
    EXPECT_EQ(std::bit_cast<u32>(archive.secondaryOffset), std::bit_cast<u32>(-2.25f));
    EXPECT_EQ(std::bit_cast<u32>(archive.renderCullOffset), std::bit_cast<u32>(0.125f));
    EXPECT_FALSE(archive.defaultWater);
    EXPECT_TRUE(archive.geometryWaterPlanes);
}

TEST(CollectionArchiveTest, RejectsDamagedFiles)
{
    testpack::PackWriter writer;
    collectiontest::AddCollection(writer, TwoZones());
    std::vector<u8> file = collectiontest::CollectionFile(TwoZones());
    // One extra byte after a complete file is enough for a refusal: the loader must end exactly
    // where the data does.
    file.push_back(0);
    testpack::PackWriter trailing;
    trailing.AddFile(collectiontest::CollectionPath, file);
    auto opened = testpack::OpenPack(trailing, collectiontest::Environment);
    ASSERT_TRUE(opened);
    CollectionArchive archive;
    EXPECT_FALSE(LoadCollectionArchive(archive, &opened->pack, collectiontest::Environment));

    const std::vector<u8> good = collectiontest::CollectionFile(CollectionSpec{});
    // Cut lengths run 0, 3, 6, 9 and so on, so the cuts fall at varying positions within four-byte
    // fields. The loop stops while at least the last four bytes are still missing, so the full
    // file is never tried. The pack around the cut file is intact and has to open; the refusal
    // must come from the collection loader.
    for (std::size_t size = 0; size + 4 <= good.size(); size += 3) {
        testpack::PackWriter cut;
        cut.AddFile(collectiontest::CollectionPath, std::vector<u8>(good.begin(), good.begin() + static_cast<long>(size)));
        auto pack = testpack::OpenPack(cut, collectiontest::Environment);
        ASSERT_TRUE(pack);
        EXPECT_FALSE(LoadCollectionArchive(archive, &pack->pack, collectiontest::Environment)) << size;
    }
}

TEST(CollectionArchiveTest, ZoneCountIsBounded)
{
    struct Case {
        u32 count;
        u32 nodeCount;
    };
    // 65537 is one more than 2^16, and 70000 declared nodes leave room for it, so the node count
    // is no reason to refuse it. The second case is small but claims 3 zones in a file that
    // declares 2 nodes.
    for (const Case c : {Case{65537u, 70000u}, Case{3u, 2u}}) {
        const u32 count = c.count;
        gbxtest::GbxWriter gbx;
        gbx.SetClassId(0x03033000u).SetNodeCount(c.nodeCount);
        gbx.Body().U32(0x03033009u).IdNone().U32(0).U32(count);
        // The zone entries are written out in full, as empty references, so the list does not run
        // short of its stated count.
        for (u32 i = 0; i < count; ++i) {
            gbx.Body().NoNode();
        }
        gbx.Body().NoNode().U32(0).Real(32.0f).Real(8.0f).Id("A").Id("B").Id("C").End();
        testpack::PackWriter writer;
        writer.AddFile(collectiontest::CollectionPath, gbx.Build());
        auto opened = testpack::OpenPack(writer, collectiontest::Environment);
        ASSERT_TRUE(opened);
        CollectionArchive archive;
        EXPECT_FALSE(LoadCollectionArchive(archive, &opened->pack, collectiontest::Environment)) << count;
    }
}

TEST(CollectionArchiveTest, DefaultZoneVariants)
{
    CollectionSpec frontierDefault = TwoZones();
    // Index 1 selects the frontier, which gives neither a base nor a pylon identifier, although
    // Grass is still in the list.
    frontierDefault.defaultZone = 1;
    CollectionArchive archive;
    ASSERT_TRUE(Load(frontierDefault, archive));
    EXPECT_EQ(archive.DefaultZoneKind(), 2u);
    EXPECT_FALSE(archive.DefaultBaseIdentifier());
    EXPECT_FALSE(archive.DefaultPylonIdentifier());

    CollectionSpec noPylon = TwoZones();
    noPylon.zones[0].pylonFile.clear();
    // The same archive is loaded again: Grass returns as the base, so nothing of the frontier
    // default is left behind. A missing pylon file does not fail the load and just leaves the
    // identifier unset.
    ASSERT_TRUE(Load(noPylon, archive));
    EXPECT_EQ(archive.DefaultBaseIdentifier(), std::optional<std::string>("Grass"));
    EXPECT_FALSE(archive.DefaultPylonIdentifier());

    // The first entry of a name is the one read: the foreign pylon shadows the real one.
    testpack::PackWriter ordered;
    // This has to come before AddCollection, which adds the real pylon under the same path. In the
    // other order the real one would be found first and the collection would load.
    ordered.AddFile(std::string(collectiontest::BlockFolder) + "GrassPylon.TMEDPylon.Gbx",
                    collectiontest::IdentityFile(0x03055000u, "GrassPylon", "Other"));
    collectiontest::AddCollection(ordered, TwoZones());
    auto opened = testpack::OpenPack(ordered, collectiontest::Environment);
    ASSERT_TRUE(opened);
    EXPECT_FALSE(LoadCollectionArchive(archive, &opened->pack, collectiontest::Environment));
}

TEST(CollectionFileTest, NameLengthAndFallback)
{
    const std::vector<u8> file = collectiontest::CollectionFile(CollectionSpec{});
    // The folder prefix has 12 characters and ".TMCollection.Gbx" has 17, so a name of 226 gives a
    // path of 255 characters and 227 gives 256.
    const std::string fits(226, 'c');
    const std::string tooLong(227, 'c');
    testpack::PackWriter writer;
    writer.AddFile("Collections\\" + fits + ".TMCollection.Gbx", file);
    // An entry that exists but is empty is passed over like a missing one, and the second
    // extension is tried. The name checked below shows which of the two was opened.
    writer.AddFile("Collections\\Empty.TMCollection.Gbx", {});
    writer.AddFile("Collections\\Empty.TMElementColl.Gbx", file);
    auto opened = testpack::OpenPack(writer, collectiontest::Environment);
    ASSERT_TRUE(opened);

    CollectionFile collection;
    EXPECT_TRUE(OpenCollectionFile(collection, &opened->pack, fits));
    EXPECT_FALSE(OpenCollectionFile(collection, &opened->pack, tooLong));
    ASSERT_TRUE(OpenCollectionFile(collection, &opened->pack, "Empty"));
    EXPECT_EQ(collection.name, "Collections\\Empty.TMElementColl.Gbx");
    EXPECT_FALSE(OpenCollectionFile(collection, &opened->pack, "Missing"));
    // Names are data: format directives stay literal.
    EXPECT_FALSE(OpenCollectionFile(collection, &opened->pack, "%s%n"));
    // The name is set even when opening fails, and then holds the last path tried, the one with
    // the fallback extension.
    EXPECT_EQ(collection.name, "Collections\\%s%n.TMElementColl.Gbx");
}

}  // namespace collection_archive_test
