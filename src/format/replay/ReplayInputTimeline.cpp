/*
 * Holds the rules for a valid input timeline and the decoding of its raw values. The chunk reader
 * first maps action names to kinds, then decodes each event's data by kind, and passes the result
 * to Create. ExpectedValueKind ties the two halves together: decoding uses it to choose the form
 * of a value, and Create uses it again to check events from any source.
 */
#include "format/replay/ReplayInputTimeline.h"

#include <array>
#include <utility>

namespace DodoFormat {

namespace replay_input_timeline_detail {

constexpr u32 MaxTime = 0x7FFFFFFFu;

struct NamedAction {
    std::string_view name;
    ReplayInputActionKind kind;
};

// Names match exactly, including case. The digital and analog forms are separate actions:
// Accelerate is a switch while Gas is analog.
constexpr std::array<NamedAction, 9> ActionNames = {{
    {"Accelerate", ReplayInputActionKind::Accelerate},
    {"Gas", ReplayInputActionKind::Gas},
    {"Brake", ReplayInputActionKind::Brake},
    {"Steer", ReplayInputActionKind::Steer},
    {"SteerLeft", ReplayInputActionKind::SteerLeft},
    {"SteerRight", ReplayInputActionKind::SteerRight},
    {"_FakeIsRaceRunning", ReplayInputActionKind::RaceRunning},
    {"_FakeFinishLine", ReplayInputActionKind::FinishLine},
    {"Respawn", ReplayInputActionKind::Respawn},
}};

// An absent value passes.
bool ExceedsMaxTime(const std::optional<u32>& value)
{
    return value.has_value() && *value > MaxTime;
}

bool HasValidValue(const ReplayInputEvent& event)
{
    const ReplayInputActionValueKind kind = event.value.Kind();
    if (kind != ExpectedValueKind(event.action)) {
        return false;
    }
    // The range matters for decoded data too, since 24 bits reach far beyond 65536 in both
    // directions.
    return kind != ReplayInputActionValueKind::Analog || IsAnalogInputStateValid(event.value.AnalogValue());
}

}  // namespace replay_input_timeline_detail

ReplayInputTimelineCreateResult ReplayInputTimeline::Create(ReplayInputMetadata metadata,
                                                            std::vector<ReplayInputActionKind> definedActions,
                                                            std::vector<ReplayInputEvent> events,
                                                            ReplayInputTimeline* output,
                                                            ReplayInputProvenance provenance)
{
    using namespace replay_input_timeline_detail;
    if (output == nullptr) {
        return ReplayInputTimelineCreateResult::MissingOutput;
    }
    // The race time is checked by the reader, which knows the game's "none" value.
    if (metadata.durationMs > MaxTime || ExceedsMaxTime(metadata.respawnCount) || ExceedsMaxTime(metadata.stuntScore)) {
        return ReplayInputTimelineCreateResult::OutOfRange;
    }
    u32 previousTime = 0;
    for (const ReplayInputEvent& event : events) {
        if (event.timeMs > MaxTime) {
            return ReplayInputTimelineCreateResult::OutOfRange;
        }
        // Events at the same time are allowed and keep their order.
        if (event.timeMs < previousTime) {
            return ReplayInputTimelineCreateResult::UnorderedEvents;
        }
        if (!HasValidValue(event)) {
            return ReplayInputTimelineCreateResult::InvalidEventValue;
        }
        previousTime = event.timeMs;
    }
    // Nothing is assigned before this point, so a refused call leaves the output unchanged.
    output->metadata_ = std::move(metadata);
    output->definedActions_ = std::move(definedActions);
    output->events_ = std::move(events);
    output->provenance_ = provenance;
    return ReplayInputTimelineCreateResult::Success;
}

ReplayInputActionKind ReplayInputActionKindFromName(std::string_view name)
{
    for (const auto& action : replay_input_timeline_detail::ActionNames) {
        if (action.name == name) {
            return action.kind;
        }
    }
    return ReplayInputActionKind::Unmapped;
}

ReplayInputActionValueKind ExpectedValueKind(ReplayInputActionKind action)
{
    switch (action) {
    case ReplayInputActionKind::Unmapped:
        return ReplayInputActionValueKind::None;
    case ReplayInputActionKind::Gas:
    case ReplayInputActionKind::Steer:
        return ReplayInputActionValueKind::Analog;
    // Any kind not listed above counts as a switch, so a new analog action needs its own case
    // here.
    default:
        return ReplayInputActionValueKind::Switch;
    }
}

ReplayInputActionValue DecodeReplayInputValue(ReplayInputActionKind action, u32 data)
{
    const u32 bits = data & 0xFFFFFFu;
    switch (ExpectedValueKind(action)) {
    case ReplayInputActionValueKind::None:
        return ReplayInputActionValue::None();
    case ReplayInputActionValueKind::Analog: {
        // Extends the sign from bit 23, then negates. Data 0xFF0000 becomes 0xFFFF0000, which is
        // -65536, and yields 65536; data 0x010000 yields -65536. A 24-bit value cannot overflow
        // when negated.
        const u32 extended = (bits & 0x800000u) != 0 ? (bits | 0xFF000000u) : bits;
        return ReplayInputActionValue::Analog(-static_cast<s32>(extended));
    }
    case ReplayInputActionValueKind::Switch:
        break;
    }
    if (bits == 0) {
        return ReplayInputActionValue::Switch(ReplayInputSwitchState::Released);
    }
    // Data 2 gives NonCanonicalActive, which still counts as active but not as a canonical press.
    return ReplayInputActionValue::Switch(bits == 1 ? ReplayInputSwitchState::Pressed
                                                    : ReplayInputSwitchState::NonCanonicalActive);
}

}  // namespace DodoFormat
