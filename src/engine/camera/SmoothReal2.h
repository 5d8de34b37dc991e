#pragma once

#include "engine/camera/RaceCameraConfig.h"
#include "engine/core/Types.h"

namespace vantorel::camera::detail {

enum class SmoothDirection : u32 {
    Falling = 0,
    Rising = 1,
};

// The cosine-eased smoother behind almost every camera effect: while its
// input is active its value eases from where it is towards delta along a half
// cosine over the rise time, and back to 0 over the fall time while it is
// not. Times are absolute frame times in milliseconds; a smoother whose delta
// is 0 stays at 0.
class SmoothReal2 {
public:
    SmoothReal2() = default;
    SmoothReal2(float delta, u32 riseTimeMs, u32 fallTimeMs);
    explicit SmoothReal2(const SmoothRealConfig& config)
        : SmoothReal2(config.delta, config.riseTimeMs, config.fallTimeMs)
    {
    }

    float Value() const { return value_; }
    float Delta() const { return delta_; }

    // A transition that starts part-way keeps its pace: it is scaled by how
    // far along the curve the start value already is. Returns the new value.
    float Update(bool active, u32 timeMs);
    // Every transition takes the full configured time; a zero time ends it at once.
    float UpdateUsingFullTime(bool active, u32 timeMs);
    // Back to rest; delta and times are kept.
    void Reset();

private:
    // Starts a transition from the current value at timeMs.
    void StartTransition(SmoothDirection direction, u32 timeMs);
    // The value at progress p of the running transition.
    float RisenValue(float progress) const;
    float FallenValue(float progress) const;
    bool CanRise(u32 timeMs) const;
    bool CanFall(u32 timeMs) const;
    float Elapsed(u32 timeMs) const;

    float delta_ = 0.0f;
    u32 riseTimeMs_ = 1000;
    u32 fallTimeMs_ = 1000;
    float transitionScale_ = 1.0f;
    float value_ = 0.0f;
    u32 transitionStartTimeMs_ = 0;
    float transitionStartValue_ = 0.0f;
    SmoothDirection direction_ = SmoothDirection::Falling;
};

// The eased value at progress p of a transition, and its inverse on the unit
// range (values within 1e-5 of 0 or 1 are held there).
float SmoothedValue(SmoothDirection direction, float progress);
float SmoothedPosition(SmoothDirection direction, float value);

}  // namespace vantorel::camera::detail
