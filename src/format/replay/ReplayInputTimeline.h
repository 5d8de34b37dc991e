#pragma once

#include "engine/core/Types.h"

#include <optional>
#include <string_view>
#include <vector>

namespace DodoFormat {

// The actions a replay's input chunk names, by the names the game gives them.
enum class ReplayInputActionKind : u32 {
    Unmapped = 0,
    Accelerate = 1,
    Gas = 2,
    Brake = 3,
    Steer = 4,
    SteerLeft = 5,
    SteerRight = 6,
    RaceRunning = 7,
    FinishLine = 8,
    Respawn = 9,
};

enum class ReplayInputActionValueKind : u32 {
    None = 0,
    Switch = 1,
    Analog = 2,
};

enum class ReplayInputSwitchState : u32 {
    Released = 0,
    Pressed = 1,
    // Held, but recorded with a value other than 1.
    NonCanonicalActive = 2,
};

// Analog steering and gas lie in [-65536, 65536]; negative steering is left.
inline constexpr s32 ReplayInputAnalogLimit = 65536;

constexpr bool IsAnalogInputStateValid(s32 value)
{
    return value >= -ReplayInputAnalogLimit && value <= ReplayInputAnalogLimit;
}

class ReplayInputActionValue {
public:
    static ReplayInputActionValue None() { return {}; }
    static ReplayInputActionValue Switch(ReplayInputSwitchState state)
    {
        return ReplayInputActionValue(ReplayInputActionValueKind::Switch, state, 0);
    }
    static ReplayInputActionValue Analog(s32 value)
    {
        return ReplayInputActionValue(ReplayInputActionValueKind::Analog, ReplayInputSwitchState::Released, value);
    }

    ReplayInputActionValueKind Kind() const { return kind_; }
    ReplayInputSwitchState SwitchState() const { return switchState_; }
    s32 AnalogValue() const { return analogValue_; }
    bool IsActive() const
    {
        return kind_ == ReplayInputActionValueKind::Switch && switchState_ != ReplayInputSwitchState::Released;
    }
    bool IsCanonicalPress() const
    {
        return kind_ == ReplayInputActionValueKind::Switch && switchState_ == ReplayInputSwitchState::Pressed;
    }

    friend bool operator==(const ReplayInputActionValue&, const ReplayInputActionValue&) = default;

private:
    ReplayInputActionValue() = default;
    ReplayInputActionValue(ReplayInputActionValueKind kind, ReplayInputSwitchState state, s32 analogValue)
        : kind_(kind), switchState_(state), analogValue_(analogValue)
    {
    }

    ReplayInputActionValueKind kind_ = ReplayInputActionValueKind::None;
    ReplayInputSwitchState switchState_ = ReplayInputSwitchState::Released;
    s32 analogValue_ = 0;
};

// One input on the game's input clock, where the race starts at 100000 ms.
struct ReplayInputEvent {
    u32 timeMs = 0;
    ReplayInputActionKind action = ReplayInputActionKind::Unmapped;
    ReplayInputActionValue value = ReplayInputActionValue::None();

    friend bool operator==(const ReplayInputEvent&, const ReplayInputEvent&) = default;
};

struct ReplayInputMetadata {
    u32 durationMs = 0;
    // The car's spawn takes a small rotation derived from it.
    u32 validationSeed = 0;
    std::optional<u32> raceTimeMs;
    std::optional<u32> respawnCount;
    std::optional<u32> stuntScore;

    friend bool operator==(const ReplayInputMetadata&, const ReplayInputMetadata&) = default;
};

enum class ReplayInputProvenance : u32 {
    Unmarked = 0,
    // The inputs carry the mark a scripting tool leaves on its race start.
    Scripted = 1,
};

enum class ReplayInputTimelineCreateResult : u32 {
    Success = 0,
    MissingOutput = 1,
    OutOfRange = 2,
    UnorderedEvents = 3,
    InvalidEventValue = 4,
};

// Recorded or edited inputs, checked once by Create: times within 31 bits
// and in order, each value of the kind its action carries.
class ReplayInputTimeline {
public:
    ReplayInputTimeline() = default;

    // Assigns the output only on success.
    static ReplayInputTimelineCreateResult Create(ReplayInputMetadata metadata,
                                                  std::vector<ReplayInputActionKind> definedActions,
                                                  std::vector<ReplayInputEvent> events, ReplayInputTimeline* output,
                                                  ReplayInputProvenance provenance);

    const ReplayInputMetadata& Metadata() const { return metadata_; }
    // One per action name of the input chunk, in table order.
    const std::vector<ReplayInputActionKind>& DefinedActions() const { return definedActions_; }
    // In non-decreasing time order.
    const std::vector<ReplayInputEvent>& Events() const { return events_; }
    ReplayInputProvenance Provenance() const { return provenance_; }

    friend bool operator==(const ReplayInputTimeline&, const ReplayInputTimeline&) = default;

private:
    ReplayInputMetadata metadata_;
    std::vector<ReplayInputActionKind> definedActions_;
    std::vector<ReplayInputEvent> events_;
    ReplayInputProvenance provenance_ = ReplayInputProvenance::Unmarked;
};

ReplayInputActionKind ReplayInputActionKindFromName(std::string_view name);
ReplayInputActionValueKind ExpectedValueKind(ReplayInputActionKind action);
// The value an event's 24-bit data stands for: analog actions store their
// value negated, switches store 0 for released and 1 for pressed.
ReplayInputActionValue DecodeReplayInputValue(ReplayInputActionKind action, u32 data);

}  // namespace DodoFormat
