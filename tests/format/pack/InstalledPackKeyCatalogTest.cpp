/*
 * Loads pack key catalogs from memory and checks which byte sequences are accepted and what can be
 * looked up afterwards. Most inputs come from KeyCatalogWriter, which builds a complete file that
 * a test may then cut, extend or alter by one bit. Such damage is refused as a file, so faults
 * inside records need another path: Record encodes a single entry and SealCatalogBody wraps the
 * hand-made body, which lets the load reach the records. A failed load must also leave the catalog
 * empty, because one object may be loaded repeatedly.
 */
#include "format/pack/InstalledPackKeyCatalog.h"
#include "format/pack/PackLayout.h"
#include "support/pack/KeyCatalogWriter.h"
#include "support/pack/PackTestBytes.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <string>

namespace installed_pack_key_catalog_test {

using namespace DodoFormat;

using packtest::PutName;
using packtest::PutU32;
using testpack::KeyCatalogWriter;
using testpack::MakePackKey;

// Builds the catalog shared by several tests. The mixed-case name "Speed" lets the lookup test
// show that case is ignored, and the two key seeds, 1 and 40, show that a lookup returns the key
// of the right pack.
std::vector<u8> TwoPackCatalog()
{
    KeyCatalogWriter writer;
    writer.AddPack("vudiriz", MakePackKey(1));
    writer.AddPack("Speed", MakePackKey(40));
    return writer.Build();
}

TEST(InstalledPackKeyCatalog, RoundTripsNamesAndKeys)
{
    const std::vector<u8> bytes = TwoPackCatalog();
    InstalledPackKeyCatalog catalog;
    ASSERT_TRUE(catalog.LoadFromMemory(bytes.data(), bytes.size()));
    ASSERT_EQ(catalog.Entries().size(), 2u);
    EXPECT_EQ(catalog.Entries()[0].name, "vudiriz");
    EXPECT_EQ(catalog.Entries()[0].key, MakePackKey(1));
    EXPECT_EQ(catalog.Entries()[1].key, MakePackKey(40));

    // Lookup ignores letter case but compares whole names: "SPEED" finds "Speed", while the
    // shortened "Spee" finds nothing.
    const InstalledPackKeyCatalog::Entry* speed = catalog.FindPack("SPEED");
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->key, MakePackKey(40));
    // Comparing addresses shows that FindPack points into Entries() and does not return a copy, so
    // the pointer is tied to the catalog's current contents.
    EXPECT_EQ(catalog.FindPack("Vudiriz"), &catalog.Entries()[0]);
    EXPECT_EQ(catalog.FindPack("Alpine"), nullptr);
    EXPECT_EQ(catalog.FindPack("Spee"), nullptr);
}

TEST(InstalledPackKeyCatalog, EmptyCatalogIsValid)
{
    // Zero packs is a successful load with no entries, so callers cannot treat an empty list as a
    // failure.
    const std::vector<u8> bytes = KeyCatalogWriter{}.Build();
    InstalledPackKeyCatalog catalog;
    EXPECT_TRUE(catalog.LoadFromMemory(bytes.data(), bytes.size()));
    EXPECT_TRUE(catalog.Entries().empty());
}

TEST(InstalledPackKeyCatalog, ACatalogOfMorePacksThanAnInstallHasIsRefused)
{
    // Tests both sides of the limit: a catalog with exactly the maximum count loads, and one pack
    // more is refused.
    for (const u32 count : {PackLayout::MaxCatalogPackCount, PackLayout::MaxCatalogPackCount + 1}) {
        KeyCatalogWriter writer;
        for (u32 i = 0; i < count; ++i) {
            // The index keeps the names distinct. The cast keeps only the low eight bits, so key
            // seeds repeat after 256 packs, for example 256 becomes 0 again.
            writer.AddPack("P" + std::to_string(i), MakePackKey(static_cast<u8>(i)));
        }
        const std::vector<u8> bytes = writer.Build();
        // Both files have to fit the size limit. Otherwise the larger one could be refused for its
        // length and the test would say nothing about the pack count.
        ASSERT_LE(bytes.size(), PackLayout::MaxCatalogFileSize);
        InstalledPackKeyCatalog catalog;
        EXPECT_EQ(catalog.LoadFromMemory(bytes.data(), bytes.size()), count <= PackLayout::MaxCatalogPackCount)
            << count;
    }
}

