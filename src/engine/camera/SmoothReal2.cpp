/*
 * Evaluates half-cosine easing and runs the transitions built on it. An update that finds the
 * input at odds with the current direction records the present value and time as a new start; the
 * value is then computed from the time elapsed since that start, not stepped from frame to frame.
 * The two update methods share this state and differ in how long an interrupted transition takes.
 */
#include "engine/camera/SmoothReal2.h"

#include "engine/camera/CameraMath.h"
#include "engine/core/binary32/ElementaryFunctions.h"

#include <bit>
#include <cmath>

namespace vantorel::camera::detail {

namespace smooth_real2_detail {

// Keeps the inverse away from the ends, where acos is steepest.
constexpr float LowestPosition = VectorNormalizeEpsilonSquared;
constexpr float HighestPosition = std::bit_cast<float>(0x3F7FFF58u);  // 0.99999

}  // namespace smooth_real2_detail

// At progress 0.25 the cosine is about 0.707, which gives 0.146 when rising and 0.854 when
// falling.
float SmoothedValue(SmoothDirection direction, float progress)
{
    const float c = CIcos(Clamp(progress, 0.0f, 1.0f) * Pi);
    return direction == SmoothDirection::Rising ? (1.0f - c) * 0.5f : (c + 1.0f) * 0.5f;
}

float SmoothedPosition(SmoothDirection direction, float value)
{
    float c = smooth_real2_detail::LowestPosition;
    // A NaN fails this test and is held at the low end. Update relies on that when delta_ is 0 and
    // its ratio is 0 / 0.
    if (value > smooth_real2_detail::LowestPosition) {
        c = value >= smooth_real2_detail::HighestPosition ? smooth_real2_detail::HighestPosition : value;
    }
    if (direction == SmoothDirection::Rising) {
        return CIacos(1.0f - (c + c)) / Pi;
    }
    return CIacos((c + c) - 1.0f) / Pi;
}

SmoothReal2::SmoothReal2(float delta, u32 riseTimeMs, u32 fallTimeMs)
    : delta_(delta), riseTimeMs_(riseTimeMs), fallTimeMs_(fallTimeMs)
{
    Reset();
}

void SmoothReal2::Reset()
{
    transitionScale_ = 1.0f;
    value_ = 0.0f;
    transitionStartTimeMs_ = 0;
    transitionStartValue_ = 0.0f;
    direction_ = SmoothDirection::Falling;
}

void SmoothReal2::StartTransition(SmoothDirection direction, u32 timeMs)
{
    direction_ = direction;
    transitionStartTimeMs_ = timeMs;
    transitionStartValue_ = value_;
}

float SmoothReal2::RisenValue(float progress) const
{
    return SmoothedValue(SmoothDirection::Rising, progress) * (delta_ - transitionStartValue_) +
           transitionStartValue_;
}

float SmoothReal2::FallenValue(float progress) const
{
    return SmoothedValue(SmoothDirection::Falling, progress) * transitionStartValue_;
}

// Comparing magnitudes lets a negative delta work as well. The time test protects Elapsed, whose
// unsigned subtraction would wrap to a huge number for a time before the start.
bool SmoothReal2::CanRise(u32 timeMs) const
{
    return std::fabs(delta_) > std::fabs(value_) && timeMs >= transitionStartTimeMs_;
}

bool SmoothReal2::CanFall(u32 timeMs) const
{
    return std::fabs(value_) > 0.0f && timeMs >= transitionStartTimeMs_;
}

float SmoothReal2::Elapsed(u32 timeMs) const
{
    return static_cast<float>(timeMs - transitionStartTimeMs_);
}

float SmoothReal2::Update(bool active, u32 timeMs)
{
    const bool rising = direction_ == SmoothDirection::Rising;
    if (active != rising) {
        const SmoothDirection previous = direction_;
        const float position = std::fabs(value_ / delta_);
        // The share of the old curve already covered is the share of the new one still to run. A
        // rise stopped at 0.146 of delta was at position 0.25, so the fall takes a quarter of
        // fallTimeMs; a fall stopped there was at 0.75, so the rise takes three quarters of
        // riseTimeMs.
        transitionScale_ = SmoothedPosition(previous, position);
        StartTransition(active ? SmoothDirection::Rising : SmoothDirection::Falling, timeMs);
    }
    const bool scaled = std::fabs(transitionScale_) > VectorNormalizeEpsilonSquared;
    if (active) {
        // A zero rise time would divide by zero, so here the value simply stays as it is.
        if (CanRise(timeMs) && scaled && riseTimeMs_ != 0) {
            value_ = RisenValue(Elapsed(timeMs) / (static_cast<float>(riseTimeMs_) * transitionScale_));
        }
    } else if (CanFall(timeMs) && scaled && fallTimeMs_ != 0) {
        value_ = FallenValue(Elapsed(timeMs) / (static_cast<float>(fallTimeMs_) * transitionScale_));
    }
    return value_;
}

// Leaves transitionScale_ out of the progress: falling from half of delta takes all of fallTimeMs,
// where Update would take half of it.
float SmoothReal2::UpdateUsingFullTime(bool active, u32 timeMs)
{
    if (active != (direction_ == SmoothDirection::Rising)) {
        StartTransition(active ? SmoothDirection::Rising : SmoothDirection::Falling, timeMs);
    }
    // A zero time gives an infinite or NaN progress, which the easing clamps to the end.
    if (active) {
        if (CanRise(timeMs) && transitionScale_ != 0.0f) {
            value_ = RisenValue(Elapsed(timeMs) / static_cast<float>(riseTimeMs_));
        }
    } else if (CanFall(timeMs) && transitionScale_ != 0.0f) {
        value_ = FallenValue(Elapsed(timeMs) / static_cast<float>(fallTimeMs_));
    }
    return value_;
}

}  // namespace vantorel::camera::detail
