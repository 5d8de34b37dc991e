#pragma once

#include <QtCore/QString>

namespace quenwick::app {

// A count or a rate in at most a few characters: whole numbers below 1000
// as they are, anything else with two decimals and the suffix k, M, B, T
// or Q ("2.35M"); "nan", "inf" and "-inf" for what is not finite.
QString FormatCompactNumber(double value);

}  // namespace quenwick::app
