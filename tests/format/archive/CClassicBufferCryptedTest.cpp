/*
 * Checks reading of an enciphered stream that starts with an 8-byte IV and continues in 8-byte
 * blocks. The tests produce stored bytes with a writer, open them through Open with the same key,
 * and compare what Read returns with the plain bytes. Reader and writer share chaining state, so a
 * value mixed in by the writer has to be mixed in by the reader at the same byte position. The
 * later tests cover input that cannot be opened and streams that end early, both directly and
 * through an archive.
 */
#include "format/archive/CClassicArchive.h"
#include "format/archive/CClassicBufferCrypted.h"
#include "support/gbx/CryptedStreamWriter.h"
#include "support/pack/PackWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <vector>

namespace c_classic_buffer_crypted_test {

using namespace DodoFormat;

const std::array<u8, 16> kKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const std::array<u8, 8> kIv = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};

// Yields 3, 4, 5 and so on, so neighbouring bytes differ and a shifted or repeated read shows up
// in a comparison.
std::vector<u8> Plain(std::size_t size)
{
    std::vector<u8> bytes(size);
    std::iota(bytes.begin(), bytes.end(), u8{3});
    return bytes;
}

// The default offset of 8 places the data directly after the IV, which the buffer takes from the
// stored bytes.
std::unique_ptr<CClassicBufferCrypted> Open(const std::vector<u8>& stored, u32 dataOffset = 8)
{
    return CClassicBufferCrypted::CreateFromMemory(
        stored.data(), static_cast<u32>(stored.size()), dataOffset, kKey.data());
}

TEST(CClassicBufferCrypted, DecryptsWhatTheWriterEnciphered)
{
    const std::vector<u8> plain = Plain(21);
    gbxtest::CryptedStreamWriter writer(kKey, kIv);
    const std::vector<u8> stored = writer.Write(plain).Finish();
    // 21 plain bytes are padded to three blocks, 24 bytes, behind the 8 bytes of IV.
    ASSERT_EQ(stored.size(), 8u + 24u);

    auto buffer = Open(stored);
    ASSERT_NE(buffer, nullptr);
    ASSERT_FALSE(buffer->HasFailed());
    std::vector<u8> back(21);
    // Reads of odd sizes cross block boundaries.
    EXPECT_EQ(buffer->Read(back.data(), 5), 5u);
    EXPECT_EQ(buffer->Read(back.data() + 5, 16), 16u);
    EXPECT_EQ(back, plain);
    EXPECT_EQ(buffer->Delivered(), 21u);
    // The padding of the last block is delivered, then the stream ends.
    std::array<u8, 8> rest{};
    // Eight bytes are asked for but 24 - 21 = 3 remain, so a short count marks the end of the
    // stream.
    EXPECT_EQ(buffer->Read(rest.data(), 8), 3u);
    EXPECT_EQ(buffer->Read(rest.data(), 1), 0u);
    EXPECT_EQ(buffer->Write(rest.data(), 1), 0u);
}

TEST(CClassicBufferCrypted, MixingChangesEveryFollowingByte)
{
    const std::vector<u8> plain = Plain(40);
    gbxtest::CryptedStreamWriter writer(kKey, kIv);
    // The mix falls after byte 13, inside the second block (bytes 8 to 15), so it has to work away
    // from block boundaries too.
    writer.Write(plain.data(), 13).Mix(0x0903A000u).Write(plain.data() + 13, 27);
    const std::vector<u8> stored = writer.Finish();

    {
        auto buffer = Open(stored);
        std::vector<u8> back(40);
        ASSERT_EQ(buffer->Read(back.data(), 13), 13u);
        buffer->MixNat32(0x0903A000u);
        ASSERT_EQ(buffer->Read(back.data() + 13, 27), 27u);
        EXPECT_EQ(back, plain);
    }
    {
        // Without the mix the bytes before it still match and every byte after differs.
        auto buffer = Open(stored);
        std::vector<u8> back(40);
        ASSERT_EQ(buffer->Read(back.data(), 40), 40u);
        EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 13, back.begin()));
        u32 differing = 0;
        for (u32 i = 13; i < 40; ++i) {
            differing += back[i] != plain[i] ? 1 : 0;
        }
        // 27 bytes follow the mix point. Asking for more than 20 differences tolerates a few that
        // match by chance.
        EXPECT_GT(differing, 20u);
    }
}

TEST(CClassicBufferCrypted, WithoutMixingItIsPlainChaining)
{
    const std::vector<u8> plain = Plain(16);
    // The bytes come from a different encryptor that knows nothing of mixing, which ties the
    // unmixed format to the pack cipher.
    const std::vector<u8> stored = testpack::EncryptPackPayload(kKey, kIv, plain);

    auto buffer = Open(stored);
    std::vector<u8> back(16);
    ASSERT_EQ(buffer->Read(back.data(), 16), 16u);
    EXPECT_EQ(back, plain);
}

TEST(CClassicBufferCrypted, UnusableInputGivesAFailedBuffer)
{
    const std::vector<u8> stored = gbxtest::CryptedStreamWriter(kKey, kIv).Write(Plain(8)).Finish();
    // Offset 7 leaves less room than the IV needs, and the next case starts one byte past the end.
    // Creation still returns an object, so callers have to ask HasFailed rather than test for
    // null.
    EXPECT_TRUE(Open(stored, 7)->HasFailed());
    EXPECT_TRUE(Open(stored, static_cast<u32>(stored.size()) + 1)->HasFailed());
    EXPECT_TRUE(CClassicBufferCrypted::CreateFromMemory(nullptr, 16, 8, kKey.data())->HasFailed());
    EXPECT_TRUE(CClassicBufferCrypted::CreateFromMemory(stored.data(), 16, 8, nullptr)->HasFailed());

    auto failed = Open(stored, 7);
    u8 byte = 0;
    EXPECT_EQ(failed->Read(&byte, 1), 0u);

    // An IV alone opens and holds no data; a partial block is not data either.
    EXPECT_FALSE(Open(std::vector<u8>(kIv.begin(), kIv.end()))->HasFailed());
    std::vector<u8> partial = stored;
    // 15 bytes remain, the IV and 7 of the 8 cipher bytes, so there is no whole block to decipher.
    partial.resize(stored.size() - 1);
    auto cut = Open(partial);
    std::array<u8, 8> out{};
    EXPECT_EQ(cut->Read(out.data(), 8), 0u);
}

TEST(CClassicBufferCrypted, ArchiveReadsFailWhenTheStreamRunsShort)
{
    const std::vector<u8> stored = gbxtest::CryptedStreamWriter(kKey, kIv).Write(Plain(8)).Finish();
    auto buffer = Open(stored);
    // The archive works on the raw pointer while the unique_ptr keeps ownership. The buffer is
    // declared first and therefore outlives the archive.
    CClassicArchive archive(buffer.get(), false);
    u32 words[3] = {};
    archive.TransferNat32Array(words, 2, false);
    ASSERT_TRUE(archive.IsOk());
    // The plain bytes 3, 4, 5, 6 form a little-endian word.
    EXPECT_EQ(words[0], 0x06050403u);
    // Two words used up the 8 bytes, so a third finds nothing and turns the archive's state to
    // failed.
    archive.TransferNat32Array(words, 1, false);
    EXPECT_FALSE(archive.IsOk());
}

}  // namespace c_classic_buffer_crypted_test
