#pragma once

#include "search/evaluation/CarPosition.h"
#include "search/evaluation/IterationEvaluator.h"
#include "search/evaluation/ScoreDescriptions.h"

#include <optional>

// What the box and the prism targets share: the first entry into a region,
// with the car taken to move on a straight segment between two ticks and the
// time interpolated at the first point of that segment inside the region.
namespace quenwick {

// The session of an entry-time target. Region: bool Contains(const
// WorldPoint&) const, and std::optional<double> EntryParameter(const
// WorldPoint& from, const WorldPoint& to) const for a segment that starts
// outside. A car that starts inside must leave and come back, and only the
// first entry counts.
template <class Region>
class RegionEntrySession final : public IterationEvaluationSession {
public:
    RegionEntrySession(const Region& region, const char* label) : region_(region), label_(label) {}

    std::optional<IterationScore> Evaluate(const std::optional<StateView>& previous, const StateView& current) override
    {
        if (entered_) {
            return std::nullopt;
        }
        const WorldPoint to = CarPosition(current);
        double entryTimeMs = 0.0;
        if (!previous) {
            if (!region_.Contains(to)) {
                return std::nullopt;
            }
            entryTimeMs = static_cast<double>(current.timeMs);
        } else {
            const WorldPoint from = CarPosition(*previous);
            if (region_.Contains(from)) {
                return std::nullopt;
            }
            const std::optional<double> parameter = region_.EntryParameter(from, to);
            if (!parameter) {
                return std::nullopt;
            }
            entryTimeMs = static_cast<double>(previous->timeMs) +
                          *parameter * static_cast<double>(current.timeMs - previous->timeMs);
        }
        entered_ = true;
        return IterationScore{entryTimeMs, entryTimeMs, FormatLabeledTime(label_, entryTimeMs)};
    }

private:
    Region region_;
    const char* label_;
    bool entered_ = false;
};

}  // namespace quenwick
