/*
 * Pins the text of measurements and times, including the dropped trailing zeros and the missing
 * unit.
 */
#include "search/evaluation/ScoreDescriptions.h"

#include <gtest/gtest.h>

namespace quenwick {
namespace score_descriptions_test {

TEST(ScoreDescriptions, MeasurementsShowNineSignificantDigits)
{
    EXPECT_EQ(FormatMeasurementAt("Velocity", 123.456789, "m/s", 5230), "Velocity: 123.456789 m/s at 00:00:05.23");
    EXPECT_EQ(FormatMeasurementAt("Distance", 1.0 / 3.0, "", 0), "Distance: 0.333333333 at 00:00:00");
    EXPECT_EQ(FormatMeasurementAt("Big", 1234567890123.0, "m", 1), "Big: 1.23456789e+12 m at 00:00:00.001");
    // Half a millisecond rounds up: 2502.5 becomes 2503, where rounding to even would give 2502.
    EXPECT_EQ(FormatLabeledTime("Volume entry time", 2502.5), "Volume entry time: 00:00:02.503");
}

}  // namespace score_descriptions_test
}  // namespace quenwick
