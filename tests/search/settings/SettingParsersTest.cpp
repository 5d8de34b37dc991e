/*
 * Checks how setting texts become numbers and switches, how the keys of a settings map are
 * compared with the defaults, and how a time window is validated. The parsers return an empty
 * optional for a refused text and read the whole text or nothing, so spaces or trailing characters
 * are not skipped. The two checks work the other way round: empty means valid, and otherwise they
 * name the first problem found.
 */
#include "search/settings/SettingKeys.h"
#include "search/settings/SettingParsers.h"
#include "search/settings/TimeWindowCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace quenwick {
namespace setting_parsers_test {

// An empty analog value means that the text must be refused.
struct SteeringCase {
    const char* text;
    std::optional<std::int32_t> analog;
};

TEST(SettingParsers, SteeringFractionsRoundHalfAwayFromZero)
{
    // A fraction is scaled by 65536 and rounded: -0.15 gives -9830.4 and so -9830, and 1e-1 gives
    // 6553.6 and so 6554. Values outside -1 to 1 are refused, not clamped.
    const SteeringCase cases[] = {
        {"-0.15", -9830}, {"0.2", 13107}, {"1", 65536},  {"-1", -65536}, {"1e-1", 6554}, {"0", 0},
        {"0.5", 32768},   {".5", 32768},  {"1.5", {}},   {" 0.1", {}},   {"0.1 ", {}},   {"", {}},
        {"inf", {}},      {"nan", {}},    {"1e400", {}}, {"0.1x", {}},   {"0,1", {}},
    };
    for (const SteeringCase& c : cases) {
        EXPECT_EQ(ParseSteeringFraction(c.text), c.analog) << '"' << c.text << '"';
    }
    // Halfway: 0.5 / 65536 exactly, then its negation.
    EXPECT_EQ(ParseSteeringFraction("0.00000762939453125"), 1);
    EXPECT_EQ(ParseSteeringFraction("-0.00000762939453125"), -1);
}

TEST(SettingParsers, RealsAreReadWholeInTheClassicLocale)
{
    EXPECT_EQ(ParseRealSetting("-12.5e2"), -1250.0);
    EXPECT_EQ(ParseRealSetting("+3"), 3.0);
    // A number too small for a double becomes zero, while one too large, such as 1e309 below, is
    // refused.
    EXPECT_EQ(ParseRealSetting("1e-400"), 0.0);
    for (const char* refused : {"", " 1", "1 ", "1e", "1.2.3", "Infinity", "NAN", "1e309", "0x10", "--1"}) {
        EXPECT_FALSE(ParseRealSetting(refused)) << '"' << refused << '"';
    }
}

TEST(SettingParsers, IntegersArePlainDigitsWithinTheirRange)
{
    // The largest 32-bit value; one more is refused below instead of wrapping to 0.
    EXPECT_EQ(ParseCountSetting("4294967295"), 4294967295u);
    EXPECT_EQ(ParseCountSetting("0007"), 7u);
    EXPECT_EQ(ParseDurationSetting("9223372036854775807"), INT64_MAX);
    for (const char* refused : {"4294967296", "+1", "-1", " 1", "1 ", "", "1.0", "1e3"}) {
        EXPECT_FALSE(ParseCountSetting(refused)) << '"' << refused << '"';
    }
    EXPECT_FALSE(ParseDurationSetting("9223372036854775808"));
    EXPECT_FALSE(ParseDurationSetting("-5"));
    // The limit itself is allowed. At UINT64_MAX an overflow has to be noticed while the digits
    // are read, because the wrapped result would look like a small valid number.
    EXPECT_EQ(ParsePlainDecimal("18446744073709551615", UINT64_MAX), UINT64_MAX);
    EXPECT_FALSE(ParsePlainDecimal("18446744073709551616", UINT64_MAX));
}

TEST(SettingParsers, SwitchesAreExact)
{
    EXPECT_EQ(ParseBoolSetting("true"), true);
    EXPECT_EQ(ParseBoolSetting("1"), true);
    EXPECT_EQ(ParseBoolSetting("false"), false);
    EXPECT_EQ(ParseBoolSetting("0"), false);
    for (const char* refused : {"True", "TRUE", "yes", "", " 1", "01"}) {
        EXPECT_FALSE(ParseBoolSetting(refused)) << '"' << refused << '"';
    }
}

TEST(SettingParsers, TargetReadersTreatAnAbsentKeyAsUnreadable)
{
    const SettingsMap settings{{"a", "12"}, {"b", "-1.5"}, {"c", " 3"}};
    EXPECT_EQ(ReadIntegerSetting(settings, "a"), 12);
    // The same text -1.5 is a readable number but not an integer, so the reader chosen decides.
    EXPECT_FALSE(ReadIntegerSetting(settings, "b"));
    EXPECT_FALSE(ReadIntegerSetting(settings, "missing"));
    EXPECT_EQ(ReadNumberSetting(settings, "b"), -1.5);
    EXPECT_FALSE(ReadNumberSetting(settings, "c"));
    EXPECT_FALSE(ReadNumberSetting(settings, "missing"));
}

TEST(SettingKeys, MissingKeysComeBeforeUnknownOnesInKeyOrder)
{
    const SettingsMap defaults{{"a", "1"}, {"c", "1"}};
    EXPECT_EQ(CheckSettingKeys({{"a", "x"}, {"c", "y"}}, defaults), std::nullopt);
    EXPECT_EQ(CheckSettingKeys({{"b", "x"}, {"z", "y"}}, defaults), "missing setting: a");
    // The missing c is reported although z is unknown too.
    EXPECT_EQ(CheckSettingKeys({{"a", "x"}, {"z", "y"}}, defaults), "missing setting: c");
    // The map sorts its keys, so b is named before d even though d is written first.
    EXPECT_EQ(CheckSettingKeys({{"a", "x"}, {"c", "y"}, {"d", ""}, {"b", ""}}, defaults), "unknown setting: b");
}

struct WindowCase {
    std::int64_t minimum;
    std::int64_t maximum;
    std::uint32_t tick;
    bool allowZero;
    std::optional<std::string> error;
};

TEST(TimeWindowCheck, StopsAtTheFirstFailure)
{
    // Rows that break several rules show the order of the checks. 5 to 2 with a zero tick reports
    // the tick, and 5 to 20 with a tick of 10 reports the minimum, not the alignment. A window of
    // a single time, 10 to 10, is valid.
    const WindowCase cases[] = {
        {10, 20, 10, false, std::nullopt},
        {0, 20, 10, true, std::nullopt},
        {10, 10, 10, false, std::nullopt},
        {5, 2, 0, false, "tick duration must be greater than zero"},
        {0, 20, 10, false, "p minimum must be at least one tick"},
        {5, 20, 10, false, "p minimum must be at least one tick"},
        {-10, 20, 10, true, "p minimum must not be negative"},
        {30, 20, 10, false, "p maximum must not precede minimum"},
        {15, 20, 10, false, "p times must align to whole ticks"},
        {10, 25, 10, false, "p times must align to whole ticks"},
    };
    for (const WindowCase& c : cases) {
        EXPECT_EQ(ValidateTimeWindow(c.minimum, c.maximum, c.tick, "p", c.allowZero), c.error)
            << c.minimum << ".." << c.maximum << " tick " << c.tick;
    }
}

}  // namespace setting_parsers_test
}  // namespace quenwick
