#pragma once

#include "search/evaluation/CarPosition.h"
#include "search/evaluation/IterationEvaluator.h"
#include "search/evaluation/ScoreDescriptions.h"
#include "simulation/search_arithmetic/TargetScores.h"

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
    RegionEntrySession(const Region& region, const char* label) : entry_(MeasuredRegion{region}), label_(label) {}

    std::optional<IterationScore> Evaluate(const std::optional<StateView>& previous, const StateView& current) override
    {
        const vantorel::simulation::gpu_kernels::TickMeasure entry =
            previous ? entry_.Observe(true, CarPosition(*previous), previous->timeMs, CarPosition(current), current.timeMs)
                     : entry_.Observe(false, {}, 0, CarPosition(current), current.timeMs);
        if (!entry.present) {
            return std::nullopt;
        }
        return IterationScore{entry.value, entry.value, FormatLabeledTime(label_, entry.value)};
    }

private:
    // The region as the shared entry rule reads it.
    struct MeasuredRegion {
        Region region;

        bool Contains(const WorldPoint& point) const { return region.Contains(point); }
        vantorel::simulation::gpu_kernels::TickMeasure EntryParameter(const WorldPoint& from, const WorldPoint& to) const
        {
            const std::optional<double> parameter = region.EntryParameter(from, to);
            return parameter ? vantorel::simulation::gpu_kernels::TickMeasure{true, *parameter}
                             : vantorel::simulation::gpu_kernels::TickMeasure{};
        }
    };

    vantorel::simulation::gpu_kernels::RegionEntry<MeasuredRegion> entry_;
    const char* label_;
};

}  // namespace quenwick
