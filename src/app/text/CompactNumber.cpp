/*
 * Shortens a number to a scaled value and a suffix by picking the largest unit that fits its
 * magnitude, then rounding to two decimals.
 */
#include "app/text/CompactNumber.h"

#include <array>
#include <cmath>

namespace quenwick::app {

namespace compact_number_detail {

struct Unit {
    double divisor;
    const char* suffix;
};

constexpr std::array<Unit, 6> kUnits{{{1.0, ""}, {1e3, "k"}, {1e6, "M"}, {1e9, "B"}, {1e12, "T"}, {1e15, "Q"}}};

double scaledTo(double value, const Unit& unit)
{
    // std::round takes halfway cases away from zero.
    return std::round(value / unit.divisor * 100.0) / 100.0;
}

}  // namespace compact_number_detail

QString FormatCompactNumber(double value)
{
    using namespace compact_number_detail;
    if (!std::isfinite(value)) {
        return QString::number(value, 'g', 6);
    }
    const double magnitude = std::fabs(value);
    std::size_t unit = 0;
    // The magnitude picks the unit, so -2500 becomes "-2.50k".
    while (unit + 1 < kUnits.size() && kUnits[unit + 1].divisor <= magnitude) {
        ++unit;
    }
    double scaled = scaledTo(value, kUnits[unit]);
    // 999.999 rounds to 1000.00: show it as 1.00k instead.
    if (unit + 1 < kUnits.size() && std::fabs(scaled) >= 1000.0) {
        ++unit;
        scaled = scaledTo(value, kUnits[unit]);
    }
    // Whole numbers are tested before rounding: 999 gives "999", but 999.5 gives "999.50".
    if (unit == 0 && value == std::floor(value)) {
        return QString::number(value, 'f', 0);
    }
    return QString::number(scaled, 'f', 2) + QLatin1String(kUnits[unit].suffix);
}

}  // namespace quenwick::app
