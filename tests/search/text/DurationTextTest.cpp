/*
 * Checks three ways of writing a duration as text. The full form always shows hours, minutes and
 * seconds, the compact form drops leading zero fields, and the nanosecond form does the same but
 * keeps nine decimals. The two millisecond forms trim trailing zeros from the fraction.
 */
#include "search/text/DurationText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quenwick {
namespace duration_text_test {

struct DurationCase {
    double milliseconds;
    const char* text;
};

TEST(DurationText, MillisecondsAsHoursMinutesAndSeconds)
{
    // Rounding to whole milliseconds comes before the split into fields, with halves going up. So
    // 999.5 becomes 1000 and carries into the seconds, and 2.5 becomes 3. Negative and non-finite
    // values are written as zero.
    const DurationCase cases[] = {
        {0, "00:00:00"},
        {1500, "00:00:01.5"},
        {61005, "00:01:01.005"},
        {999.5, "00:00:01"},
        {0.4, "00:00:00"},
        {3600000, "01:00:00"},
        {360000000, "100:00:00"},
        {-20, "00:00:00"},
        {50, "00:00:00.05"},
        {100, "00:00:00.1"},
        {5230, "00:00:05.23"},
        {2.5, "00:00:00.003"},
        {std::nan(""), "00:00:00"},
        {std::numeric_limits<double>::infinity(), "00:00:00"},
    };
    for (const DurationCase& c : cases) {
        EXPECT_EQ(FormatDurationMs(c.milliseconds), c.text) << c.milliseconds;
    }
}

TEST(DurationText, HugeValuesSaturateInsteadOfOverflowing)
{
    // The largest signed 64-bit millisecond count.
    EXPECT_EQ(FormatDurationMs(1e300), "2562047788015:12:55.807");
    // The largest double is finite, so it saturates; infinity gives zero instead.
    EXPECT_EQ(FormatDurationMs(std::numeric_limits<double>::max()), FormatDurationMs(1e300));
}

TEST(DurationText, CompactDurationsDropTheLeadingZeroFields)
{
    // The first field shown has no padding but the later ones keep two digits, so 65500 is 1:05.5
    // and 36005000 is 10:00:05 with its empty minutes.
    const DurationCase cases[] = {
        {0, "0"},
        {500, "0.5"},
        {1500, "1.5"},
        {10000, "10"},
        {59990, "59.99"},
        {60000, "1:00"},
        {65500, "1:05.5"},
        {600000, "10:00"},
        {3600000, "1:00:00"},
        {36005000, "10:00:05"},
        {360000000, "100:00:00"},
        {-20, "0"},
    };
    for (const DurationCase& c : cases) {
        EXPECT_EQ(FormatCompactDurationMs(c.milliseconds), c.text) << c.milliseconds;
    }
}

TEST(DurationText, NanosecondDurationsShowOnlyTheFieldsTheyNeed)
{
    EXPECT_EQ(FormatNanosecondDuration(5250000000ULL), "5.250000000");
    EXPECT_EQ(FormatNanosecondDuration(65500000000ULL), "1:05.500000000");
    // 3723 s is 1 h, 2 min and 3 s, and the last nanosecond must survive in the ninth decimal.
    EXPECT_EQ(FormatNanosecondDuration(3723000000001ULL), "1:02:03.000000001");
    EXPECT_EQ(FormatNanosecondDuration(0), "0.000000000");
    EXPECT_EQ(FormatNanosecondDuration(3600000000000ULL), "1:00:00.000000000");
    // The whole unsigned range is accepted, with no saturation below its largest value.
    EXPECT_EQ(FormatNanosecondDuration(UINT64_MAX), "5124095:34:33.709551615");
}

}  // namespace duration_text_test
}  // namespace quenwick
