/*
 * Builds the time-ordered input lists that a manual drive feeds to the sandbox. Base inputs come
 * from a scenario or a run, or are rebuilt from recorded frames; taking a channel over cuts its
 * later base events, adds releases for what they still hold, and puts the recorded keys on top.
 * The functions keep no state and work on their arguments, while ManualDriveSession holds the
 * lists and decides the times. Lists searched by time must already be sorted.
 */
#include "viewer/manual/ManualDriveInputs.h"

#include "inputs/events/InputEventList.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quenwick::viewer {

namespace manual_drive_inputs_detail {

using vantorel::experimental::PhysicsSandboxInputAction;

// Pins a 64-bit time to the nearest 32-bit limit instead of letting it wrap: 3000000000 becomes
// 2147483647.
std::int32_t ClampedTimeMs(std::int64_t timeMs)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(timeMs, std::numeric_limits<std::int32_t>::min(),
                                                               std::numeric_limits<std::int32_t>::max()));
}

// Whether the last switch event of the action up to the time holds it down.
bool SwitchHeldAt(const vantorel::experimental::PhysicsSandboxInputEvents& events, PhysicsSandboxInputAction action,
                  std::int32_t timeMs)
{
    std::optional<vantorel::experimental::PhysicsSandboxSwitchState> last;
    for (const auto& event : events) {
        // Stopping here relies on events sorted by time. An event exactly at timeMs still counts,
        // in step with ComposeManualDriveInputs, which keeps base events at the takeover time
        // itself.
        if (event.timeMs > timeMs) {
            break;
        }
        if (event.action == action
            && event.value.kind == vantorel::experimental::PhysicsSandboxInputValueKind::Switch) {
            last = event.value.switchState;
        }
    }
    // An action without a switch event so far is not held; any state other than Released is.
    return last && *last != vantorel::experimental::PhysicsSandboxSwitchState::Released;
}

// The analog counterpart of SwitchHeldAt, with the same need for sorted events. With Gas at 40000
// from 1000 ms and 0 from 2000 ms, it is true at 1500 and false at 2000. Gas events of the Switch
// kind are skipped, as SwitchHeldAt covers them.
bool GasNonZeroAt(const vantorel::experimental::PhysicsSandboxInputEvents& events, std::int32_t timeMs)
{
    std::optional<std::int32_t> last;
    for (const auto& event : events) {
        if (event.timeMs > timeMs) {
            break;
        }
        if (event.action == PhysicsSandboxInputAction::Gas
            && event.value.kind == vantorel::experimental::PhysicsSandboxInputValueKind::Analog) {
            last = event.value.analog;
        }
    }
    return last && *last != 0;
}

}  // namespace manual_drive_inputs_detail

// Respawn and RaceRunning belong to neither channel, so a takeover does not remove them from the
// base inputs.
bool IsChannelAction(vantorel::experimental::PhysicsSandboxInputAction action, ManualDriveChannel channel)
{
    using vantorel::experimental::PhysicsSandboxInputAction;
    if (channel == ManualDriveChannel::Steering) {
        return action == PhysicsSandboxInputAction::Steer || action == PhysicsSandboxInputAction::SteerLeft
               || action == PhysicsSandboxInputAction::SteerRight;
    }
    return action == PhysicsSandboxInputAction::Accelerate || action == PhysicsSandboxInputAction::Gas
           || action == PhysicsSandboxInputAction::Brake;
}

// With steering taken over at 5010 and the pedals not yet, a base Steer at 5010 stays, a Steer at
// 5020 goes, and an Accelerate at 5020 stays. While takeoverActive is false both times are ignored
// and the base list passes whole.
vantorel::experimental::PhysicsSandboxInputEvents ComposeManualDriveInputs(
    const vantorel::experimental::PhysicsSandboxInputEvents& baseInputs, bool takeoverActive,
    std::optional<std::int32_t> steeringTakeoverTimeMs, std::optional<std::int32_t> longitudinalTakeoverTimeMs,
    const vantorel::experimental::PhysicsSandboxInputEvents& manualInputs)
{
    vantorel::experimental::PhysicsSandboxInputEvents composed;
    composed.reserve(baseInputs.size() + manualInputs.size());
    for (const auto& event : baseInputs) {
        const bool steeringReplaced = takeoverActive && steeringTakeoverTimeMs
                                      && IsChannelAction(event.action, ManualDriveChannel::Steering)
                                      && event.timeMs > *steeringTakeoverTimeMs;
        const bool longitudinalReplaced = takeoverActive && longitudinalTakeoverTimeMs
                                          && IsChannelAction(event.action, ManualDriveChannel::Longitudinal)
                                          && event.timeMs > *longitudinalTakeoverTimeMs;
        if (!steeringReplaced && !longitudinalReplaced) {
            composed.push_back(event);
        }
    }
    // Appended after the base events so that the stable sort leaves them last among equal times. A
    // release recorded at 5010 then follows, and overrides, a base press at 5010.
    composed.insert(composed.end(), manualInputs.begin(), manualInputs.end());
    SortInputEventsByTime(composed);
    return composed;
}

