#pragma once

#include <cmath>

namespace binary32_test {

// True when the long double value lies too close to a binary32 rounding
// midpoint for its own error to be ignored: elsewhere its narrowing is the
// correctly rounded result, so the C library's long double functions can
// serve as an oracle.
inline bool NearMidpoint(long double exact)
{
    const float nearest = static_cast<float>(exact);
    const long double low = static_cast<long double>(nearest);
    const float other = std::nextafter(nearest, exact < low ? -INFINITY : INFINITY);
    const long double gap = std::fabs(static_cast<long double>(other) - low);
    const long double midpoint = (low + static_cast<long double>(other)) / 2.0L;
    return std::fabs(exact - midpoint) < gap / 1024.0L;
}

}  // namespace binary32_test
