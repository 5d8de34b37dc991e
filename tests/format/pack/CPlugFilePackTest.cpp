/*
 * Builds pack images in memory with a test writer, opens them through a key catalog and checks
 * what the reader returns or refuses. The fixture loads the catalog first, and a pack opens only
 * when the name given leads to the key that sealed it. Most tests then follow one path: add
 * entries, build with that key, open, and look up or read entries by full backslash-separated
 * name. Failures are tested at two stages: damage to the head or a bad table makes the open fail,
 * while damaged entry content fails just the read of that entry. Layout figures reported by the
 * writer tell the tests which byte to cut or flip.
 */
#include "format/pack/CPlugFilePack.h"
#include "format/pack/InstalledPackKeyCatalog.h"
#include "format/pack/PackHashedFileName.h"
#include "format/pack/PackLayout.h"
#include "support/pack/KeyCatalogWriter.h"
#include "support/pack/PackTestBytes.h"
#include "support/pack/PackWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace c_plug_file_pack_test {

using namespace DodoFormat;

// A reader that takes files of any size.
constexpr u64 kAnySize = UINT64_MAX;

using packtest::PatternBytes;
using packtest::PutName;
using packtest::PutU32;
using packtest::TextBytes;
using testpack::MakePackKey;
using testpack::PackFileOptions;
using testpack::PackWriter;

class PackFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The catalog image is local to this method, so the catalog has to stay usable after the
        // bytes are gone. The fatal assertion matters: when it fails, GoogleTest skips the test
        // body instead of running it without keys.
        testpack::KeyCatalogWriter writer;
        writer.AddPack("vudiriz", MakePackKey(7));
        writer.AddPack("Other", MakePackKey(99));
        const std::vector<u8> bytes = writer.Build();
        ASSERT_TRUE(catalog_.LoadFromMemory(bytes.data(), bytes.size()));
    }

    // Must stay the same key that SetUp files under "vudiriz". Tests seal packs with this one, and
    // the reader finds its own through the catalog, so a mismatch would make the expected opens
    // fail.
    const testpack::PackKey key_ = MakePackKey(7);
    InstalledPackKeyCatalog catalog_;
};

using CPlugFilePackTest = PackFixture;

