#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/search_arithmetic/MutationArithmetic.h"
#include "simulation/search_arithmetic/MutationRecords.h"

// A candidate's window inputs while its mutators work on them: a bounded
// array of events with the list operations of the CPU search, step for step,
// so that the same draws build the same list. Times are relative to the
// mutable boundary, which lies on the tick grid, so snapping a relative time
// snaps the race time alike. The channels in force before the boundary
// come from the branch controls.
namespace vantorel::simulation::gpu_kernels {

struct CandidateEventList {
    SearchInputEvent* events = nullptr;
    u32 count = 0;
    u32 capacity = 0;
};

VANTOREL_HOST_DEVICE inline bool Append(CandidateEventList& list, const SearchInputEvent& event)
{
    if (list.count >= list.capacity) {
        return false;
    }
    list.events[list.count++] = event;
    return true;
}

VANTOREL_HOST_DEVICE inline void EraseAt(CandidateEventList& list, u32 position)
{
    for (u32 i = position + 1; i < list.count; ++i) {
        list.events[i - 1] = list.events[i];
    }
    --list.count;
}

VANTOREL_HOST_DEVICE inline void CopyEvents(const SearchInputEvent* from, u32 count, SearchInputEvent* to)
{
    for (u32 i = 0; i < count; ++i) {
        to[i] = from[i];
    }
}

VANTOREL_HOST_DEVICE inline bool SameEvent(const SearchInputEvent& a, const SearchInputEvent& b)
{
    if (a.timeMs != b.timeMs || a.action != b.action || a.valueKind != b.valueKind) {
        return false;
    }
    if (a.valueKind == SearchSwitchValueKind || a.valueKind == SearchAnalogValueKind) {
        return a.value == b.value;
    }
    // A value of no kind compares equal; a kind of no name never does.
    return a.valueKind == 0;
}

// The length difference plus the positions at which two lists differ.
VANTOREL_HOST_DEVICE inline u64 CountEventChanges(const SearchInputEvent* a, u32 aCount,
                                                  const SearchInputEvent* b, u32 bCount)
{
    const u32 shorter = aCount < bCount ? aCount : bCount;
    u64 changes = (aCount < bCount ? bCount : aCount) - shorter;
    for (u32 i = 0; i < shorter; ++i) {
        changes += SameEvent(a[i], b[i]) ? 0 : 1;
    }
    return changes;
}

// The first position whose time is not below the time, and the first whose
// time is above it: the standard library's bisections, probe for probe, so
// that an unsorted list splits where the CPU's does.
VANTOREL_HOST_DEVICE inline u32 FirstNotBefore(const CandidateEventList& list, s64 timeMs)
{
    u32 first = 0;
    u32 length = list.count;
    while (length > 0) {
        const u32 half = length >> 1;
        if (list.events[first + half].timeMs < timeMs) {
            first += half + 1;
            length -= half + 1;
        } else {
            length = half;
        }
    }
    return first;
}

VANTOREL_HOST_DEVICE inline u32 FirstAfter(const CandidateEventList& list, u32 from, s64 timeMs)
{
    u32 first = from;
    u32 length = list.count - from;
    while (length > 0) {
        const u32 half = length >> 1;
        if (timeMs < list.events[first + half].timeMs) {
            length = half;
        } else {
            first += half + 1;
            length -= half + 1;
        }
    }
    return first;
}

// Stable by time; insertion keeps equal times in list order.
VANTOREL_HOST_DEVICE inline void SortByTime(CandidateEventList& list)
{
    for (u32 i = 1; i < list.count; ++i) {
        const SearchInputEvent moving = list.events[i];
        u32 j = i;
        while (j > 0 && moving.timeMs < list.events[j - 1].timeMs) {
            list.events[j] = list.events[j - 1];
            --j;
        }
        list.events[j] = moving;
    }
}

// On a list sorted by time: one event per (time, action) remains, where the
// pair first occurred, with the values of its last occurrence.
VANTOREL_HOST_DEVICE inline void MergeSameTimeActions(CandidateEventList& list)
{
    u32 kept = 0;
    u32 sameTimeBegin = 0;
    for (u32 i = 0; i < list.count; ++i) {
        const SearchInputEvent event = list.events[i];
        if (kept > 0 && list.events[kept - 1].timeMs != event.timeMs) {
            sameTimeBegin = kept;
        }
        u32 earlier = sameTimeBegin;
        while (earlier < kept && list.events[earlier].action != event.action) {
            ++earlier;
        }
        list.events[earlier == kept ? kept++ : earlier] = event;
    }
    list.count = kept;
}

// Snapped times, clamped analog values, switch states 0 or 1, sorted, and
// same-time actions merged.
VANTOREL_HOST_DEVICE inline void NormalizeEvents(CandidateEventList& list, u32 tickMs)
{
    for (u32 i = 0; i < list.count; ++i) {
        SearchInputEvent& event = list.events[i];
        event.timeMs = static_cast<s32>(SnapToTick(event.timeMs, tickMs));
        if (event.valueKind == SearchAnalogValueKind) {
            event.value = static_cast<s32>(ClampAnalog(event.value));
        } else if (event.valueKind == SearchSwitchValueKind) {
            event.value = event.value == static_cast<s32>(SearchReleasedSwitch) ? 0 : 1;
        }
    }
    SortByTime(list);
    MergeSameTimeActions(list);
}

// A mutator's result spliced behind the unchanged prefix: its events from
// the boundary on, normalised.
VANTOREL_HOST_DEVICE inline void KeepSuffixNormalized(CandidateEventList& list, u32 tickMs)
{
    u32 kept = 0;
    for (u32 i = 0; i < list.count; ++i) {
        if (list.events[i].timeMs >= 0) {
            list.events[kept++] = list.events[i];
        }
    }
    list.count = kept;
    NormalizeEvents(list, tickMs);
}

// The latest analog steering at or before the time (the last in list order
// among equal times), else the steering in force at the boundary.
VANTOREL_HOST_DEVICE inline s32 SteeringValueAt(const CandidateEventList& list, s64 timeMs, s32 atBoundary)
{
    const SearchInputEvent* latest = nullptr;
    for (u32 i = 0; i < list.count; ++i) {
        const SearchInputEvent& event = list.events[i];
        if (event.action != SteerAction || event.valueKind != SearchAnalogValueKind ||
            event.timeMs > timeMs) {
            continue;
        }
        if (latest == nullptr || event.timeMs >= latest->timeMs) {
            latest = &event;
        }
    }
    return latest == nullptr ? atBoundary : latest->value;
}

// Whether the latest switch event of the action at or before the time
// holds it down, else whether it was held at the boundary.
VANTOREL_HOST_DEVICE inline bool SwitchHeldAt(const CandidateEventList& list, u32 action, s64 timeMs, bool atBoundary)
{
    const SearchInputEvent* latest = nullptr;
    for (u32 i = 0; i < list.count; ++i) {
        const SearchInputEvent& event = list.events[i];
        if (event.action != action || event.valueKind != SearchSwitchValueKind || event.timeMs > timeMs) {
            continue;
        }
        if (latest == nullptr || event.timeMs >= latest->timeMs) {
            latest = &event;
        }
    }
    return latest == nullptr ? atBoundary : latest->value != static_cast<s32>(SearchReleasedSwitch);
}

// The erased events of an action inside [start, end].
VANTOREL_HOST_DEVICE inline void ClearSpan(CandidateEventList& list, u32 action, s64 startMs, s64 endMs)
{
    u32 kept = 0;
    for (u32 i = 0; i < list.count; ++i) {
        const SearchInputEvent& event = list.events[i];
        if (!(event.action == action && event.timeMs >= startMs && event.timeMs <= endMs)) {
            list.events[kept++] = event;
        }
    }
    list.count = kept;
}

// The list as the mutators see it: lookups fall back on the boundary's
// channels, and a mutator's result keeps its events from the boundary on.
class BoundedMutationList {
public:
    VANTOREL_HOST_DEVICE BoundedMutationList(CandidateEventList& list, const BoundaryControls& controls, u32 tickMs)
        : list_(list), controls_(controls), tickMs_(tickMs)
    {
    }

