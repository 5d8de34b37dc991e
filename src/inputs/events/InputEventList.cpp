/*
 * Normalises, splices, compares and queries lists of timed input events. NormalizeInputEvents is
 * the centre: it snaps and clamps each event, then sorts, then merges, and
 * IsNormalizedInputEventList tests for the form this leaves. ReplaceInputSuffix applies it to the
 * candidate's part of a splice only. The state queries scan the whole list and so work on unsorted
 * lists too, while merging relies on sorted times.
 */
#include "inputs/events/InputEventList.h"

#include <algorithm>
#include <cstddef>

namespace quenwick {

namespace {

// The event of `action` of the given kind that decides the state at `timeMs`:
// the latest at or before it, the last in list order among equal times.
const InputEvent* LatestAt(const InputEventList& events, InputAction action, InputValueKind kind,
                           std::int64_t timeMs)
{
    const InputEvent* latest = nullptr;
    for (const InputEvent& event : events) {
        if (event.action != action || event.value.kind != kind || event.timeMs > timeMs) {
            continue;
        }
        // Using >= lets a later entry win a tie, in line with MergeSameTimeActions, which also
        // keeps the last values.
        if (latest == nullptr || event.timeMs >= latest->timeMs) {
            latest = &event;
        }
    }
    return latest;
}

}  // namespace

std::int64_t SnapTimeToTick(std::int64_t timeMs, std::uint32_t tickMs)
{
    if (tickMs == 0) {
        return timeMs;
    }
    if (timeMs <= 0) {
        return 0;
    }
    // Integer division drops the remainder: 1237 with a tick of 10 gives 123, then 1230.
    return timeMs / tickMs * tickMs;
}

// Takes a wide value so that it can be limited before narrowing; the result fits 32 bits. For
// example, 70000 becomes 65536.
std::int64_t ClampAnalogInput(std::int64_t value)
{
    return std::clamp<std::int64_t>(value, kMinimumAnalogInput,
                                    kMaximumAnalogInput);
}

bool SameInputEvent(const InputEvent& a, const InputEvent& b)
{
    if (a.timeMs != b.timeMs || a.action != b.action || a.value.kind != b.value.kind) {
        return false;
    }
    // Only the field that the kind uses is compared, so leftover data in the other one does not
    // make two events differ.
    switch (a.value.kind) {
    case InputValueKind::None:
        return true;
    case InputValueKind::Switch:
        return a.value.switchState == b.value.switchState;
    case InputValueKind::Analog:
        return a.value.analog == b.value.analog;
    }
    // Reached only for a kind outside the enum; such an event does not even equal itself.
    return false;
}

// Snapping has to come before sorting and merging because it creates equal times: with a tick of
// 10, events at 1003 and 1008 both land on 1000 and merge if they share an action.
void NormalizeInputEvents(InputEventList& events, std::uint32_t tickMs)
{
    for (InputEvent& event : events) {
        // A snapped time never exceeds the original, so it still fits.
        event.timeMs = static_cast<std::int32_t>(SnapTimeToTick(event.timeMs, tickMs));
        if (event.value.kind == InputValueKind::Analog) {
            event.value.analog = static_cast<std::int32_t>(ClampAnalogInput(event.value.analog));
        } else if (event.value.kind == InputValueKind::Switch) {
            // Any state other than Released counts as held and is stored as Pressed, so equal
            // meanings also compare equal.
            event.value.switchState =
                event.value.switchState == SwitchState::Released ? SwitchState::Released : SwitchState::Pressed;
        }
    }
    SortInputEventsByTime(events);
    MergeSameTimeActions(events);
}

// Stability matters here: among equal times the list order tells the merge which event came last.
void SortInputEventsByTime(InputEventList& events)
{
    std::stable_sort(events.begin(), events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.timeMs < b.timeMs; });
}