TEST_F(CPlugFilePackTest, ExtractsEveryStorageForm)
{
    struct Form {
        const char* name;
        PackFileOptions options;
        std::size_t size;
    };
    // The braces give compressed, encrypted and class id in that order, then the content size. The
    // sizes sit around the 8-byte cipher block: 13 needs padding, 16 fills two blocks exactly, and
    // 0 is tried both with and without compression.
    const std::vector<Form> forms = {
        {"Vudiriz\\Plain.txt", {false, false, 0, false}, 300},
        {"Vudiriz\\Media\\Encrypted.bin", {false, true, 0x09026000, false}, 13},
        {"Vudiriz\\Media\\Compressed.bin", {true, false, 0x09011000, false}, 5000},
        {"Vudiriz\\Media\\Both.Gbx", {true, true, 0x03038000, false}, 4097},
        {"Vudiriz\\Media\\Sub\\Empty.bin", {false, true, 0, false}, 0},
        {"Vudiriz\\Media\\Sub\\Block.bin", {false, true, 0, false}, 16},
        {"Vudiriz\\Media\\Sub\\EmptyZ.bin", {true, true, 0, false}, 0},
        {"Root.bin", {false, true, 0, false}, 7},
    };
    PackWriter writer;
    for (std::size_t i = 0; i < forms.size(); ++i) {
        // The index seeds the pattern, so entries differ in content and a read that returned a
        // neighbour's bytes would show. The check further down must use the same seed.
        writer.AddFile(forms[i].name, PatternBytes(forms[i].size, static_cast<u8>(i)), forms[i].options);
    }
    const std::vector<u8> bytes = writer.Build(key_);

    CPlugFilePack pack;
    ASSERT_TRUE(pack.OpenFromMemory(bytes.data(), bytes.size(), catalog_, "Vudiriz"));
    // The catalog entry is spelled "vudiriz", yet the pack opens as "Vudiriz" and reports the
    // caller's spelling. Pack names are therefore matched without regard to case, unlike the file
    // names inside.
    EXPECT_EQ(pack.Name(), "Vudiriz");
    EXPECT_EQ(pack.DataStart(), writer.LastLayout().dataStart);
    EXPECT_EQ(pack.Key(), key_);
    ASSERT_EQ(pack.Files().size(), forms.size());

    for (std::size_t i = 0; i < forms.size(); ++i) {
        const Form& form = forms[i];
        SCOPED_TRACE(form.name);
        const CPlugFilePack::FileEntry* entry = pack.FindFile(form.name);
        // Comparing addresses proves two things: the table keeps the order in which files were
        // added, and the lookup returns a pointer into that table, not a copy.
        ASSERT_EQ(entry, &pack.Files()[i]);
        EXPECT_EQ(entry->size, form.size);
        EXPECT_EQ(entry->classId, form.options.classId);
        EXPECT_EQ(entry->IsCompressed(), form.options.compressed);
        EXPECT_EQ(entry->IsEncrypted(), form.options.encrypted);
        // The expected value is the encrypted option, so the unencrypted Plain.txt answers false
        // here. Do not take this flag to mean that the content is stored in the clear.
        EXPECT_EQ(entry->IsPlainFile(), form.options.encrypted);
        EXPECT_EQ(entry->StoredSize(), form.options.compressed ? entry->compressedSize : entry->size);

        // Starts with leftover bytes so that the comparison also proves that a read replaces the
        // old content and does not append to it.
        std::vector<u8> out = {1, 2, 3};
        ASSERT_TRUE(pack.ReadFile(form.name, out, kAnySize));
        EXPECT_EQ(out, PatternBytes(form.size, static_cast<u8>(i)));

        PackMemoryBuffer buffer;
        ASSERT_TRUE(pack.ReadFileToBuffer(form.name, buffer, kAnySize));
        EXPECT_EQ(buffer.bytes, out);
        // An empty file is still a successful read, but its buffer hands out a null pointer.
        // Callers have to judge success by the return value, not by the pointer.
        EXPECT_EQ(buffer.Data() == nullptr, form.size == 0);

        std::vector<u8> withReferences;
        ASSERT_TRUE(pack.ReadFileWithReferences(form.name, withReferences, kAnySize));
        EXPECT_EQ(withReferences, out);

        char name[64];
        ASSERT_TRUE(pack.GetFileFullName(*entry, name, sizeof name));
        EXPECT_STREQ(name, form.name);
    }
}

TEST_F(CPlugFilePackTest, EncryptedEntriesOccupyIvAndWholeBlocks)
{
    PackWriter writer;
    for (std::size_t size : {0, 13, 16}) {
        writer.AddFile("F" + std::to_string(size), PatternBytes(size, 1));
    }
    (void)writer.Build(key_);
    // An encrypted entry is stored as an 8-byte IV followed by the content rounded up to 8-byte
    // blocks. Size 0 gives 8 + 0 = 8, size 13 gives 8 + 16 = 24, and size 16 gives 8 + 16 = 24, so
    // an exact fit gets no extra padding block.
    EXPECT_EQ(writer.LastLayout().entryStoredSizes, (std::vector<std::size_t>{8, 24, 24}));
}

TEST_F(CPlugFilePackTest, FindFileIsExactAndLookupFailuresAreClean)
{
    PackWriter writer;
    writer.AddFile("Vudiriz\\Media\\A.txt", TextBytes("first"));
    // The same full name twice with different text: the pack still opens, and both lookup and read
    // must settle on the entry added first.
    writer.AddFile("Vudiriz\\Media\\A.txt", TextBytes("second"));
    const std::vector<u8> bytes = writer.Build(key_);
    CPlugFilePack pack;
    ASSERT_TRUE(pack.OpenFromMemory(bytes.data(), bytes.size(), catalog_, "vudiriz"));

    EXPECT_EQ(pack.FindFile("Vudiriz\\Media\\A.txt"), &pack.Files()[0]);
    // File names are compared case-sensitively and in full. A folder path on its own, or a bare
    // file name without its folders, finds nothing.
    EXPECT_EQ(pack.FindFile("vudiriz\\media\\a.txt"), nullptr);
    EXPECT_EQ(pack.FindFile("Vudiriz\\Media\\"), nullptr);
    EXPECT_EQ(pack.FindFile("A.txt"), nullptr);

    // Filled beforehand so that the emptiness check shows a failed read clearing the caller's
    // vector, which keeps stale bytes from passing as a result.
    std::vector<u8> out = {9};
    EXPECT_FALSE(pack.ReadFile("Vudiriz\\Missing.txt", out, kAnySize));
    EXPECT_TRUE(out.empty());
    ASSERT_TRUE(pack.ReadFile("Vudiriz\\Media\\A.txt", out, kAnySize));
    EXPECT_EQ(out, TextBytes("first"));

    char small[19];  // the name needs 20 bytes with its terminator
    EXPECT_FALSE(pack.GetFileFullName(pack.Files()[0], small, sizeof small));
    char fits[20];
    EXPECT_TRUE(pack.GetFileFullName(pack.Files()[0], fits, sizeof fits));
    // A default-built entry that was not taken from this pack's table has no full name to give,
    // even though the buffer is large enough for a real one.
    CPlugFilePack::FileEntry stranger;
    EXPECT_FALSE(pack.GetFileFullName(stranger, fits, sizeof fits));
}

