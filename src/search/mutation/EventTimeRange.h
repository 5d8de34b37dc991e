#pragma once

#include "inputs/events/InputEventList.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace quenwick {

// The positions [first, last) of a sorted list's events inside the inclusive
// time range, found by bisection.
struct EventTimeRange {
    std::size_t first = 0;
    std::size_t last = 0;
};

inline EventTimeRange FindEventTimeRange(const InputEventList& events, std::int64_t minimumTimeMs,
                                         std::int64_t maximumTimeMs)
{
    const auto first =
        std::lower_bound(events.begin(), events.end(), minimumTimeMs,
                         [](const InputEvent& event, std::int64_t timeMs) { return event.timeMs < timeMs; });
    const auto last =
        std::upper_bound(first, events.end(), maximumTimeMs,
                         [](std::int64_t timeMs, const InputEvent& event) { return timeMs < event.timeMs; });
    return {static_cast<std::size_t>(first - events.begin()), static_cast<std::size_t>(last - events.begin())};
}

}  // namespace quenwick
