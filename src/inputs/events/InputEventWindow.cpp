/*
 * Swaps the part of a time-sorted event list that lies inside a window's time span for the
 * window's own events, and can tell the resulting size or number of changes without building the
 * list. One range search serves all three functions, so they agree on which base events give way.
 * The search is binary, so the base must already be sorted by time.
 */
#include "inputs/events/InputEventList.h"

#include <algorithm>
#include <cstddef>

namespace quenwick {

namespace {

// The base positions [first, last) that a window replaces.
struct WindowRange {
    std::size_t first = 0;
    std::size_t last = 0;
};

// Both ends of the span are inclusive: with base times 10, 20, 20, 30 and a window from 20 to 20
// the range is [1, 3). When no event lies inside, first equals last and marks the place to insert.
WindowRange FindWindowRange(const InputEventList& base, const InputEventWindow& window)
{
    const auto first = std::lower_bound(
        base.begin(), base.end(), window.minimumTimeMs,
        [](const InputEvent& event, std::int64_t timeMs) { return event.timeMs < timeMs; });
    const auto last = std::upper_bound(
        first, base.end(), window.maximumTimeMs,
        [](std::int64_t timeMs, const InputEvent& event) { return timeMs < event.timeMs; });
    return {static_cast<std::size_t>(first - base.begin()), static_cast<std::size_t>(last - base.begin())};
}

}  // namespace

InputEventList ApplyInputWindow(const InputEventList& base, const InputEventWindow& window)
{
    const WindowRange range = FindWindowRange(base, window);
    InputEventList applied;
    applied.reserve(base.size() - (range.last - range.first) + window.events.size());
    const auto at = [&](std::size_t position) { return base.begin() + static_cast<std::ptrdiff_t>(position); };
    applied.insert(applied.end(), base.begin(), at(range.first));
    applied.insert(applied.end(), window.events.begin(), window.events.end());
    applied.insert(applied.end(), at(range.last), base.end());
    return applied;
}

std::uint64_t AppliedInputWindowSize(const InputEventList& base, const InputEventWindow& window)
{
    const WindowRange range = FindWindowRange(base, window);
    return base.size() - (range.last - range.first) + window.events.size();
}

std::uint64_t CountInputWindowChanges(const InputEventList& base, const InputEventWindow& window)
{
    const WindowRange range = FindWindowRange(base, window);
    const std::size_t windowSize = window.events.size();
    const std::size_t appliedSize = base.size() - (range.last - range.first) + windowSize;
    const std::size_t shorter = std::min(base.size(), appliedSize);
    std::uint64_t changes = std::max(base.size(), appliedSize) - shorter;
    // Positions before range.first are the same in both lists, and the difference in length is
    // already counted.
    for (std::size_t k = range.first; k < shorter; ++k) {
        const std::size_t offset = k - range.first;
        // Past the window's events the base's tail resumes, shifted: with range [1, 3) and one
        // window event, position 2 is compared with base[3].
        const InputEvent& applied =
            offset < windowSize ? window.events[offset] : base[range.last + offset - windowSize];
        changes += SameInputEvent(base[k], applied) ? 0 : 1;
    }
    return changes;
}

}  // namespace quenwick
