#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/Binary32Narrowing.h"
#include "vantorel/finish_time/FinishTimeEstimate.h"

// The finish instant to the nanosecond by bisection over the collision
// substep in which the race became completed, for the reference runtime and
// the GPU kernels alike: a probe reruns the substep from its start for a
// partial duration and tells whether the race is then completed.
namespace vantorel::simulation::gpu_kernels {

struct FinishSubstep {
    // The simulation time at which the finishing tick's step ends.
    u32 tickTimeMs = 0;
    // Elapsed time within the tick at which the substep starts.
    double substepStartSeconds = 0.0;
    float substepDurationSeconds = 0.0f;
};

struct FinishBisection {
    // False when the inputs are unusable, when the whole substep does not
    // finish the race, or when no one-nanosecond bracket results.
    bool found = false;
    FinishTimeEstimate estimate;
};

namespace finish_time_bisection_detail {

inline constexpr double NanosecondsPerSecond = 1000000000.0;
inline constexpr u64 NanosecondsPerMillisecond = 1000000u;
// Bounds stay below 2^64 - 1 so that their ceiling fits the result.
inline constexpr double LargestBound = static_cast<double>(~u64{0} - 1u);

VANTOREL_HOST_DEVICE inline bool Finite(double x)
{
    return x - x == 0.0;
}

// Floor and ceiling of a bound, which is never negative nor past LargestBound.
VANTOREL_HOST_DEVICE inline u64 Floor(double bound)
{
    return static_cast<u64>(bound);
}

VANTOREL_HOST_DEVICE inline u64 Ceiling(double bound)
{
    const u64 truncated = static_cast<u64>(bound);
    return static_cast<double>(truncated) < bound ? truncated + 1u : truncated;
}

}  // namespace finish_time_bisection_detail

// probe(float durationSeconds) -> bool; each call starts again from the
// substep's start, and a duration that finishes is assumed to finish for
// every longer one. Counted from the tick's time plus the substep's start.
template <typename Probe>
VANTOREL_HOST_DEVICE FinishBisection BisectFinishTime(const FinishSubstep& substep, Probe&& probe)
{
    namespace d = finish_time_bisection_detail;
    FinishBisection result;
    if (!d::Finite(substep.substepStartSeconds) || substep.substepStartSeconds < 0.0 ||
        !d::Finite(static_cast<double>(substep.substepDurationSeconds)) || !(substep.substepDurationSeconds > 0.0f)) {
        return result;
    }

    // Nanoseconds since simulation time 0, kept in doubles.
    const u64 tickStartNs = static_cast<u64>(substep.tickTimeMs) * d::NanosecondsPerMillisecond;
    double lower = static_cast<double>(tickStartNs) + substep.substepStartSeconds * d::NanosecondsPerSecond;
    double upper = lower + static_cast<double>(substep.substepDurationSeconds) * d::NanosecondsPerSecond;
    if (!d::Finite(lower) || !d::Finite(upper) || lower < 0.0 || !(lower < upper) || upper > d::LargestBound) {
        return result;
    }
    if (!probe(substep.substepDurationSeconds)) {
        return result;
    }

    const double substepStart = lower;
    for (;;) {
        const u64 first = d::Floor(lower) + 1u;
        const u64 ceiling = d::Ceiling(upper);
        if (ceiling == 0 || first >= ceiling) {
            break;
        }
        const u64 candidate = first + ((ceiling - 1u) - first) / 2u;
        const double partialSeconds = (static_cast<double>(candidate) - substepStart) / d::NanosecondsPerSecond;
        if (partialSeconds <= 0.0) {
            lower = static_cast<double>(candidate);
            continue;
        }
        if (probe(Binary32::NarrowDouble(partialSeconds))) {
            upper = static_cast<double>(candidate);
        } else {
            lower = static_cast<double>(candidate);
        }
    }

    result.estimate.lowerBoundNs = d::Floor(lower);
    result.estimate.upperBoundNs = d::Ceiling(upper);
    result.estimate.estimatedNs = result.estimate.upperBoundNs;
    result.found = result.estimate.lowerBoundNs < result.estimate.upperBoundNs &&
                   result.estimate.upperBoundNs - result.estimate.lowerBoundNs == 1 &&
                   result.estimate.estimatedNs == result.estimate.upperBoundNs;
    return result;
}

}  // namespace vantorel::simulation::gpu_kernels