TEST_F(CPlugFilePackTest, ArchiveNodeEntriesNeedTheRebuild)
{
    PackWriter writer;
    PackFileOptions node;
    node.archiveNode = true;
    node.classId = 0x09005000;
    writer.AddFile("Vudiriz\\Media\\Solid\\Node.Gbx", TextBytes("node bytes"), node);
    const std::vector<u8> bytes = writer.Build(key_);
    CPlugFilePack pack;
    ASSERT_TRUE(pack.OpenFromMemory(bytes.data(), bytes.size(), catalog_, "Vudiriz"));
    const CPlugFilePack::FileEntry& entry = pack.Files()[0];
    // An archive node is neither a plain file nor encrypted. ReadFile still hands back its stored
    // bytes, but ReadFileWithReferences refuses it and empties the output that the earlier read
    // had filled.
    EXPECT_FALSE(entry.IsPlainFile());
    EXPECT_FALSE(entry.IsEncrypted());

    std::vector<u8> out;
    EXPECT_TRUE(pack.ReadFile("Vudiriz\\Media\\Solid\\Node.Gbx", out, kAnySize));
    EXPECT_EQ(out, TextBytes("node bytes"));
    EXPECT_FALSE(pack.ReadFileWithReferences("Vudiriz\\Media\\Solid\\Node.Gbx", out, kAnySize));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(pack.ReadFileWithReferences("Vudiriz\\Missing.Gbx", out, kAnySize));
}

TEST_F(CPlugFilePackTest, OpeningNeedsTheRightKeyFromTheCatalog)
{
    PackWriter writer;
    writer.AddFile("Vudiriz\\A.txt", TextBytes("a"));
    const std::vector<u8> bytes = writer.Build(key_);

    CPlugFilePack pack;
    // Wrong key, unknown name, empty name, null name and null data are each refused with false,
    // and the pack object stays closed but reusable, as the successful open below shows.
    EXPECT_FALSE(pack.OpenFromMemory(bytes.data(), bytes.size(), catalog_, "Other"));  // another pack's key
    EXPECT_FALSE(pack.OpenFromMemory(bytes.data(), bytes.size(), catalog_, "Speed"));  // not in the catalog
    EXPECT_FALSE(pack.OpenFromMemory(bytes.data(), bytes.size(), catalog_, ""));
    EXPECT_FALSE(pack.OpenFromMemory(bytes.data(), bytes.size(), catalog_, nullptr));
    EXPECT_FALSE(pack.OpenFromMemory(nullptr, bytes.size(), catalog_, "Vudiriz"));
    EXPECT_FALSE(pack.IsOpen());

    // The same bytes may back two packs.
    CPlugFilePack second;
    ASSERT_TRUE(pack.OpenFromMemory(bytes.data(), bytes.size(), catalog_, "Vudiriz"));
    ASSERT_TRUE(second.OpenFromMemory(bytes.data(), bytes.size(), catalog_, "Vudiriz"));
    std::vector<u8> a;
    std::vector<u8> b;
    EXPECT_TRUE(pack.ReadFile("Vudiriz\\A.txt", a, kAnySize));
    EXPECT_TRUE(second.ReadFile("Vudiriz\\A.txt", b, kAnySize));
    EXPECT_EQ(a, b);

    // A failed open closes what was open before.
    EXPECT_FALSE(pack.OpenFromMemory(bytes.data(), bytes.size() - 1, catalog_, "Vudiriz"));
    EXPECT_FALSE(pack.IsOpen());
    // A closed pack answers lookups with null and reads with false, so callers holding a pack
    // whose reopening failed do not get entries of the earlier one.
    EXPECT_EQ(pack.FindFile("Vudiriz\\A.txt"), nullptr);
    EXPECT_FALSE(pack.ReadFile("Vudiriz\\A.txt", a, kAnySize));
}

