#pragma once

#include <cstdint>
#include <string>

namespace quenwick {

// Milliseconds as hours:minutes:seconds, each at least two digits, rounded to
// whole milliseconds (negative and non-finite values show as zero), with
// ".", and the millisecond digits without trailing zeros, when they are not 0:
// 1500 gives "00:00:01.5".
std::string FormatDurationMs(double milliseconds);

// The same text without its leading zero fields and the first field's
// leading zero, for labels in narrow columns: 1500 gives "1.5", 65500
// "1:05.5", 0 "0".
std::string FormatCompactDurationMs(double milliseconds);

// Nanoseconds as [[h:]mm:]s.nnnnnnnnn, the leading fields only when they are
// needed: 65500000000 gives "1:05.500000000".
std::string FormatNanosecondDuration(std::uint64_t nanoseconds);

}  // namespace quenwick
