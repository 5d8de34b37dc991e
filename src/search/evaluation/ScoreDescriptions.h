#pragma once

#include <string>

// The description texts of scores.
namespace quenwick {

// "Velocity: 123.456789 m/s at 00:00:05.23": the value with 9 significant
// digits, the unit after a blank unless it is empty, then the time.
std::string FormatMeasurementAt(const std::string& label, double value, const std::string& unit, double timeMs);

// "Volume entry time: 00:00:02.5".
std::string FormatLabeledTime(const std::string& label, double timeMs);

}  // namespace quenwick