TEST_F(CPlugFilePackTest, TruncatedAndFlippedPacksFailToOpen)
{
    PackWriter writer;
    writer.AddFile("Vudiriz\\Media\\A.Gbx", PatternBytes(100, 3), {true, true, 0x09026000, false});
    writer.AddFile("Vudiriz\\B.txt", PatternBytes(40, 4), {false, false, 0, false});
    const std::vector<u8> good = writer.Build(key_);
    const testpack::PackWriterLayout layout = writer.LastLayout();

    // The cuts walk through the image: empty, inside the magic, then one byte short of the end of
    // the head size, the MAC and the IV, then 36, where the head blocks begin. The last three
    // leave the head whole but entry data missing, which shows that the open checks each entry's
    // range against the buffer length instead of leaving it to the read.
    const std::vector<std::size_t> cuts = {0, 3, 11, 27, 35, 36, layout.headOffset + 8, layout.dataStart - 1,
                                           layout.dataStart, layout.entryOffsets[1], good.size() - 1};
    for (std::size_t cut : cuts) {
        CPlugFilePack pack;
        EXPECT_FALSE(pack.OpenFromMemory(good.data(), cut, catalog_, "Vudiriz")) << "cut " << cut;
    }
    // Magic, version, head size, MAC, head IV, head blocks (first, last).
    const std::vector<std::size_t> flips = {1, 4, 9, 12, 27, 28, 36, layout.dataStart - 1};
    for (std::size_t at : flips) {
        // Each round starts from a fresh copy, so exactly one bit differs from the good image and
        // a refusal can be put down to that field alone.
        std::vector<u8> bytes = good;
        bytes[at] ^= 0x10;
        CPlugFilePack pack;
        EXPECT_FALSE(pack.OpenFromMemory(bytes.data(), bytes.size(), catalog_, "Vudiriz")) << "flipped " << at;
    }
}

TEST_F(CPlugFilePackTest, DamagedEntryDataFailsOnlyThatRead)
{
    PackWriter writer;
    writer.AddFile("Vudiriz\\Z.Gbx", PatternBytes(3000, 5), {true, true, 0, false});
    writer.AddFile("Vudiriz\\Clear.Gbx", PatternBytes(3000, 6), {true, false, 0, false});
    writer.AddFile("Vudiriz\\Fine.txt", TextBytes("fine"));
    std::vector<u8> bytes = writer.Build(key_);
    const testpack::PackWriterLayout layout = writer.LastLayout();
    // Twenty bytes in lies beyond the 8-byte IV of the encrypted entry, in its second cipher
    // block, and inside the compressed stream of the clear one. The head is untouched, so the open
    // still succeeds and the damage shows only when those entries are inflated.
    bytes[layout.entryOffsets[0] + 20] ^= 0x01;
    bytes[layout.entryOffsets[1] + 20] ^= 0x01;

    CPlugFilePack pack;
    ASSERT_TRUE(pack.OpenFromMemory(bytes.data(), bytes.size(), catalog_, "Vudiriz"));
    std::vector<u8> out;
    EXPECT_FALSE(pack.ReadFile("Vudiriz\\Z.Gbx", out, kAnySize));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(pack.ReadFile("Vudiriz\\Clear.Gbx", out, kAnySize));
    EXPECT_TRUE(pack.ReadFile("Vudiriz\\Fine.txt", out, kAnySize));
    EXPECT_EQ(out, TextBytes("fine"));
}

