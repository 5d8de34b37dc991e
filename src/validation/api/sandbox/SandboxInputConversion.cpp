/*
 * Carries input events between the sandbox's form and the replay's, and from the sandbox's form to
 * the control form. Actions cross by enumerator number, values kind by kind, and times by adding
 * or taking away one 64-bit base. The timeline check and the control conversion read a value's
 * kind through the same helper, so both treat a malformed value as carrying nothing. Whole replay
 * lists go through the single-event conversions and are refused if one time does not fit.
 */
#include "validation/api/sandbox/SandboxInputConversion.h"

#include <limits>

namespace vantorel::detail {

using experimental::PhysicsSandboxInputAction;
using experimental::PhysicsSandboxInputEvent;
using experimental::PhysicsSandboxInputEvents;
using experimental::PhysicsSandboxInputValue;
using experimental::PhysicsSandboxInputValueKind;
using experimental::PhysicsSandboxSwitchState;

namespace sandbox_input_conversion_detail {

// Upper bound of each action cast below. It holds only while Respawn has the highest number; an
// action numbered after it would convert to Unmapped until this moves.
constexpr u32 LastAction = static_cast<u32>(PhysicsSandboxInputAction::Respawn);

// The kind a value is read as: a switch in a state of no name, or a kind of
// no name, carries nothing.
PhysicsSandboxInputValueKind ReadKind(const PhysicsSandboxInputValue& value) noexcept
{
    // There is no default: a number outside the enumerators matches no case and reaches the final
    // return.
    switch (value.kind) {
    case PhysicsSandboxInputValueKind::Analog:
        return PhysicsSandboxInputValueKind::Analog;
    case PhysicsSandboxInputValueKind::Switch:
        // Relies on NonCanonicalActive having the largest number of the switch states.
        return static_cast<u32>(value.switchState) <= static_cast<u32>(PhysicsSandboxSwitchState::NonCanonicalActive)
                   ? PhysicsSandboxInputValueKind::Switch
                   : PhysicsSandboxInputValueKind::None;
    case PhysicsSandboxInputValueKind::None:
        break;
    }
    return PhysicsSandboxInputValueKind::None;
}

// The kind of value each action carries; an action of no name carries none.
PhysicsSandboxInputValueKind ExpectedKind(PhysicsSandboxInputAction action) noexcept
{
    // Unmapped is tested by name, so the result does not depend on where its number falls.
    if (action == PhysicsSandboxInputAction::Unmapped || static_cast<u32>(action) > LastAction) {
        return PhysicsSandboxInputValueKind::None;
    }
    // An action added within the range counts as a switch unless it is named here.
    return action == PhysicsSandboxInputAction::Gas || action == PhysicsSandboxInputAction::Steer
               ? PhysicsSandboxInputValueKind::Analog
               : PhysicsSandboxInputValueKind::Switch;
}

}  // namespace sandbox_input_conversion_detail

PhysicsSandboxInputAction ToSandboxAction(DodoFormat::ReplayInputActionKind action) noexcept
{
    const u32 number = static_cast<u32>(action);
    // The number is checked before the cast, so the result is never an action without a name.
    return number <= sandbox_input_conversion_detail::LastAction ? static_cast<PhysicsSandboxInputAction>(number)
                                                                 : PhysicsSandboxInputAction::Unmapped;
}

DodoFormat::ReplayInputActionKind FromSandboxAction(PhysicsSandboxInputAction action) noexcept
{
    const u32 number = static_cast<u32>(action);
    return number <= sandbox_input_conversion_detail::LastAction ? static_cast<DodoFormat::ReplayInputActionKind>(number)
                                                                 : DodoFormat::ReplayInputActionKind::Unmapped;
}

PhysicsSandboxInputValue ToSandboxValue(const DodoFormat::ReplayInputActionValue& value) noexcept
{
    // A field that the kind does not use keeps its default. SameInputEvent compares those fields
    // too, so equal replay values must leave them equal.
    PhysicsSandboxInputValue converted;
    switch (value.Kind()) {
    case DodoFormat::ReplayInputActionValueKind::Analog:
        converted.kind = PhysicsSandboxInputValueKind::Analog;
        converted.analog = value.AnalogValue();
        break;
    case DodoFormat::ReplayInputActionValueKind::Switch:
        converted.kind = PhysicsSandboxInputValueKind::Switch;
        // Activity is asked first, then the form of the press. An active switch that is not a
        // canonical press gets its own state, so FromSandboxValue can give it back unchanged.
        converted.switchState = !value.IsActive()           ? PhysicsSandboxSwitchState::Released
                                : value.IsCanonicalPress() ? PhysicsSandboxSwitchState::Pressed
                                                           : PhysicsSandboxSwitchState::NonCanonicalActive;
        break;
    case DodoFormat::ReplayInputActionValueKind::None:
        break;
    }
    return converted;
}

DodoFormat::ReplayInputActionValue FromSandboxValue(const PhysicsSandboxInputValue& value) noexcept
{
    using DodoFormat::ReplayInputActionValue;
    using DodoFormat::ReplayInputSwitchState;
    switch (value.kind) {
    case PhysicsSandboxInputValueKind::Analog:
        // The range is not tested here; FitsReplayInputTimeline does that.
        return ReplayInputActionValue::Analog(value.analog);
    case PhysicsSandboxInputValueKind::Switch:
        switch (value.switchState) {
        case PhysicsSandboxSwitchState::Released:
            return ReplayInputActionValue::Switch(ReplayInputSwitchState::Released);
        case PhysicsSandboxSwitchState::Pressed:
            return ReplayInputActionValue::Switch(ReplayInputSwitchState::Pressed);
        case PhysicsSandboxSwitchState::NonCanonicalActive:
            return ReplayInputActionValue::Switch(ReplayInputSwitchState::NonCanonicalActive);
        }
        // Only a state without an enumerator gets here, and it ends as a none value.
        break;
    case PhysicsSandboxInputValueKind::None:
        break;
    }
    return ReplayInputActionValue::None();
}

bool SameInputEvent(const experimental::PhysicsSandboxInputEvent& left,
                    const experimental::PhysicsSandboxInputEvent& right) noexcept
{
    // Unused fields count: two Released switches with analog values 0 and 5 differ here, though
    // ControlInputEventOf gives both an analog value of 0.
    return left.timeMs == right.timeMs && left.action == right.action && left.value.kind == right.value.kind &&
           left.value.switchState == right.value.switchState && left.value.analog == right.value.analog;
}

s64 AbsoluteInputTimeMs(const PhysicsSandboxInputEvent& event) noexcept
{
    // The base is 64 bits wide, so the sum is too, and a late event goes past the 32-bit limit
    // instead of overflowing.
    return SandboxInputTimeBaseMs + event.timeMs;
}

bool FitsReplayInputTimeline(const PhysicsSandboxInputEvent& event) noexcept
{
    using namespace sandbox_input_conversion_detail;
    const PhysicsSandboxInputValueKind kind = ReadKind(event.value);
    // Gas with a Pressed switch fails, as Analog is expected. Unmapped with an unknown switch
    // state passes this part, since both kinds read as None. The analog number is tested only for
    // an analog value, so one left over in a switch event does not matter.
    return AbsoluteInputTimeMs(event) <= std::numeric_limits<s32>::max() && kind == ExpectedKind(event.action) &&
           (kind != PhysicsSandboxInputValueKind::Analog || DodoFormat::IsAnalogInputStateValid(event.value.analog));
}

ReplayControlInputEvent ControlInputEventOf(const PhysicsSandboxInputEvent& event) noexcept
{
    using namespace sandbox_input_conversion_detail;
    const PhysicsSandboxInputValueKind kind = ReadKind(event.value);
    ReplayControlInputEvent converted;
    // The cast keeps the time only if the sum is not negative; a time further before race start
    // than the base would wrap to a large one.
    converted.timeMs = static_cast<u32>(AbsoluteInputTimeMs(event));
    converted.action = static_cast<u32>(event.action) <= LastAction ? static_cast<ReplayControlInputAction>(event.action)
                                                                    : ReplayControlInputAction::Unmapped;
    // ReadKind has already turned unknown states into None, so differing from Released is enough.
    // Pressed gives active and canonicalPress, NonCanonicalActive gives active alone, and Released
    // gives neither.
    converted.active = kind == PhysicsSandboxInputValueKind::Switch &&
                       event.value.switchState != PhysicsSandboxSwitchState::Released;
    converted.canonicalPress = kind == PhysicsSandboxInputValueKind::Switch &&
                               event.value.switchState == PhysicsSandboxSwitchState::Pressed;
    converted.analogValue = kind == PhysicsSandboxInputValueKind::Analog ? event.value.analog : 0;
    return converted;
}

std::optional<PhysicsSandboxInputEvents> SandboxEventsOfReplay(const std::vector<DodoFormat::ReplayInputEvent>& events)
{
    PhysicsSandboxInputEvents converted;
    converted.reserve(events.size());
    for (const DodoFormat::ReplayInputEvent& event : events) {
        // Worked out in 64 bits, so an event before race start gets a negative time.
        const s64 raceTimeMs = static_cast<s64>(event.timeMs) - SandboxInputTimeBaseMs;
        if (raceTimeMs < std::numeric_limits<s32>::min() || raceTimeMs > std::numeric_limits<s32>::max()) {
            // One time out of range refuses the whole list; no shortened list is returned.
            return std::nullopt;
        }
        PhysicsSandboxInputEvent sandboxEvent;
        sandboxEvent.timeMs = static_cast<s32>(raceTimeMs);
        sandboxEvent.action = ToSandboxAction(event.action);
        sandboxEvent.value = ToSandboxValue(event.value);
        converted.push_back(sandboxEvent);
    }
    return converted;
}

PhysicsSandboxInputEvents CanonicalSandboxEvents()
{
    // The time is not set here; the event's default serves as the 0 ms of race start.
    PhysicsSandboxInputEvent raceStart;
    raceStart.action = PhysicsSandboxInputAction::RaceRunning;
    raceStart.value.kind = PhysicsSandboxInputValueKind::Switch;
    raceStart.value.switchState = PhysicsSandboxSwitchState::Pressed;
    return {raceStart};
}

}  // namespace vantorel::detail
