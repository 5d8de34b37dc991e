#include "format/pack/Lzo1xDecompress.h"

#include <lzo/lzo1x.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<u8> LzoSample()
{
    std::vector<u8> bytes;
    for (int i = 0; i < 600; ++i) {
        bytes.push_back(static_cast<u8>("lzo sample text "[i % 16] + (i / 200)));
    }
    return bytes;
}

std::vector<u8> LzoCompress(const std::vector<u8>& bytes)
{
    EXPECT_EQ(lzo_init(), LZO_E_OK);
    std::vector<u8> out(bytes.size() + bytes.size() / 16 + 64 + 3);
    std::vector<u8> work(LZO1X_1_MEM_COMPRESS);
    lzo_uint length = out.size();
    EXPECT_EQ(lzo1x_1_compress(bytes.data(), bytes.size(), out.data(), &length, work.data()), LZO_E_OK);
    out.resize(length);
    return out;
}

TEST(Lzo1xDecompressSafe, DecompressesACompleteBlock)
{
    const std::vector<u8> original = LzoSample();
    const std::vector<u8> compressed = LzoCompress(original);
    ASSERT_LT(compressed.size(), original.size());

    std::vector<u8> out(original.size());
    u64 length = out.size();
    EXPECT_EQ(Lzo1xDecompressSafe(compressed.data(), compressed.size(), out.data(), &length), 0);
    EXPECT_EQ(length, original.size());
    EXPECT_EQ(out, original);

    // A larger destination is fine; the produced length tells the size.
    std::vector<u8> roomy(original.size() + 50);
    length = roomy.size();
    EXPECT_EQ(Lzo1xDecompressSafe(compressed.data(), compressed.size(), roomy.data(), &length), 0);
    EXPECT_EQ(length, original.size());
}

TEST(Lzo1xDecompressSafe, FailuresAreNegativeAndReportTheProducedLength)
{
    const std::vector<u8> original = LzoSample();
    const std::vector<u8> compressed = LzoCompress(original);
    std::vector<u8> out(original.size());

    u64 length = original.size() - 1;
    EXPECT_LT(Lzo1xDecompressSafe(compressed.data(), compressed.size(), out.data(), &length), 0);
    EXPECT_LE(length, original.size() - 1);

    // Cut before the end marker.
    length = out.size();
    EXPECT_LT(Lzo1xDecompressSafe(compressed.data(), compressed.size() - 3, out.data(), &length), 0);
    EXPECT_LE(length, original.size());

    std::vector<u8> trailing = compressed;
    trailing.push_back(0);
    length = out.size();
    EXPECT_LT(Lzo1xDecompressSafe(trailing.data(), trailing.size(), out.data(), &length), 0);

    std::vector<u8> garbage(32, 0xFF);
    length = out.size();
    EXPECT_LT(Lzo1xDecompressSafe(garbage.data(), garbage.size(), out.data(), &length), 0);

    length = out.size();
    EXPECT_LT(Lzo1xDecompressSafe(compressed.data(), 0, out.data(), &length), 0);
    EXPECT_EQ(length, 0u);
    length = out.size();
    EXPECT_LT(Lzo1xDecompressSafe(nullptr, compressed.size(), out.data(), &length), 0);
    EXPECT_EQ(length, 0u);
    length = out.size();
    EXPECT_LT(Lzo1xDecompressSafe(compressed.data(), compressed.size(), nullptr, &length), 0);
    EXPECT_EQ(length, 0u);
    EXPECT_LT(Lzo1xDecompressSafe(compressed.data(), compressed.size(), out.data(), nullptr), 0);
}

}  // namespace