TEST_F(CPlugFilePackTest, InflatedSizeMustMatchTheTable)
{
    const std::vector<u8> content = PatternBytes(500, 2);
    const std::vector<u8> compressed = testpack::ZlibCompress(content);
    const u32 z = static_cast<u32>(compressed.size());
    PackWriter writer;
    // Every entry holds the same stream, which inflates to 500 bytes; only the table differs. It
    // claims 499, then 501, then the right size with the stream four bytes short, which removes
    // the Adler-32 checksum that ends zlib data. Those ranges all fit in the pack, so the open
    // passes and the mismatch must be caught by the read.
    writer.AddStoredEntry("Short", compressed, 499, z, 0, PackLayout::FlagCompressed | PackLayout::FlagStoredClear);
    writer.AddStoredEntry("Long", compressed, 501, z, 0, PackLayout::FlagCompressed | PackLayout::FlagStoredClear);
    writer.AddStoredEntry("Cut", compressed, 500, z - 4, 0, PackLayout::FlagCompressed | PackLayout::FlagStoredClear);
    writer.AddStoredEntry("Exact", compressed, 500, z, 0, PackLayout::FlagCompressed | PackLayout::FlagStoredClear);
    const std::vector<u8> bytes = writer.Build(key_);
    CPlugFilePack pack;
    ASSERT_TRUE(pack.OpenFromMemory(bytes.data(), bytes.size(), catalog_, "Vudiriz"));
    std::vector<u8> out;
    EXPECT_FALSE(pack.ReadFile("Short", out, kAnySize));
    EXPECT_FALSE(pack.ReadFile("Long", out, kAnySize));
    EXPECT_FALSE(pack.ReadFile("Cut", out, kAnySize));
    ASSERT_TRUE(pack.ReadFile("Exact", out, kAnySize));
    EXPECT_EQ(out, content);
}

TEST_F(CPlugFilePackTest, AnEntryLargerThanItsReaderTakesIsRefusedUnread)
{
    // A small stream that really inflates to a megabyte.
    const std::vector<u8> content(1u << 20, 0);
    PackWriter writer;
    writer.AddFile("Compressed", content, {.compressed = true});
    writer.AddFile("Plain", content);
    const std::vector<u8> bytes = writer.Build(key_);
    CPlugFilePack pack;
    ASSERT_TRUE(pack.OpenFromMemory(bytes.data(), bytes.size(), catalog_, "Vudiriz"));
    for (const char* name : {"Compressed", "Plain"}) {
        // Must be a new vector for each name. Capacity 0 after the refusal shows that nothing was
        // allocated for the content, and a vector reused from an earlier successful read would
        // keep its capacity.
        std::vector<u8> out;
        EXPECT_FALSE(pack.ReadFile(name, out, content.size() - 1)) << name;
        EXPECT_EQ(out.capacity(), 0u) << name;
        EXPECT_FALSE(pack.ReadFileWithReferences(name, out, content.size() - 1)) << name;
        // The limit is inclusive: 1048576 bytes are accepted with a limit of 1048576 and refused
        // with 1048575. It applies to the size after inflation, since the compressed entry is far
        // smaller in storage.
        ASSERT_TRUE(pack.ReadFile(name, out, content.size())) << name;
        EXPECT_EQ(out, content) << name;
    }
}

// A pack whose head is written field by field, for the table checks.
std::vector<u8> HeadWithOneFile(u32 dataStartDelta, u32 folderParent, u32 fileFolder, const std::string& fileName,
                                u32 size, u32 compressedSize, u32 offset, u64 flags, u32 folderCount = 1)
{
    std::vector<u8> head;
    PutU32(head, 0);  // data start, patched below
    PutU32(head, folderCount);
    // Writes at most one folder record whatever count was announced above. A count of 0x10000000
    // thus gives a head that promises far more folders than it contains.
    for (u32 i = 0; i < folderCount && i < 1; ++i) {
        PutU32(head, folderParent);
        PutName(head, "Dir");
    }
    PutU32(head, 1);
    PutU32(head, fileFolder);
    PutName(head, fileName);
    for (u32 value : {0u, size, compressedSize, 0u, offset}) {
        PutU32(head, value);
    }
    PutU32(head, static_cast<u32>(flags));
    PutU32(head, static_cast<u32>(flags >> 32));
    // Pads with zeros to whole 8-byte blocks, the unit in which the head is encrypted; 61 bytes
    // would become (61 + 7) / 8 * 8 = 64. This has to come before the data start is computed,
    // which depends on the padded size.
    head.resize((head.size() + 7) / 8 * 8, 0);
    // Unsigned addition wraps, so a delta of 0xFFFFFFF8 acts as -8 and puts the data start inside
    // the head. The result is written over the placeholder, low byte first.
    const u32 dataStart = static_cast<u32>(PackLayout::PackHeadOffset + head.size()) + dataStartDelta;
    for (int i = 0; i < 4; ++i) {
        head[static_cast<std::size_t>(i)] = static_cast<u8>(dataStart >> (8 * i));
    }
    return head;
}

