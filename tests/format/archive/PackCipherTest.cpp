/*
 * Decrypts a payload made by the test encryptor and compares it with the plain bytes, then checks
 * which keys and pointers are refused. The calls go in a fixed order: SetKey, then Reset with the
 * initial vector, then DecryptBlocks, which carries the chain on from call to call.
 */
#include "format/archive/PackCipher.h"
#include "support/pack/PackTestBytes.h"
#include "support/pack/PackWriter.h"

#include <gtest/gtest.h>

namespace pack_cipher_test {

using namespace DodoFormat;

TEST(PackCipher, DecryptsTheChainWrittenByOpenSslCbc)
{
    const testpack::PackKey key = testpack::MakePackKey(21);
    const std::array<u8, 8> iv = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<u8> plain = packtest::PatternBytes(64, 9);
    const std::vector<u8> stored = testpack::EncryptPackPayload(key, iv, plain);
    // The stored form is the 8-byte initial vector followed by the 64 encrypted bytes, so Reset
    // reads the front and decryption starts at offset 8.
    ASSERT_EQ(stored.size(), 72u);

    // Whole at once, and block by block across calls: the chain carries over.
    PackCipher whole;
    ASSERT_TRUE(whole.SetKey(key.data(), key.size()));
    ASSERT_TRUE(whole.Reset(stored.data()));
    std::vector<u8> out(64);
    ASSERT_TRUE(whole.DecryptBlocks(stored.data() + 8, out.data(), 8));
    EXPECT_EQ(out, plain);

    PackCipher pieces;
    ASSERT_TRUE(pieces.SetKey(key.data(), key.size()));
    ASSERT_TRUE(pieces.Reset(stored.data()));
    std::vector<u8> inPlace(stored.begin() + 8, stored.end());
    // Source and target are the same memory here. Each CBC block needs the previous encrypted
    // block, which the last call has already overwritten, so the cipher must have kept its own
    // copy.
    for (std::size_t block = 0; block < 8; ++block) {
        ASSERT_TRUE(pieces.DecryptBlocks(inPlace.data() + block * 8, inPlace.data() + block * 8, 1));
    }
    EXPECT_EQ(inPlace, plain);
}

TEST(PackCipher, RefusesMissingKeysAndPointers)
{
    PackCipher cipher;
    u8 block[8] = {};
    EXPECT_FALSE(cipher.DecryptBlocks(block, block, 1));
    EXPECT_FALSE(cipher.SetKey(nullptr, 16));
    EXPECT_FALSE(cipher.SetKey(block, 0));
    const std::vector<u8> tooLong(57, 1);
    EXPECT_FALSE(cipher.SetKey(tooLong.data(), tooLong.size()));
    ASSERT_TRUE(cipher.SetKey(block, 8));
    EXPECT_FALSE(cipher.Reset(nullptr));
    EXPECT_FALSE(cipher.DecryptBlocks(nullptr, block, 1));
    // A zero block count succeeds even with null pointers.
    EXPECT_TRUE(cipher.DecryptBlocks(nullptr, nullptr, 0));
}

}  // namespace pack_cipher_test
