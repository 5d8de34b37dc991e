/*
 * Checks that inflating a zlib stream yields exactly the declared number of bytes or fails with an
 * empty output. The tests go through a small wrapper and repeat their cases with several piece
 * sizes, since the way the work is split must not affect the result. Two tests look at the
 * vector's capacity instead of its contents, to show that memory follows the data that arrives and
 * not the declared size.
 */
#include "format/pack/PackInflate.h"
#include "support/pack/PackTestBytes.h"
#include "support/pack/PackWriter.h"

#include <gtest/gtest.h>

namespace pack_inflate_test {

using namespace DodoFormat;

using packtest::PatternBytes;

// Mixes tiny pieces, a page-sized one, one a byte above 64 KiB and the default, so that piece
// boundaries fall at different places in the stream.
constexpr std::size_t PieceSizes[] = {1, 3, 4096, 65537, DefaultInflatePiece};

bool Inflate(const std::vector<u8>& stream, u32 size, std::vector<u8>& out, std::size_t piece)
{
    // Passes null for an empty stream, because data() of an empty vector may or may not be null.
    return InflateExactly(stream.empty() ? nullptr : stream.data(), stream.size(), size, out, piece);
}

TEST(PackInflateTest, EveryPieceSizeGivesTheSameBytes)
{
    // 300000 bytes cross several growth steps of the output.
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{300000}}) {
        const std::vector<u8> content = PatternBytes(count, 5);
        const std::vector<u8> stream = testpack::ZlibCompress(content);
        for (const std::size_t piece : PieceSizes) {
            // The two old bytes must disappear. This matters most for a count of 0, where a
            // successful call has to leave the vector empty.
            std::vector<u8> out{9, 9};
            ASSERT_TRUE(Inflate(stream, static_cast<u32>(count), out, piece)) << count << " " << piece;
            EXPECT_EQ(out, content) << count << " " << piece;
        }
    }
}

TEST(PackInflateTest, TheOutputNeverHoldsMoreRoomThanTheDeclaredSize)
{
    // Past the first 64 KiB the output doubles; the last step stops at the size.
    for (const std::size_t count : {std::size_t{100000}, std::size_t{300000}}) {
        const std::vector<u8> stream = testpack::ZlibCompress(PatternBytes(count, 3));
        std::vector<u8> out;
        ASSERT_TRUE(Inflate(stream, static_cast<u32>(count), out, DefaultInflatePiece)) << count;
        // For 300000 bytes the room goes from 65536 to 131072 to 262144, and the next doubling,
        // 524288, is held to 300000. For 100000 the first doubling is already held to the size.
        EXPECT_EQ(out.capacity(), count);
    }
}

TEST(PackInflateTest, TheStreamMustFillTheDeclaredSizeExactly)
{
    const std::vector<u8> content = PatternBytes(5000, 1);
    const std::vector<u8> stream = testpack::ZlibCompress(content);
    std::vector<u8> trailing = stream;
    trailing.push_back(0);
    std::vector<u8> cut = stream;
    // A zlib stream ends with a four-byte checksum. Removing it leaves the compressed data whole
    // but the stream unfinished.
    cut.resize(stream.size() - 4);
    std::vector<u8> corrupt = stream;
    // Offset 2 is the first byte after the two-byte zlib header, so the damage hits the start of
    // the compressed data.
    corrupt[2] ^= 0xFFu;
    struct Case {
        const char* what;
        // The reference avoids copies, so the vectors above have to outlive the table. The
        // temporary made from {} in the last case lives as long as the array.
        const std::vector<u8>& stream;
        u32 size;
    };
    const Case cases[] = {
        {"short of the size", stream, 5001},
        {"beyond the size", stream, 4999},
        {"input after the end", trailing, 5000},
        {"cut", cut, 5000},
        {"corrupt", corrupt, 5000},
        {"empty input", {}, 0},
    };
    for (const Case& c : cases) {
        for (const std::size_t piece : PieceSizes) {
            // Starting with one byte shows that a failure clears the output, including anything
            // already inflated.
            std::vector<u8> out{1};
            EXPECT_FALSE(Inflate(c.stream, c.size, out, piece)) << c.what << " " << piece;
            EXPECT_TRUE(out.empty()) << c.what;
        }
    }
}

TEST(PackInflateTest, ALargeDeclaredSizeIsNotTakenBeforeTheDataArrives)
{
    const std::vector<u8> stream = testpack::ZlibCompress(PatternBytes(1000, 3));
    std::vector<u8> out;
    // Almost 4 GiB is declared but the stream ends after 1000 bytes, so the call fails for being
    // short. Reserving the declared size up front would show in the capacity checked below.
    EXPECT_FALSE(Inflate(stream, 0xFFFFFFFFu, out, DefaultInflatePiece));
    EXPECT_TRUE(out.empty());
    // The buffer kept its room: it never grew towards the declared size.
    EXPECT_LT(out.capacity(), std::size_t{1} << 20);
}

}  // namespace pack_inflate_test