TEST(InstalledPackKeyCatalog, AuthenticationKeyMustMatch)
{
    KeyCatalogWriter writer;
    writer.AddPack("Rally", MakePackKey(9));
    // The text given to Build has to be given again when loading. Without it the default applies
    // and the load fails, and a text that differs only in its last letter fails too.
    const std::vector<u8> custom = writer.Build("another key");

    InstalledPackKeyCatalog catalog;
    EXPECT_FALSE(catalog.LoadFromMemory(custom.data(), custom.size()));
    EXPECT_FALSE(catalog.LoadFromMemory(custom.data(), custom.size(), "another kez"));
    ASSERT_TRUE(catalog.LoadFromMemory(custom.data(), custom.size(), "another key"));
    EXPECT_NE(catalog.FindPack("rally"), nullptr);

    // The empty text stands for the default key.
    const std::vector<u8> standard = writer.Build();
    EXPECT_TRUE(catalog.LoadFromMemory(standard.data(), standard.size(), ""));
    // The mismatch counts in the other direction as well: a catalog built with the default is
    // refused when a custom text is supplied.
    EXPECT_FALSE(catalog.LoadFromMemory(standard.data(), standard.size(), "another key"));
}

TEST(InstalledPackKeyCatalog, WrongAuthenticationCodeFailsAndForgetsEarlierPacks)
{
    const std::vector<u8> good = TwoPackCatalog();
    std::vector<u8> bad = good;
    bad.back() ^= 0x01;  // last byte of the authentication code

    InstalledPackKeyCatalog catalog;
    // The good load comes first so that there are two packs to forget. The failed load that
    // follows must not leave their keys available, and IsLoaded() has to turn false again.
    ASSERT_TRUE(catalog.LoadFromMemory(good.data(), good.size()));
    EXPECT_FALSE(catalog.LoadFromMemory(bad.data(), bad.size()));
    EXPECT_TRUE(catalog.Entries().empty());
    EXPECT_EQ(catalog.FindPack("Speed"), nullptr);
    EXPECT_FALSE(catalog.IsLoaded());
}

TEST(InstalledPackKeyCatalog, TruncatedOrFlippedFilesFail)
{
    const std::vector<u8> good = TwoPackCatalog();
    // Keeps the fixed positions below apart from those counted from the end. With more than 60
    // bytes, size - 17 is at least 44, above the largest fixed cut of 39, and size - 20 is at
    // least 41, above offset 30.
    ASSERT_GT(good.size(), 60u);
    for (std::size_t cut : {std::size_t{0}, std::size_t{3}, std::size_t{16}, std::size_t{24}, std::size_t{39},
                            good.size() - 17, good.size() - 1}) {
        std::vector<u8> bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        InstalledPackKeyCatalog catalog;
        // An empty vector may return either a null or a non-null data pointer, so the zero-length
        // case passes null explicitly.
        EXPECT_FALSE(catalog.LoadFromMemory(bytes.empty() ? nullptr : bytes.data(), bytes.size())) << "cut " << cut;
    }
    std::vector<u8> longer = good;
    // One extra byte after a complete catalog is refused, so the file has to end exactly where its
    // contents do.
    longer.push_back(0);
    InstalledPackKeyCatalog catalog;
    EXPECT_FALSE(catalog.LoadFromMemory(longer.data(), longer.size()));

    // Magic, version, count, body size, IV, body, MAC.
    for (std::size_t at : {std::size_t{0}, std::size_t{5}, std::size_t{8}, std::size_t{12}, std::size_t{17},
                           std::size_t{30}, good.size() - 20, good.size() - 8}) {
        std::vector<u8> bytes = good;
        // Flipping one bit with XOR guarantees that the byte changes, whatever its value was. The
        // catalog object is reused, so each refusal also has to hold after earlier failed loads.
        bytes[at] ^= 0x40;
        EXPECT_FALSE(catalog.LoadFromMemory(bytes.data(), bytes.size())) << "flipped " << at;
    }
    // A null pointer with a non-zero size must be refused before any byte is read.
    EXPECT_FALSE(catalog.LoadFromMemory(nullptr, good.size()));
}

