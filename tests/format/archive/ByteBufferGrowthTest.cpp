/*
 * Checks that appending to and resizing a byte vector report failure through their result and
 * leave the contents as they were.
 */
#include "format/archive/ByteBufferGrowth.h"

#include <gtest/gtest.h>

namespace byte_buffer_growth_test {

using namespace DodoFormat;

TEST(ByteBufferGrowth, AppendChecksItsInputs)
{
    std::vector<u8> buffer = {1, 2};
    // Null is accepted when there is nothing to copy and refused otherwise.
    EXPECT_TRUE(TryAppendBytes(buffer, nullptr, 0));
    EXPECT_EQ(buffer, (std::vector<u8>{1, 2}));
    EXPECT_FALSE(TryAppendBytes(buffer, nullptr, 1));
    EXPECT_EQ(buffer, (std::vector<u8>{1, 2}));

    const u8 more[] = {3, 4, 5};
    EXPECT_TRUE(TryAppendBytes(buffer, more, sizeof more));
    EXPECT_EQ(buffer, (std::vector<u8>{1, 2, 3, 4, 5}));

    // The total of 5 + max_size() must be rejected before copying starts, since the source holds
    // just three bytes.
    EXPECT_FALSE(TryAppendBytes(buffer, more, buffer.max_size()));
    EXPECT_EQ(buffer.size(), 5u);
}

TEST(ByteBufferGrowth, ResizeZeroFillsAndTruncates)
{
    std::vector<u8> buffer = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_TRUE(TryResizeBytes(buffer, 4));
    EXPECT_EQ(buffer, (std::vector<u8>{1, 2, 3, 4}));

    buffer = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_TRUE(TryResizeBytes(buffer, 12));
    EXPECT_EQ(buffer, (std::vector<u8>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0}));
}

TEST(ByteBufferGrowth, FailedGrowthKeepsTheContents)
{
    std::vector<u8> buffer = {7, 8};
    // A direct resize to this size would throw std::length_error; here it has to come back as
    // false.
    EXPECT_FALSE(TryResizeBytes(buffer, buffer.max_size() + 1));
    EXPECT_EQ(buffer, (std::vector<u8>{7, 8}));
}

}  // namespace byte_buffer_growth_test
