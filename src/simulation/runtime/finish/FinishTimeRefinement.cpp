#include "simulation/runtime/finish/FinishTimeRefinement.h"

#include "engine/core/binary32/Binary32.h"

#include <cmath>

namespace finish_time_refinement_detail {

constexpr double NanosecondsPerSecond = 1000000000.0;
constexpr u64 NanosecondsPerMillisecond = 1000000u;
// Bounds stay below 2^64 - 1 so that their ceiling fits the result.
constexpr double LargestBound = static_cast<double>(~u64{0} - 1u);

}  // namespace finish_time_refinement_detail

namespace refinement = finish_time_refinement_detail;

std::optional<vantorel::FinishTimeEstimate> RefineReplayFinishTime(const ReplayFinishSubstep& substep,
                                                                   const ReplayFinishProbe& probe)
{
    if (!probe || !std::isfinite(substep.substepStartSeconds) || substep.substepStartSeconds < 0.0
        || !std::isfinite(substep.substepDurationSeconds) || !(substep.substepDurationSeconds > 0.0f)) {
        return std::nullopt;
    }

    // Nanoseconds since simulation time 0, kept in doubles.
    const u64 tickStartNs = static_cast<u64>(substep.tickTimeMs) * refinement::NanosecondsPerMillisecond;
    double lower = static_cast<double>(tickStartNs) + substep.substepStartSeconds * refinement::NanosecondsPerSecond;
    double upper = lower + static_cast<double>(substep.substepDurationSeconds) * refinement::NanosecondsPerSecond;
    if (!std::isfinite(lower) || !std::isfinite(upper) || lower < 0.0 || !(lower < upper) || upper > refinement::LargestBound) {
        return std::nullopt;
    }
    if (!probe(substep.substepDurationSeconds)) {
        return std::nullopt;
    }

    const double substepStart = lower;
    for (;;) {
        const u64 first = static_cast<u64>(std::floor(lower)) + 1u;
        const u64 ceiling = static_cast<u64>(std::ceil(upper));
        if (ceiling == 0 || first >= ceiling) {
            break;
        }
        const u64 candidate = first + ((ceiling - 1u) - first) / 2u;
        const double partialSeconds = (static_cast<double>(candidate) - substepStart) / refinement::NanosecondsPerSecond;
        if (partialSeconds <= 0.0) {
            lower = static_cast<double>(candidate);
            continue;
        }
        if (probe(Binary32::FromDouble(partialSeconds))) {
            upper = static_cast<double>(candidate);
        } else {
            lower = static_cast<double>(candidate);
        }
    }

    vantorel::FinishTimeEstimate estimate;
    estimate.lowerBoundNs = static_cast<u64>(std::floor(lower));
    estimate.upperBoundNs = static_cast<u64>(std::ceil(upper));
    estimate.estimatedNs = estimate.upperBoundNs;
    if (!estimate.IsValid()) {
        return std::nullopt;
    }
    return estimate;
}
