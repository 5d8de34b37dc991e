/*
 * Checks an archive that moves arrays between memory and a buffer, with one set of transfer calls
 * for both directions and a flag at construction choosing storing or loading. The first failure
 * latches, and later transfers then do nothing, so callers can run a series of them and test IsOk
 * once at the end. Node transfer depends on the archive class: the plain one ignores it, while
 * CSystemArchiveNod fails when it was given no node transfer.
 */
#include "format/archive/CClassicArchive.h"
#include "format/archive/CClassicBufferMemory.h"
#include "format/archive/CSystemArchiveNod.h"

#include "engine/resources/system/CSystemFid.h"

#include <gtest/gtest.h>

#include <vector>

namespace c_classic_archive_test {

TEST(CClassicArchive, WritesLittleEndianAndReadsBack)
{
    CClassicBufferMemory buffer;
    CClassicArchive writer(&buffer, true);
    EXPECT_TRUE(writer.IsStoring());
    u32 words[2] = {0x11223344u, 0xA0B0C0D0u};
    u16 halves[2] = {0x0102u, 0xFFFEu};
    u8 raw[3] = {7, 8, 9};
    // The last argument differs between the two arrays here and is swapped again when reading
    // back, yet the bytes stay little-endian and the values match.
    writer.TransferNat32Array(words, 2, false);
    writer.TransferNat16Array(halves, 2, true);
    writer.TransferBytes(raw, 3);
    ASSERT_TRUE(writer.IsOk());
    EXPECT_EQ(buffer.Bytes(), (std::vector<u8>{0x44, 0x33, 0x22, 0x11, 0xD0, 0xC0, 0xB0, 0xA0, 0x02, 0x01, 0xFE,
                                  0xFF, 7, 8, 9}));

    CClassicBufferMemory input(buffer.Bytes().data(), buffer.Size());
    CClassicArchive reader(&input, false);
    u32 readWords[2] = {};
    u16 readHalves[2] = {};
    u8 readRaw[3] = {};
    reader.TransferNat32Array(readWords, 2, true);
    reader.TransferNat16Array(readHalves, 2, false);
    reader.TransferBytes(readRaw, 3);
    ASSERT_TRUE(reader.IsOk());
    EXPECT_EQ(readWords[1], 0xA0B0C0D0u);
    EXPECT_EQ(readHalves[1], 0xFFFEu);
    EXPECT_EQ(readRaw[2], 9);
}

TEST(CClassicArchive, LongArraysCrossTheStagingBlock)
{
    std::vector<u32> values(1000);
    for (u32 i = 0; i < values.size(); ++i) {
        // Multiplying by an odd number modulo 2^32 keeps the values distinct, so a block that is
        // lost, repeated or misplaced on the way changes the result.
        values[i] = i * 0x01010101u;
    }
    CClassicBufferMemory buffer;
    CClassicArchive writer(&buffer, true);
    writer.TransferNat32Array(values.data(), static_cast<u32>(values.size()));
    ASSERT_TRUE(writer.IsOk());
    ASSERT_EQ(buffer.Size(), 4000u);

    // Writing left the position at the end of the shared buffer; without the rewind the reader
    // would find no bytes.
    buffer.Seek(0);
    CClassicArchive reader(&buffer, false);
    std::vector<u32> back(values.size());
    reader.TransferNat32Array(back.data(), static_cast<u32>(back.size()));
    ASSERT_TRUE(reader.IsOk());
    EXPECT_EQ(back, values);
}

TEST(CClassicArchive, FailuresLatch)
{
    const u8 three[3] = {1, 2, 3};
    CClassicBufferMemory buffer(three, 3);
    CClassicArchive reader(&buffer, false);
    u32 value = 0xDEADBEEFu;
    reader.TransferNat32Array(&value, 1, false);  // short read
    EXPECT_FALSE(reader.IsOk());

    // Nothing moves once failed, not even what would fit.
    u8 byte = 0;
    reader.TransferBytes(&byte, 1);
    EXPECT_EQ(byte, 0);
    // The short read had already used up the three bytes; the later one-byte transfer does not
    // touch the position.
    EXPECT_EQ(buffer.Position(), 3u);
    EXPECT_FALSE(reader.IsOk());
}

TEST(CClassicArchive, NullDataNoBufferAndMarkFailed)
{
    CClassicBufferMemory buffer;
    {
        CClassicArchive archive(&buffer, true);
        // Null with a count of zero is a valid empty transfer, while null with one element latches
        // the failure.
        archive.TransferNat32Array(nullptr, 0, false);
        archive.TransferBytes(nullptr, 0);
        EXPECT_TRUE(archive.IsOk());
        archive.TransferNat16Array(nullptr, 1, false);
        EXPECT_FALSE(archive.IsOk());
    }
    {
        CClassicArchive archive;
        u8 byte = 0;
        // Without a buffer even a transfer of zero bytes fails, unlike the empty transfers above.
        archive.TransferBytes(&byte, 0);
        EXPECT_FALSE(archive.IsOk());
    }
    {
        CClassicArchive archive(&buffer, true);
        archive.MarkFailed();
        u32 value = 5;
        archive.TransferNat32Array(&value, 1, false);
        // Still empty: neither the transfers in the first block nor the one after MarkFailed wrote
        // a byte.
        EXPECT_EQ(buffer.Size(), 0u);
    }
}

TEST(CClassicArchive, PlainNodeTransferDoesNothing)
{
    CClassicBufferMemory buffer;
    CClassicArchive archive(&buffer, false);
    CMwNod* node = nullptr;
    archive.TransferNode(node);
    EXPECT_EQ(node, nullptr);
    EXPECT_TRUE(archive.IsOk());
}

TEST(CSystemArchiveNod, WithoutANodeTransferANodeFailsTheArchive)
{
    CClassicBufferMemory buffer;
    CSystemArchiveNod archive(&buffer, false, nullptr);
    CMwNod* node = nullptr;
    // The null third argument means there is nothing to carry out the node transfer, so the
    // failure is latched instead of passing silently as in the plain archive.
    archive.TransferNode(node);
    EXPECT_EQ(node, nullptr);
    EXPECT_FALSE(archive.IsOk());
}

TEST(CSystemFid, LoadNodeNeverYieldsANode)
{
    CSystemFid fid;
    // Starts with a real node so that the check below proves LoadNode clears the reference instead
    // of leaving the old node behind when it fails.
    CMwNodRef<CMwNod> node = MakeMwNod<CMwNod>();
    EXPECT_FALSE(fid.LoadNode(node));
    EXPECT_FALSE(node);

    CSystemArchiveNod archive(&fid, CSystemArchiveNod::LoadModeNode);
    EXPECT_EQ(archive.Fid(), &fid);
    EXPECT_EQ(archive.LoadMode(), 7u);
}

}  // namespace c_classic_archive_test
