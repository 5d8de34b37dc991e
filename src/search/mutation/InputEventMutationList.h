/*
 * Lets mutation steps written against plain integers and positions read and edit the search's
 * event vector. One class gives read-only lookups; the other edits a list in place while keeping a
 * second list as the base for the part before the boundary. Edits do not restore order by
 * themselves, so a caller finishes with one of the two normalizing calls. Neither class owns a
 * list, and the lists must outlive the objects.
 */
#pragma once

#include "inputs/events/InputEventList.h"
#include "simulation/search_arithmetic/MutationRecords.h"

#include <cstddef>
#include <cstdint>

// The search's growable input list as the shared mutators see it. Lookups
// read the whole list, so what the base holds before a window stands in for
// the boundary's channels; a mutator's result is spliced behind the base's
// events before the mutable boundary.
namespace quenwick {

using MutationEvent = vantorel::simulation::SearchInputEvent;

// Holds a pointer and no copy, so later changes to the list show in the next lookup.
class InputEventLookups {
public:
    explicit InputEventLookups(const InputEventList& events) : events_(&events) {}

    std::int32_t SteeringAt(std::int64_t timeMs) const { return SteeringValueAt(*events_, timeMs); }
    bool SwitchHeldAt(std::uint32_t action, std::int64_t timeMs) const
    {
        return SwitchStateAt(*events_, static_cast<InputAction>(action), timeMs);
    }

private:
    const InputEventList* events_;
};

// Positions are not range-checked and must be below Count(). The base must be a different list
// from the edited one, or the original events would be lost with the first edit.
class InputEventMutationList {
public:
    InputEventMutationList(InputEventList& events, const InputEventList& base, std::uint32_t tickMs,
                           std::int64_t boundaryMs)
        : events_(events), base_(base), tickMs_(tickMs), boundaryMs_(boundaryMs)
    {
    }

    std::uint32_t Count() const { return static_cast<std::uint32_t>(events_.size()); }
    std::int32_t TimeAt(std::uint32_t i) const { return events_[i].timeMs; }
    std::uint32_t ActionAt(std::uint32_t i) const { return static_cast<std::uint32_t>(events_[i].action); }
    std::uint32_t KindAt(std::uint32_t i) const { return static_cast<std::uint32_t>(events_[i].value.kind); }
    std::int32_t ValueAt(std::uint32_t i) const
    {
        const vantorel::experimental::PhysicsSandboxInputValue& value = events_[i].value;
        // Any kind other than analog is read as a switch state, and the setter below makes the
        // same choice.
        return value.kind == InputValueKind::Analog ? value.analog : static_cast<std::int32_t>(value.switchState);
    }
    void SetTimeAt(std::uint32_t i, std::int32_t timeMs) { events_[i].timeMs = timeMs; }
    // The event's kind decides which member is written and does not change, so the value must
    // already suit that kind.
    void SetValueAt(std::uint32_t i, std::int32_t value)
    {
        vantorel::experimental::PhysicsSandboxInputValue& target = events_[i].value;
        if (target.kind == InputValueKind::Analog) {
            target.analog = value;
        } else {
            target.switchState = static_cast<SwitchState>(value);
        }
    }

    bool Append(const MutationEvent& event)
    {
        InputEvent appended;
        appended.timeMs = event.timeMs;
        appended.action = static_cast<InputAction>(event.action);
        appended.value.kind = static_cast<InputValueKind>(event.valueKind);
        if (appended.value.kind == InputValueKind::Analog) {
            appended.value.analog = event.value;
        } else {
            appended.value.switchState = static_cast<SwitchState>(event.value);
        }
        // The event goes to the end whatever its time, so the list may be out of order until it is
        // normalized. The vector grows as needed, hence the constant true; a failed allocation
        // throws.
        events_.push_back(appended);
        return true;
    }
    // Later events move down by one: after erasing position 3, the former position 4 is at 3. A
    // loop that erases must allow for this.
    void EraseAt(std::uint32_t i) { events_.erase(events_.begin() + static_cast<std::ptrdiff_t>(i)); }
    // Both ends are included and the value kind does not matter: a span of 100 to 200 removes the
    // action's events at 100 and at 200 but not at 201.
    void EraseSpan(std::uint32_t action, std::int64_t startMs, std::int64_t endMs)
    {
        std::erase_if(events_, [&](const InputEvent& event) {
            return static_cast<std::uint32_t>(event.action) == action && event.timeMs >= startMs &&
                   event.timeMs <= endMs;
        });
    }

    // Answers from the list as edited so far, not from the base.
    std::int32_t SteeringAt(std::int64_t timeMs) const { return SteeringValueAt(events_, timeMs); }
    bool SwitchHeldAt(std::uint32_t action, std::int64_t timeMs) const
    {
        return SwitchStateAt(events_, static_cast<InputAction>(action), timeMs);
    }

    void Normalize() { NormalizeInputEvents(events_, tickMs_); }
    // Unlike Normalize, this also uses the base and the boundary, so edits made before the
    // boundary do not survive.
    void KeepSuffixNormalized() { ReplaceInputSuffix(events_, base_, tickMs_, boundaryMs_); }

private:
    InputEventList& events_;
    const InputEventList& base_;
    std::uint32_t tickMs_;
    std::int64_t boundaryMs_;
};

}  // namespace quenwick