TEST_F(CPlugFilePackTest, AuthenticHeadsWithBadTablesFail)
{
    // An entry without the stored-clear flag counts as encrypted, which is why the case with flags
    // 0 needs room for an IV and whole blocks.
    constexpr u64 clear = PackLayout::FlagStoredClear;
    constexpr u64 zipped = PackLayout::FlagCompressed | PackLayout::FlagStoredClear;
    struct Case {
        const char* what;
        std::vector<u8> head;
        std::size_t dataBytes;
        bool ok;
    };
    // With 16 data bytes, offset 8 and size 8 just fit, while offset 1 and size 16 end at 17. Nine
    // encrypted bytes need 8 + 16 = 24. Offset 0xFFFFFFFF plus size 1 would wrap to 0 in 32 bits
    // and look valid unless the sum is made wider. A data start delta of 17 lands one byte past
    // the end. The last case claims about 2 GB from 8 bytes, far beyond what deflate can produce.
    const std::vector<Case> cases = {
        {"valid", HeadWithOneFile(0, InvalidEngineIndex, 0, "F", 16, 16, 0, clear), 16, true},
        {"valid at the end", HeadWithOneFile(0, InvalidEngineIndex, 0, "F", 8, 8, 8, clear), 16, true},
        {"data past the end", HeadWithOneFile(0, InvalidEngineIndex, 0, "F", 16, 16, 1, clear), 16, false},
        {"encrypted blocks past the end", HeadWithOneFile(0, InvalidEngineIndex, 0, "F", 9, 9, 0, 0), 16, false},
        {"offset wraps", HeadWithOneFile(0, InvalidEngineIndex, 0, "F", 1, 1, 0xFFFFFFFFu, clear), 16, false},
        {"data start inside the head", HeadWithOneFile(0xFFFFFFF8u, InvalidEngineIndex, 0, "F", 0, 0, 0, clear), 16,
         false},
        {"data start past the end", HeadWithOneFile(17, InvalidEngineIndex, 0, "F", 0, 0, 0, clear), 16, false},
        {"folder is its own parent", HeadWithOneFile(0, 0, 0, "F", 0, 0, 0, clear), 0, false},
        {"missing folder", HeadWithOneFile(0, InvalidEngineIndex, 1, "F", 0, 0, 0, clear), 0, false},
        {"root file", HeadWithOneFile(0, InvalidEngineIndex, InvalidEngineIndex, "F", 0, 0, 0, clear), 0, true},
        {"separator in a name", HeadWithOneFile(0, InvalidEngineIndex, 0, "A\\B", 0, 0, 0, clear), 0, false},
        {"folder count beyond the head", HeadWithOneFile(0, InvalidEngineIndex, 0, "F", 0, 0, 0, clear, 0x10000000),
         0, false},
        {"impossible inflation", HeadWithOneFile(0, InvalidEngineIndex, 0, "F", 0x7FFFFFFF, 8, 0, zipped), 8, false},
    };
    for (const Case& c : cases) {
        // Sealing with the right key makes the head authentic, so a refusal comes from the table
        // checks and not from the MAC. The zero bytes appended next stand for the data area, and
        // their number sets where the pack ends.
        std::vector<u8> bytes = testpack::SealPackHead(key_, c.head);
        bytes.resize(bytes.size() + c.dataBytes, 0);
        CPlugFilePack pack;
        EXPECT_EQ(pack.OpenFromMemory(bytes.data(), bytes.size(), catalog_, "Vudiriz"), c.ok) << c.what;
    }
}

