/*
 * Checks the return code and the reported length of the LZO1X decompressor on complete, damaged
 * and missing data. Each test compresses the same repetitive sample and then varies the input or
 * the destination. The length argument works both ways: it carries the destination's capacity in
 * and the number of bytes produced out, so it has to be set again before another call.
 */
#include "format/pack/Lzo1xDecompress.h"

#include "support/gbx/CompressedGbx.h"

#include <gtest/gtest.h>

#include <vector>

namespace lzo1x_decompress_test {

using namespace DodoFormat;

// Builds 600 bytes from a 16-character text that repeats and therefore compresses well. Adding i /
// 200 shifts the letters by 0, 1 or 2 in each third: byte 200 is text[8], 'l', plus 1, which gives
// 'm'.
std::vector<u8> LzoSample()
{
    std::vector<u8> bytes;
    for (int i = 0; i < 600; ++i) {
        bytes.push_back(static_cast<u8>("lzo sample text "[i % 16] + (i / 200)));
    }
    return bytes;
}

TEST(Lzo1xDecompressSafe, DecompressesACompleteBlock)
{
    const std::vector<u8> original = LzoSample();
    const std::vector<u8> compressed = gbxtest::LzoCompress(original);
    // Makes sure the sample really shrank, so that decompression has to rebuild repeated data and
    // not just copy literals.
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
    const std::vector<u8> compressed = gbxtest::LzoCompress(original);
    std::vector<u8> out(original.size());

    // One byte too little room must give an error, and the reported length may not exceed the
    // capacity passed in.
    u64 length = original.size() - 1;
    EXPECT_LT(Lzo1xDecompressSafe(compressed.data(), compressed.size(), out.data(), &length), 0);
    EXPECT_LE(length, original.size() - 1);

    // Cut before the end marker.
    length = out.size();
    EXPECT_LT(Lzo1xDecompressSafe(compressed.data(), compressed.size() - 3, out.data(), &length), 0);
    EXPECT_LE(length, original.size());

    // Input left over after the end marker is an error, even though the block before it is
    // complete.
    std::vector<u8> trailing = compressed;
    trailing.push_back(0);
    length = out.size();
    EXPECT_LT(Lzo1xDecompressSafe(trailing.data(), trailing.size(), out.data(), &length), 0);

    // In LZO1X a first byte above 17 opens with a run of that value minus 17 literals. 0xFF
    // therefore asks for 238 bytes while only 31 remain.
    std::vector<u8> garbage(32, 0xFF);
    length = out.size();
    EXPECT_LT(Lzo1xDecompressSafe(garbage.data(), garbage.size(), out.data(), &length), 0);

    // Empty input, a null source and a null destination fail with the length set to 0, so a caller
    // cannot mistake the old capacity for produced data. A null length pointer leaves nowhere to
    // report, and only the negative result remains.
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

}  // namespace lzo1x_decompress_test
