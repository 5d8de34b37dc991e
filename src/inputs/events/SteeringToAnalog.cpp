/*
 * Turns digital and analog steering into one stream of analog Steer events. The events are sorted
 * and taken one time at a time: steering events update a running state, the others are copied
 * through, and one Steer event with the state's value closes each time at which steering was
 * heard. The state outlives these groups, so a side held since earlier still counts.
 */
#include "inputs/events/InputEventList.h"

#include <algorithm>
#include <cstdlib>
#include <cstddef>

namespace quenwick {

namespace {

// An analog value this small, set at the same time as the digital state,
// counts as no steering: the digital state decides.
constexpr std::int32_t kAnalogDeadZone = 655;

struct SteeringState {
    bool leftHeld = false;
    bool rightHeld = false;
    std::int64_t leftTimeMs = 0;
    std::int64_t rightTimeMs = 0;
    std::int64_t analogTimeMs = 0;
    std::int32_t analog = 0;

    // The newer input wins: left pressed at 100 gives full left, an analog 30000 at 200 gives
    // 30000, and left released at 300 gives 0, not 30000 again.
    std::int32_t Value() const
    {
        const std::int64_t digitalTimeMs = std::max(leftTimeMs, rightTimeMs);
        if (digitalTimeMs < analogTimeMs) {
            return analog;
        }
        // At equal times the analog value needs both sides released and a size above the dead
        // zone: 656 is kept, 655 gives 0.
        if (digitalTimeMs == analogTimeMs && !leftHeld && !rightHeld && std::abs(analog) > kAnalogDeadZone) {
            return analog;
        }
        // Left is asked first, so it wins while both sides are held.
        if (leftHeld) {
            return kMinimumAnalogInput;
        }
        return rightHeld ? kMaximumAnalogInput : 0;
    }

    // Takes a steering event in; false for every other event.
    bool Hear(const InputEvent& event)
    {
        const bool isSwitch = event.value.kind == InputValueKind::Switch;
        const bool held = event.value.switchState != SwitchState::Released;
        // An analog value out of range is not taken in, so the event passes through to the output
        // unchanged.
        if (event.action == InputAction::Steer && event.value.kind == InputValueKind::Analog &&
            IsAnalogInputValid(event.value.analog)) {
            analog = event.value.analog;
            analogTimeMs = event.timeMs;
            return true;
        }
        if (event.action == InputAction::SteerLeft && isSwitch) {
            leftHeld = held;
            leftTimeMs = event.timeMs;
            return true;
        }
        if (event.action == InputAction::SteerRight && isSwitch) {
            rightHeld = held;
            rightTimeMs = event.timeMs;
            return true;
        }
        return false;
    }
};

}  // namespace

void ConvertSteeringToAnalog(InputEventList& events)
{
    SortInputEventsByTime(events);
    InputEventList folded;
    folded.reserve(events.size());
    SteeringState steering;
    for (std::size_t begin = 0; begin < events.size();) {
        const std::int32_t timeMs = events[begin].timeMs;
        bool steered = false;
        std::size_t end = begin;
        for (; end < events.size() && events[end].timeMs == timeMs; ++end) {
            if (steering.Hear(events[end])) {
                steered = true;
            } else {
                folded.push_back(events[end]);
            }
        }
        if (steered) {
            InputEvent steer;
            steer.timeMs = timeMs;
            steer.action = InputAction::Steer;
            steer.value.kind = InputValueKind::Analog;
            // Read after the whole group is heard, so left and right changing at one time give a
            // single event.
            steer.value.analog = steering.Value();
            folded.push_back(steer);
        }
        begin = end;
    }
    events = std::move(folded);
}

}  // namespace quenwick
