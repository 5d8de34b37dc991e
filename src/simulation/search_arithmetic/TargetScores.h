#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/DoubleInverseTrig.h"
#include "engine/core/binary32/DoubleSqrt.h"

// The measures of the evaluation targets that have a GPU form, in double
// precision over the car's single-precision state widened first: the CPU
// targets and the GPU's scoring compute them with this one code, so a
// candidate scores the same on both.
namespace vantorel::simulation::gpu_kernels {

// A world position or vector in metres.
struct ScorePoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// A measure at one tick, or none when the target has nothing to report.
struct TickMeasure {
    bool present = false;
    double value = 0.0;
};

// Speeds and directions at most this long count as zero.
inline constexpr double ScoreZeroLength = 1e-12;

namespace target_scores_detail {

inline constexpr double Parallel = 1e-12;

// std::min and std::max, NaN handling included.
VANTOREL_HOST_DEVICE inline double Smaller(double a, double b)
{
    return b < a ? b : a;
}

VANTOREL_HOST_DEVICE inline double Larger(double a, double b)
{
    return a < b ? b : a;
}

VANTOREL_HOST_DEVICE inline double Magnitude(double x)
{
    return BitCast<double>(BitCast<u64>(x) & ~(u64{1} << 63));
}

}  // namespace target_scores_detail

VANTOREL_HOST_DEVICE inline double ScoreLength(double x, double y, double z)
{
    return binary32_detail::DoubleSqrt((x * x + y * y) + z * z);
}

VANTOREL_HOST_DEVICE inline double ScoreDistance(const ScorePoint& a, const ScorePoint& b)
{
    return ScoreLength(a.x - b.x, a.y - b.y, a.z - b.z);
}

// The velocity target: the speed, or its projection on the unit direction;
// with alignment (or projection) none while the velocity points less along
// the direction than the minimum alignment.
struct VelocityMeasure {
    bool projected = false;
    bool alignmentEnabled = false;
    ScorePoint direction;
    double minimumAlignment = 0.0;

    VANTOREL_HOST_DEVICE TickMeasure operator()(const ScorePoint& velocity) const
    {
        const double speed = ScoreLength(velocity.x, velocity.y, velocity.z);
        double score = speed;
        if (projected || alignmentEnabled) {
            const double alignment =
                speed <= ScoreZeroLength
                    ? 0.0
                    : ((velocity.x / speed) * direction.x + (velocity.y / speed) * direction.y) +
                          (velocity.z / speed) * direction.z;
            if (alignment < minimumAlignment) {
                return {};
            }
            if (projected) {
                score = (velocity.x * direction.x + velocity.y * direction.y) + velocity.z * direction.z;
            }
        }
        return {true, score};
    }
};

// An orientation as a quaternion's components.
struct ScoreRotation {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 1.0;
};

struct PoseError {
    // Metres.
    double position = 0.0;
    // Radians.
    double rotation = 0.0;
    double score = 0.0;
};

// The pose target: the distance from the wanted position blended with the
// angle from the wanted orientation, q and -q being one orientation. The
// angle's arc cosine is the library's own, so host and device agree to the
// bit; a NaN stays NaN.
struct PoseMeasure {
    ScorePoint position;
    ScoreRotation rotation;
    // In [0, 1]: the rotation's share.
    double rotationWeight = 0.0;

    VANTOREL_HOST_DEVICE PoseError Error(const ScorePoint& carPosition, const ScoreRotation& carRotation) const
    {
        PoseError error;
        error.position = ScoreDistance(carPosition, position);
        const double dot = ((carRotation.x * rotation.x + carRotation.y * rotation.y) + carRotation.z * rotation.z) +
                           carRotation.w * rotation.w;
        const double absoluteDot = target_scores_detail::Magnitude(dot);
        const double cosine = absoluteDot > 1.0 ? 1.0 : absoluteDot;
        error.rotation = 2.0 * binary32_detail::DoubleAcos(cosine);
        error.score = (1.0 - rotationWeight) * error.position + rotationWeight * error.rotation;
        return error;
    }

    VANTOREL_HOST_DEVICE TickMeasure operator()(const ScorePoint& carPosition, const ScoreRotation& carRotation) const
    {
        return {true, Error(carPosition, carRotation).score};
    }
};

// An axis-aligned box, bounds included.
struct ScoreBox {
    ScorePoint minimum;
    ScorePoint maximum;