    VANTOREL_HOST_DEVICE u32 Count() const { return list_.count; }
    VANTOREL_HOST_DEVICE s32 TimeAt(u32 i) const { return list_.events[i].timeMs; }
    VANTOREL_HOST_DEVICE u32 ActionAt(u32 i) const { return list_.events[i].action; }
    VANTOREL_HOST_DEVICE u32 KindAt(u32 i) const { return list_.events[i].valueKind; }
    VANTOREL_HOST_DEVICE s32 ValueAt(u32 i) const { return list_.events[i].value; }
    VANTOREL_HOST_DEVICE void SetTimeAt(u32 i, s32 timeMs) { list_.events[i].timeMs = timeMs; }
    VANTOREL_HOST_DEVICE void SetValueAt(u32 i, s32 value) { list_.events[i].value = value; }

    // False when the list is full.
    VANTOREL_HOST_DEVICE bool Append(const SearchInputEvent& event) { return gpu_kernels::Append(list_, event); }
    VANTOREL_HOST_DEVICE void EraseAt(u32 i) { gpu_kernels::EraseAt(list_, i); }
    VANTOREL_HOST_DEVICE void EraseSpan(u32 action, s64 startMs, s64 endMs)
    {
        ClearSpan(list_, action, startMs, endMs);
    }

    VANTOREL_HOST_DEVICE s32 SteeringAt(s64 timeMs) const
    {
        return SteeringValueAt(list_, timeMs, controls_.steerValue);
    }
    VANTOREL_HOST_DEVICE bool SwitchHeldAt(u32 action, s64 timeMs) const
    {
        const bool atBoundary = action == AccelerateAction ? controls_.accelerate
                                : action == BrakeAction    ? controls_.brake
                                                           : false;
        return gpu_kernels::SwitchHeldAt(list_, action, timeMs, atBoundary);
    }

    VANTOREL_HOST_DEVICE void Normalize() { NormalizeEvents(list_, tickMs_); }
    VANTOREL_HOST_DEVICE void KeepSuffixNormalized() { gpu_kernels::KeepSuffixNormalized(list_, tickMs_); }

private:
    CandidateEventList& list_;
    BoundaryControls controls_;
    u32 tickMs_;
};

}  // namespace vantorel::simulation::gpu_kernels
