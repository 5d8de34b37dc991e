#pragma once

#include "search/evaluation/CarPosition.h"
#include "search/evaluation/IterationEvaluator.h"
#include "search/evaluation/ScoreDescriptions.h"

#include <optional>

// What the box and the prism targets share: the first entry into a region,
// with the car taken to move on a straight segment between two ticks and the
// time interpolated at the first point of that segment inside the region.
namespace quenwick {

// Region: bool Contains(const WorldPoint&) const, and
// std::optional<double> EntryParameter(const WorldPoint& from, const WorldPoint& to) const
// for a segment that starts outside. A car that starts inside must leave and
// come back, and only the first entry counts.
template <class Region>
std::optional<IterationScore> EvaluateRegionEntry(const Region& region, const char* label, bool& entered,
                                                  const std::optional<StateView>& previous, const StateView& current)
{
    if (entered) {
        return std::nullopt;
    }
    const WorldPoint to = CarPosition(current);
    double entryTimeMs = 0.0;
    if (!previous) {
        if (!region.Contains(to)) {
            return std::nullopt;
        }
        entryTimeMs = static_cast<double>(current.timeMs);
    } else {
        const WorldPoint from = CarPosition(*previous);
        if (region.Contains(from)) {
            return std::nullopt;
        }
        const std::optional<double> parameter = region.EntryParameter(from, to);
        if (!parameter) {
            return std::nullopt;
        }
        entryTimeMs =
            static_cast<double>(previous->timeMs) + *parameter * static_cast<double>(current.timeMs - previous->timeMs);
    }
    entered = true;
    return IterationScore{entryTimeMs, entryTimeMs, FormatLabeledTime(label, entryTimeMs)};
}

}  // namespace quenwick
