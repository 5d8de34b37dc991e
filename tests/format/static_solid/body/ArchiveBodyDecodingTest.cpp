/*
 * Checks the decoding of a whole stored body in one call, either copied as it is or inflated with
 * zlib. Each test describes the stored bytes with a range, hands both to DecodeArchiveBody and
 * looks at the output buffer. The declared sizes must match the data exactly, and any disagreement
 * makes the call fail. The ranges are all unencrypted, and the first argument is null in every
 * call.
 */
#include "format/static_solid/body/ArchiveBodyBuffer.h"
#include "format/static_solid/body/ArchiveBodyDecoding.h"
#include "format/static_solid/body/PackEntryBodyRange.h"
#include "support/pack/PackWriter.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace archive_body_decoding_test {

using DodoFormat::ArchiveBodyBuffer;
using DodoFormat::ArchiveMemorySpan;
using DodoFormat::PackEntryBodyRange;

// The bytes count up from 7 and wrap from 255 to 0, so longer inputs repeat and compress well.
std::vector<u8> Counting(std::size_t size)
{
    std::vector<u8> bytes(size);
    std::iota(bytes.begin(), bytes.end(), u8{7});
    return bytes;
}

// A compressed size of 0 stands for a body stored without compression.
PackEntryBodyRange ClearRange(u32 uncompressed, u32 compressed)
{
    PackEntryBodyRange range;
    range.uncompressedSize = uncompressed;
    range.compressedSize = compressed;
    range.compressed = compressed != 0;
    range.encrypted = false;
    // PayloadSize is asked last, once the sizes and flags of the range are in place.
    range.storedSize = range.PayloadSize();
    return range;
}

ArchiveMemorySpan SpanOf(const std::vector<u8>& bytes)
{
    return ArchiveMemorySpan::From(bytes.data(), static_cast<u32>(bytes.size()));
}

TEST(DecodeArchiveBody, CopiesAPlainPayload)
{
    const std::vector<u8> stored = Counting(40);
    ArchiveBodyBuffer out;
    ASSERT_TRUE(DodoFormat::DecodeArchiveBody(nullptr, ClearRange(40, 0), SpanOf(stored), &out));
    std::vector<u8> back;
    ASSERT_TRUE(out.CopyTo(back));
    EXPECT_EQ(back, stored);
}

TEST(DecodeArchiveBody, InflatesToExactlyTheDeclaredSize)
{
    const std::vector<u8> plain = Counting(5000);
    const std::vector<u8> stored = testpack::ZlibCompress(plain);
    const u32 compressedSize = static_cast<u32>(stored.size());
    ArchiveBodyBuffer out;
    ASSERT_TRUE(DodoFormat::DecodeArchiveBody(nullptr, ClearRange(5000, compressedSize), SpanOf(stored), &out));
    std::vector<u8> back;
    ASSERT_TRUE(out.CopyTo(back));
    EXPECT_EQ(back, plain);

    // Declared larger or smaller than the stream, the body is refused.
    EXPECT_FALSE(DodoFormat::DecodeArchiveBody(nullptr, ClearRange(5001, compressedSize), SpanOf(stored), &out));
    // The buffer held the 5000 good bytes from the call above. A failed call must not leave them
    // looking like a result.
    EXPECT_FALSE(out.IsValid());
    EXPECT_FALSE(DodoFormat::DecodeArchiveBody(nullptr, ClearRange(4999, compressedSize), SpanOf(stored), &out));
}

TEST(DecodeArchiveBody, RefusesDamagedAndShortPayloads)
{
    const std::vector<u8> plain = Counting(3000);
    const std::vector<u8> compressed = testpack::ZlibCompress(plain);
    const u32 size = static_cast<u32>(compressed.size());
    ArchiveBodyBuffer out;

    // One byte is missing from the payload, while the range still declares the full compressed
    // size.
    const std::vector<u8> truncated(compressed.begin(), compressed.end() - 1);
    EXPECT_FALSE(DodoFormat::DecodeArchiveBody(nullptr, ClearRange(3000, size), SpanOf(truncated), &out));

    // The stream ends before the payload does.
    std::vector<u8> trailing = compressed;
    trailing.push_back(0);
    // The declared size grows along with the extra byte, so the sizes agree and only the early end
    // of the stream can give the mismatch away.
    EXPECT_FALSE(DodoFormat::DecodeArchiveBody(nullptr, ClearRange(3000, size + 1), SpanOf(trailing), &out));

    std::vector<u8> damaged = compressed;
    // Flipping bits in one byte leaves all the sizes correct, so the fault has to be noticed while
    // inflating or by the stream's checksum.
    damaged[size / 2] ^= 0x5A;
    EXPECT_FALSE(DodoFormat::DecodeArchiveBody(nullptr, ClearRange(3000, size), SpanOf(damaged), &out));

    EXPECT_FALSE(DodoFormat::DecodeArchiveBody(nullptr, ClearRange(3000, size), ArchiveMemorySpan{}, &out));
    EXPECT_FALSE(DodoFormat::DecodeArchiveBody(nullptr, ClearRange(3000, size), SpanOf(compressed), nullptr));
}

TEST(DecodeArchiveBody, RefusesADeclaredSizeBeyondTheBodyLimit)
{
    const std::vector<u8> stored = testpack::ZlibCompress(std::vector<u8>(1024, 0));
    // The stored stream is small and valid, but the range claims one byte more than the largest
    // body allowed.
    const PackEntryBodyRange range = ClearRange(PackEntryBodyRange::MaxBodySize + 1, static_cast<u32>(stored.size()));
    ArchiveBodyBuffer out;
    EXPECT_FALSE(DodoFormat::DecodeArchiveBody(nullptr, range, SpanOf(stored), &out));
}

}  // namespace archive_body_decoding_test
