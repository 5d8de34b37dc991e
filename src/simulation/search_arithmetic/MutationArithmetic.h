#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"

// Mutator windows are signed 64-bit settings while event times are 32-bit,
// so sums near either end saturate instead of overflowing, and a time past
// the 32-bit timeline stays at its end.
namespace vantorel::simulation::gpu_kernels {

inline constexpr s32 MinimumAnalogInput = -65536;
inline constexpr s32 MaximumAnalogInput = 65536;
inline constexpr s64 LatestEventTimeMs = 2147483647;
inline constexpr s64 EarliestEventTimeMs = -2147483647 - 1;

VANTOREL_HOST_DEVICE inline s64 ClampAnalog(s64 value)
{
    return value < MinimumAnalogInput ? MinimumAnalogInput : value > MaximumAnalogInput ? MaximumAnalogInput : value;
}

VANTOREL_HOST_DEVICE inline s64 SaturatingTimeSum(s64 a, s64 b)
{
    constexpr s64 largest = 9223372036854775807;
    if (b > 0 && a > largest - b) {
        return largest;
    }
    if (b < 0 && a < -largest - 1 - b) {
        return -largest - 1;
    }
    return a + b;
}

VANTOREL_HOST_DEVICE inline s32 EventTimeOf(s64 timeMs)
{
    return static_cast<s32>(timeMs > LatestEventTimeMs ? LatestEventTimeMs
                            : timeMs < EarliestEventTimeMs ? EarliestEventTimeMs
                                                           : timeMs);
}

// Down to the tick; times at or below 0 give 0, a tick of 0 leaves the time.
VANTOREL_HOST_DEVICE inline s64 SnapToTick(s64 timeMs, u32 tickMs)
{
    if (tickMs == 0) {
        return timeMs;
    }
    return timeMs <= 0 ? 0 : timeMs / tickMs * tickMs;
}

// Rounded half away from zero, as llround.
VANTOREL_HOST_DEVICE inline s64 RoundHalfAway(double x)
{
    const auto whole = static_cast<s64>(x);
    const double fraction = x - static_cast<double>(whole);
    if (fraction >= 0.5) {
        return whole + 1;
    }
    if (fraction <= -0.5) {
        return whole - 1;
    }
    return whole;
}

}  // namespace vantorel::simulation::gpu_kernels