// Encodes one catalog record: the name, the key bytes and a CRC-32 over the name's characters
// followed by the key. A crcDelta other than 0 shifts the stored checksum, so 1 gives a record
// that is well formed except for a checksum one too high.
std::vector<u8> Record(const std::string& name, const testpack::PackKey& key, int crcDelta = 0)
{
    std::vector<u8> record;
    PutName(record, name);
    record.insert(record.end(), key.begin(), key.end());
    uLong crc = crc32(0L, Z_NULL, 0);
    // Passing the running value into the next call gives the same CRC as one pass over name and
    // key joined together. The order therefore matters: key first would give another checksum.
    crc = crc32(crc, reinterpret_cast<const Bytef*>(name.data()), static_cast<uInt>(name.size()));
    crc = crc32(crc, key.data(), static_cast<uInt>(key.size()));
    PutU32(record, static_cast<u32>(crc) + static_cast<u32>(crcDelta));
    return record;
}

TEST(InstalledPackKeyCatalog, AuthenticBodiesWithBadRecordsFail)
{
    struct Case {
        const char* what;
        std::vector<u8> body;
        u32 count;
        bool ok;
    };
    const testpack::PackKey key = MakePackKey(3);
    std::vector<u8> padded = Record("Bay", key);
    // Zeros up to 32 bytes are accepted as padding after the record. Setting the last of them to 1
    // makes the body invalid, and so does growing the zeros to 40 bytes, because that leaves more
    // unused data than padding may take.
    padded.resize(32, 0);
    std::vector<u8> dirtyPadding = padded;
    dirtyPadding[31] = 1;
    std::vector<u8> extraBlock = padded;
    extraBlock.resize(40, 0);
    std::vector<u8> emptyName;
    PutName(emptyName, "");
    emptyName.insert(emptyName.end(), 20, 0);
    // Record computes a matching checksum for the 256-character name too, so a wrong checksum is
    // not what gets this body refused.
    std::vector<u8> longName = Record(std::string(256, 'n'), key);

    // The two valid cases show that a sealed hand-made body can load at all, which gives the
    // refusals their meaning. The count is passed apart from the body, so it can claim two
    // records, or 0xFFFFFFFF, while only one is present.
    const std::vector<Case> cases = {
        {"valid", Record("Bay", key), 1, true},
        {"valid with zero padding", padded, 1, true},
        {"checksum off by one", Record("Bay", key, 1), 1, false},
        {"count above the records", Record("Bay", key), 2, false},
        {"count beyond any body", Record("Bay", key), 0xFFFFFFFFu, false},
        {"fewer records than bytes", extraBlock, 1, false},
        {"non-zero padding", dirtyPadding, 1, false},
        {"empty name", emptyName, 1, false},
        {"name too long", longName, 1, false},
        {"backslash in name", Record("Ba\\y", key), 1, false},
    };
    for (const Case& c : cases) {
        const std::vector<u8> bytes = testpack::SealCatalogBody(c.body, c.count);
        InstalledPackKeyCatalog catalog;
        EXPECT_EQ(catalog.LoadFromMemory(bytes.data(), bytes.size()), c.ok) << c.what;
    }
}

}  // namespace installed_pack_key_catalog_test
