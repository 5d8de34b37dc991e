#pragma once

#include <chrono>
#include <cstdint>

namespace quenwick {

// Run times: monotonic nanoseconds.
inline std::int64_t MonotonicNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Condition times: the system clock's 100 ns units since 1970 in seconds,
// the clock the GPU search's condition times use too.
inline double WallClockSeconds()
{
    using HundredNanoseconds = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    const auto units = std::chrono::duration_cast<HundredNanoseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return static_cast<double>(units.count()) / 10'000'000.0;
}

// Statistics and live updates go out at most this often, except around improvements.
inline constexpr std::int64_t kPublicationIntervalNs = 100'000'000;

}  // namespace quenwick