    VANTOREL_HOST_DEVICE bool Contains(const ScorePoint& p) const
    {
        return p.x >= minimum.x && p.x <= maximum.x && p.y >= minimum.y && p.y <= maximum.y && p.z >= minimum.z &&
               p.z <= maximum.z;
    }

    // Where a segment from outside first touches the box, in [0, 1].
    VANTOREL_HOST_DEVICE TickMeasure EntryParameter(const ScorePoint& from, const ScorePoint& to) const
    {
        using namespace target_scores_detail;
        struct Axis {
            double from;
            double to;
            double minimum;
            double maximum;
        };
        const Axis axes[3] = {{from.x, to.x, minimum.x, maximum.x},
                              {from.y, to.y, minimum.y, maximum.y},
                              {from.z, to.z, minimum.z, maximum.z}};
        for (const Axis& axis : axes) {
            if (axis.minimum > Larger(axis.from, axis.to) || Smaller(axis.from, axis.to) > axis.maximum) {
                return {};
            }
        }
        double enter = 0.0;
        double exit = 1.0;
        for (const Axis& axis : axes) {
            const double d = axis.to - axis.from;
            if (Magnitude(d) <= Parallel) {
                if (axis.from < axis.minimum || axis.from > axis.maximum) {
                    return {};
                }
                continue;
            }
            const double t1 = (axis.minimum - axis.from) / d;
            const double t2 = (axis.maximum - axis.from) / d;
            enter = Larger(enter, Smaller(t1, t2));
            exit = Smaller(exit, Larger(t1, t2));
            if (enter > exit) {
                return {};
            }
        }
        return {true, enter};
    }
};

// The entry time on the straight segment between two ticks.
VANTOREL_HOST_DEVICE inline double InterpolatedEntryTimeMs(u64 previousTimeMs, u64 currentTimeMs, double parameter)
{
    return static_cast<double>(previousTimeMs) + parameter * static_cast<double>(currentTimeMs - previousTimeMs);
}

// The first entry into a region over a run's ticks: a run that starts
// inside must leave and come back; only the first entry counts.
// Region: bool Contains(ScorePoint); TickMeasure EntryParameter(from, to).
template <typename Region>
class RegionEntry {
public:
    VANTOREL_HOST_DEVICE explicit RegionEntry(const Region& region) : region_(region) {}

    // The entry time when the car enters at this tick; hasPrevious is false
    // for the first tick of the run.
    VANTOREL_HOST_DEVICE TickMeasure Observe(bool hasPrevious, const ScorePoint& previous, u64 previousTimeMs,
                                             const ScorePoint& current, u64 currentTimeMs)
    {
        if (entered_) {
            return {};
        }
        double entryTimeMs = 0.0;
        if (!hasPrevious) {
            if (!region_.Contains(current)) {
                return {};
            }
            entryTimeMs = static_cast<double>(currentTimeMs);
        } else {
            if (region_.Contains(previous)) {
                return {};
            }
            const TickMeasure parameter = region_.EntryParameter(previous, current);
            if (!parameter.present) {
                return {};
            }
            entryTimeMs = InterpolatedEntryTimeMs(previousTimeMs, currentTimeMs, parameter.value);
        }
        entered_ = true;
        return {true, entryTimeMs};
    }

private:
    Region region_;
    bool entered_ = false;
};

// The stunt points target's score: the run's points at its one tick.
VANTOREL_HOST_DEVICE inline double StuntPointsScore(u32 points)
{
    return static_cast<double>(points);
}

// The precise finish time, reported once: the upper bound of a resolved
// estimate (bounds one nanosecond apart, the estimate on the upper one),
// in nanoseconds of race time, at the first completed tick that has one.
class FinishTimeMeasure {
public:
    VANTOREL_HOST_DEVICE TickMeasure Observe(bool raceCompleted, bool hasEstimate, u64 lowerBoundNs, u64 upperBoundNs,
                                             u64 estimatedNs)
    {
        if (reported_ || !raceCompleted || !hasEstimate) {
            return {};
        }
        const bool resolved =
            upperBoundNs > lowerBoundNs && upperBoundNs - lowerBoundNs <= 1 && estimatedNs == upperBoundNs;
        if (!resolved) {
            return {};
        }
        reported_ = true;
        return {true, static_cast<double>(upperBoundNs)};
    }

private:
    bool reported_ = false;
};

// The finish time's score in nanoseconds as a time in milliseconds.
VANTOREL_HOST_DEVICE inline double FinishTimeMs(double scoreNs)
{
    return scoreNs / 1000000.0;
}

}  // namespace vantorel::simulation::gpu_kernels