TEST_F(CPlugFilePackTest, OverlongFullNamesMakeThePackInvalid)
{
    PackWriter writer;
    std::string name;
    for (int i = 0; i < 4; ++i) {
        // Four folders of 250 letters plus a separator make 4 * 251 = 1004 characters. Adding
        // "file" gives 1008, and adding 20 letters gives 1024. The length check belongs to the
        // open, so one overlong name rejects the whole pack and not just that entry.
        name += std::string(250, static_cast<char>('a' + i)) + "\\";
    }
    writer.AddFile(name + "file", TextBytes("x"));  // 1008 characters: fits
    std::vector<u8> bytes = writer.Build(key_);
    CPlugFilePack pack;
    EXPECT_TRUE(pack.OpenFromMemory(bytes.data(), bytes.size(), catalog_, "Vudiriz"));

    PackWriter longer;
    longer.AddFile(name + std::string(20, 'f'), TextBytes("x"));  // 1024 characters
    bytes = longer.Build(key_);
    EXPECT_FALSE(pack.OpenFromMemory(bytes.data(), bytes.size(), catalog_, "Vudiriz"));
}

TEST_F(CPlugFilePackTest, ResolveFileNameFallsBackToTheHashedName)
{
    const char* solidPath = "Vudiriz\\Media\\Solid\\Sub\\Rock.Solid.Gbx";
    const char* materialPath = "Vudiriz\\Media\\Material\\Road.Material.Gbx";
    const char* mobilPath = "Vudiriz\\Mobil\\Tree.Gbx";
    char solidHashed[256];
    char materialHashed[256];
    char mobilHashed[256];
    // The pack stores these three files only under their hashed names, so resolving the readable
    // path can succeed only by hashing it the same way. The solid, material and mobil paths go
    // through different helpers, and the resolver has to pick the matching one from the path.
    ASSERT_TRUE(HashedSolidPackFileName(solidPath, solidHashed, sizeof solidHashed));
    ASSERT_TRUE(HashedPackFileName(materialPath, "Vudiriz\\Media\\Material\\", materialHashed, sizeof materialHashed));
    ASSERT_TRUE(HashedMobilPackFileName(mobilPath, mobilHashed, sizeof mobilHashed));

    PackWriter writer;
    writer.AddFile(solidHashed, TextBytes("solid"));
    writer.AddFile(materialHashed, TextBytes("material"));
    writer.AddFile(mobilHashed, TextBytes("mobil"));
    writer.AddFile("Vudiriz\\Plain.txt", TextBytes("plain"));
    const std::vector<u8> bytes = writer.Build(key_);
    CPlugFilePack pack;
    ASSERT_TRUE(pack.OpenFromMemory(bytes.data(), bytes.size(), catalog_, "Vudiriz"));

    char out[512];
    ASSERT_TRUE(pack.ResolveFileName(solidPath, out, sizeof out));
    EXPECT_STREQ(out, solidHashed);
    ASSERT_TRUE(pack.ResolveFileName(materialPath, out, sizeof out));
    EXPECT_STREQ(out, materialHashed);
    ASSERT_TRUE(pack.ResolveFileName(mobilPath, out, sizeof out));
    EXPECT_STREQ(out, mobilHashed);
    ASSERT_TRUE(pack.ResolveFileName("Vudiriz\\Plain.txt", out, sizeof out));
    EXPECT_STREQ(out, "Vudiriz\\Plain.txt");
    // A hashed name also resolves to itself.
    ASSERT_TRUE(pack.ResolveFileName(solidHashed, out, sizeof out));
    EXPECT_STREQ(out, solidHashed);

    // Neither this path nor its hashed form is in the pack, so the fallback does not make up a
    // name: success means that the returned name exists.
    EXPECT_FALSE(pack.ResolveFileName("Vudiriz\\Media\\Solid\\Other.Gbx", out, sizeof out));
    EXPECT_FALSE(pack.ResolveFileName("", out, sizeof out));
    EXPECT_FALSE(pack.ResolveFileName(nullptr, out, sizeof out));
    EXPECT_FALSE(pack.ResolveFileName("Vudiriz\\Plain.txt", nullptr, sizeof out));
    EXPECT_FALSE(pack.ResolveFileName("Vudiriz\\Plain.txt", out, 0));
    const std::size_t hashedLength = std::strlen(solidHashed);
    // The buffer must hold the hashed name and its terminator, so exactly its length is one byte
    // too few. The size that counts is that of the resolved name, not of the path passed in.
    EXPECT_FALSE(pack.ResolveFileName(solidPath, out, hashedLength));
    EXPECT_TRUE(pack.ResolveFileName(solidPath, out, hashedLength + 1));
}

}  // namespace c_plug_file_pack_test
