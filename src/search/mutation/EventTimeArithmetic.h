#pragma once

#include <cstdint>
#include <limits>

// Mutator windows are signed 64-bit settings while event times are 32-bit,
// so sums near either end saturate instead of overflowing, and a time past
// the 32-bit timeline stays at its end.
namespace quenwick {

inline std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

inline std::int32_t EventTime(std::int64_t timeMs)
{
    if (timeMs > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (timeMs < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(timeMs);
}

}  // namespace quenwick
