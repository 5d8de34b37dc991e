/*
 * Reduces recorded replay input events to the form that control plans are laid from, one output
 * event per input event and in the same order, which matters because laying takes them front to
 * back.
 */
#include "simulation/control/ReplayControlInputEvents.h"

ReplayControlInputEvent ControlInputEventOf(const DodoFormat::ReplayInputEvent& event)
{
    ReplayControlInputEvent converted;
    converted.timeMs = event.timeMs;
    // The two enumerations share their numbers; a number beyond them acts as
    // no action, as Unmapped does.
    const auto action = static_cast<u32>(event.action);
    // Tested as a number before the cast: 9 stays Respawn, 10 becomes Unmapped.
    converted.action = action <= static_cast<u32>(ReplayControlInputAction::Respawn)
                           ? static_cast<ReplayControlInputAction>(action)
                           : ReplayControlInputAction::Unmapped;
    converted.active = event.value.IsActive();
    converted.canonicalPress = event.value.IsCanonicalPress();
    converted.analogValue = event.value.AnalogValue();
    return converted;
}

std::vector<ReplayControlInputEvent> ControlInputEventsOf(const DodoFormat::ReplayInputTimeline& timeline)
{
    std::vector<ReplayControlInputEvent> events;
    // Reserved in full, so the loop does not reallocate.
    events.reserve(timeline.Events().size());
    for (const DodoFormat::ReplayInputEvent& event : timeline.Events()) {
        events.push_back(ControlInputEventOf(event));
    }
    return events;
}
