#pragma once

#include <cstdint>
#include <string>

namespace quenwick {

// Milliseconds as hours:minutes:seconds, each at least two digits, rounded to
// whole milliseconds (negative and non-finite values show as zero), with
// ".", and the millisecond digits without trailing zeros, when they are not 0:
// 1500 gives "00:00:01.5".
std::string FormatDurationMs(double milliseconds);

// Nanoseconds as [[h:]mm:]s.nnnnnnnnn, the leading fields only when they are
// needed: 65500000000 gives "1:05.500000000".
std::string FormatNanosecondDuration(std::uint64_t nanoseconds);

}  // namespace quenwick