// Only the kept events of the current time can share its pairs, the list being sorted.
void MergeSameTimeActions(InputEventList& events)
{
    InputEventList kept;
    kept.reserve(events.size());
    std::size_t sameTimeBegin = 0;
    for (const InputEvent& event : events) {
        if (!kept.empty() && kept.back().timeMs != event.timeMs) {
            // The event starts a new time, and this is the position it is about to take in kept.
            sameTimeBegin = kept.size();
        }
        const auto sameTime = kept.begin() + static_cast<std::ptrdiff_t>(sameTimeBegin);
        const auto earlier = std::find_if(sameTime, kept.end(),
                                          [&](const InputEvent& k) { return k.action == event.action; });
        // Overwriting in place keeps the first position with the last values: A=1, B=2, A=5 at one
        // time become A=5, B=2. The kind is not compared, so a switch event can replace an analog
        // one of the same action.
        if (earlier != kept.end()) {
            *earlier = event;
        } else {
            kept.push_back(event);
        }
    }
    events = std::move(kept);
}

void ReplaceInputSuffix(InputEventList& candidate, const InputEventList& base, std::uint32_t tickMs,
                        std::int64_t boundaryTimeMs)
{
    InputEventList suffix;
    // Events are chosen by their time before snapping. One exactly at the boundary comes from the
    // candidate, as the base copy below stops short of it.
    std::copy_if(candidate.begin(), candidate.end(), std::back_inserter(suffix),
                 [&](const InputEvent& event) { return event.timeMs >= boundaryTimeMs; });
    NormalizeInputEvents(suffix, tickMs);

    // The base part is copied unchanged, without normalising. The candidate is overwritten only at
    // the end, so base may even be the same list.
    InputEventList spliced;
    spliced.reserve(base.size() + suffix.size());
    std::copy_if(base.begin(), base.end(), std::back_inserter(spliced),
                 [&](const InputEvent& event) { return event.timeMs < boundaryTimeMs; });
    spliced.insert(spliced.end(), suffix.begin(), suffix.end());
    candidate = std::move(spliced);
}

// Events are paired by position, not by time. Putting w in front of x, y therefore counts 3 when
// all three differ: one for the length and two for the shifted pairs.
std::uint64_t CountInputEventChanges(const InputEventList& a, const InputEventList& b)
{
    const std::size_t shorter = std::min(a.size(), b.size());
    std::uint64_t changes = std::max(a.size(), b.size()) - shorter;
    for (std::size_t i = 0; i < shorter; ++i) {
        changes += SameInputEvent(a[i], b[i]) ? 0 : 1;
    }
    return changes;
}

bool IsNormalizedInputEventList(const InputEventList& events, std::uint32_t tickMs)
{
    std::size_t sameTimeBegin = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const InputEvent& event = events[i];
        if (i > 0 && event.timeMs != events[i - 1].timeMs) {
            if (event.timeMs < events[i - 1].timeMs) {
                return false;
            }
            sameTimeBegin = i;
        }
        // With a non-zero tick this also rejects negative times, since they snap to 0.
        if (tickMs != 0 && SnapTimeToTick(event.timeMs, tickMs) != event.timeMs) {
            return false;
        }
        if (event.value.kind == InputValueKind::Analog && !IsAnalogInputValid(event.value.analog)) {
            return false;
        }
        if (event.value.kind == InputValueKind::Switch && event.value.switchState != SwitchState::Released &&
            event.value.switchState != SwitchState::Pressed) {
            return false;
        }
        // Looks back only as far as the first event of this time; an earlier one with the same
        // action means the list was not merged.
        for (std::size_t j = sameTimeBegin; j < i; ++j) {
            if (events[j].action == event.action) {
                return false;
            }
        }
    }
    return true;
}

// Steering held through switch events is not seen here, as only analog Steer events are looked up.
std::int32_t SteeringValueAt(const InputEventList& events, std::int64_t timeMs)
{
    const InputEvent* latest = LatestAt(events, InputAction::Steer, InputValueKind::Analog, timeMs);
    return latest == nullptr ? 0 : latest->value.analog;
}

// An action with no switch event up to this time counts as released.
bool SwitchStateAt(const InputEventList& events, InputAction action, std::int64_t timeMs)
{
    const InputEvent* latest = LatestAt(events, action, InputValueKind::Switch, timeMs);
    return latest != nullptr && latest->value.switchState != SwitchState::Released;
}

}  // namespace quenwick