// Writes an event only where a control changes, starting from both pedals up and steering at zero.
// Events come out in frame order and are not sorted here, so the frames must run forward in time.
vantorel::experimental::PhysicsSandboxInputEvents InputsFromFrames(const RaceViewerFrames& frames)
{
    using vantorel::experimental::PhysicsSandboxInputAction;
    vantorel::experimental::PhysicsSandboxInputEvents events;
    bool accelerating = false;
    bool braking = false;
    std::int64_t steering = 0;
    for (const RaceViewerFrame& frame : frames) {
        const std::int32_t timeMs = manual_drive_inputs_detail::ClampedTimeMs(frame.timeMs);
        // Exactly 0.5 counts as released.
        const bool accelerate = frame.accelerate > 0.5f;
        const bool brake = frame.brake > 0.5f;
        // Scales steering to whole input units before the clamp: 0.5 gives 32768 and -1.0 gives
        // -65536. Comparing these integers rather than the floats means that a change too small to
        // reach the next unit, such as 0.5 to 0.500001, adds no event.
        const std::int64_t steer =
            ClampAnalogInput(static_cast<std::int64_t>(std::round(static_cast<double>(frame.steering) * 65536.0)));
        if (accelerate != accelerating) {
            events.push_back(SwitchEvent(timeMs, PhysicsSandboxInputAction::Accelerate, accelerate));
            accelerating = accelerate;
        }
        if (brake != braking) {
            events.push_back(SwitchEvent(timeMs, PhysicsSandboxInputAction::Brake, brake));
            braking = brake;
        }
        if (steer != steering) {
            events.push_back(AnalogEvent(timeMs, PhysicsSandboxInputAction::Steer, static_cast<std::int32_t>(steer)));
            steering = steer;
        }
    }
    return events;
}

vantorel::experimental::PhysicsSandboxInputEvents WithMissingEventsOf(
    vantorel::experimental::PhysicsSandboxInputEvents base,
    const vantorel::experimental::PhysicsSandboxInputEvents& source)
{
    for (const auto& event : source) {
        // Searches base as it grows, so an event that occurs twice in source is added once.
        // Duplicates that base already had are kept. The cost is the product of both list lengths.
        const bool present = std::any_of(base.begin(), base.end(),
                                         [&](const auto& existing) { return SameInputEvent(existing, event); });
        if (!present) {
            base.push_back(event);
        }
    }
    SortInputEventsByTime(base);
    return base;
}

// With Accelerate pressed at 1000 and Gas set to 40000 at 1200 in the base, taking the pedals over
// at 2010 gives Gas 0 and Accelerate released, both at 2010.
vantorel::experimental::PhysicsSandboxInputEvents TakeoverReleaseEvents(
    const vantorel::experimental::PhysicsSandboxInputEvents& baseInputs, ManualDriveChannel channel,
    std::int32_t timeMs)
{
    using namespace manual_drive_inputs_detail;
    vantorel::experimental::PhysicsSandboxInputEvents events;
    if (channel == ManualDriveChannel::Steering) {
        // Steering is centred whether or not the base steers, whereas the gas value below is reset
        // only if it is not zero.
        events.push_back(AnalogEvent(timeMs, PhysicsSandboxInputAction::Steer, 0));
        for (const PhysicsSandboxInputAction action :
             {PhysicsSandboxInputAction::SteerLeft, PhysicsSandboxInputAction::SteerRight}) {
            if (SwitchHeldAt(baseInputs, action, timeMs)) {
                events.push_back(SwitchEvent(timeMs, action, false));
            }
        }
        return events;
    }
    if (GasNonZeroAt(baseInputs, timeMs)) {
        events.push_back(AnalogEvent(timeMs, PhysicsSandboxInputAction::Gas, 0));
    }
    // Gas is listed here as well because it can come as a switch or as an analog value, and each
    // kind needs its own release.
    for (const PhysicsSandboxInputAction action :
         {PhysicsSandboxInputAction::Accelerate, PhysicsSandboxInputAction::Gas, PhysicsSandboxInputAction::Brake}) {
        if (SwitchHeldAt(baseInputs, action, timeMs)) {
            events.push_back(SwitchEvent(timeMs, action, false));
        }
    }
    return events;
}

vantorel::experimental::PhysicsSandboxInputEvent SwitchEvent(std::int32_t timeMs,
                                                             vantorel::experimental::PhysicsSandboxInputAction action,
                                                             bool pressed)
{
    vantorel::experimental::PhysicsSandboxInputEvent event;
    event.timeMs = timeMs;
    event.action = action;
    event.value.kind = vantorel::experimental::PhysicsSandboxInputValueKind::Switch;
    event.value.switchState = pressed ? vantorel::experimental::PhysicsSandboxSwitchState::Pressed
                                      : vantorel::experimental::PhysicsSandboxSwitchState::Released;
    event.value.analog = 0;
    return event;
}

// Leaves switchState at its default; the searches above check the kind before they read either
// value.
vantorel::experimental::PhysicsSandboxInputEvent AnalogEvent(std::int32_t timeMs,
                                                             vantorel::experimental::PhysicsSandboxInputAction action,
                                                             std::int32_t value)
{
    vantorel::experimental::PhysicsSandboxInputEvent event;
    event.timeMs = timeMs;
    event.action = action;
    event.value.kind = vantorel::experimental::PhysicsSandboxInputValueKind::Analog;
    event.value.analog = value;
    return event;
}

}  // namespace quenwick::viewer
