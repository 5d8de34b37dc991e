#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/control/ReplayControlInputEvent.h"
#include "simulation/gpu_kernels/BranchControls.h"
#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"

// A candidate's window inputs while its mutators work on them: a bounded
// array of events with the list operations of the CPU search, step for step,
// so that the same draws build the same list. Times are relative to the
// mutable boundary, which lies on the tick grid, so snapping a relative time
// snaps the race time alike. The channels in force before the boundary
// come from the branch controls.
namespace vantorel::simulation::gpu_kernels {

struct CandidateEventList {
    CudaSearchInputEvent* events = nullptr;
    u32 count = 0;
    u32 capacity = 0;
};

VANTOREL_HOST_DEVICE constexpr u32 ActionNumber(ReplayControlInputAction action)
{
    return static_cast<u32>(action);
}

inline constexpr s32 MinimumAnalogInput = -65536;
inline constexpr s32 MaximumAnalogInput = 65536;
inline constexpr s64 LatestEventTimeMs = 2147483647;
inline constexpr s64 EarliestEventTimeMs = -2147483647 - 1;

VANTOREL_HOST_DEVICE inline s64 ClampAnalog(s64 value)
{
    return value < MinimumAnalogInput ? MinimumAnalogInput : value > MaximumAnalogInput ? MaximumAnalogInput : value;
}

// Sums of window times and settings saturate instead of overflowing.
VANTOREL_HOST_DEVICE inline s64 SaturatingTimeSum(s64 a, s64 b)
{
    constexpr s64 largest = 9223372036854775807;
    if (b > 0 && a > largest - b) {
        return largest;
    }
    if (b < 0 && a < -largest - 1 - b) {
        return -largest - 1;
    }
    return a + b;
}

// A time past the 32-bit timeline stays at its end.
VANTOREL_HOST_DEVICE inline s32 EventTimeOf(s64 timeMs)
{
    return static_cast<s32>(timeMs > LatestEventTimeMs ? LatestEventTimeMs
                            : timeMs < EarliestEventTimeMs ? EarliestEventTimeMs
                                                           : timeMs);
}

// Down to the tick; times at or below 0 give 0.
VANTOREL_HOST_DEVICE inline s64 SnapToTick(s64 timeMs, u32 tickMs)
{
    if (tickMs == 0) {
        return timeMs;
    }
    return timeMs <= 0 ? 0 : timeMs / tickMs * tickMs;
}

VANTOREL_HOST_DEVICE inline bool Append(CandidateEventList& list, const CudaSearchInputEvent& event)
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

VANTOREL_HOST_DEVICE inline void CopyEvents(const CudaSearchInputEvent* from, u32 count, CudaSearchInputEvent* to)
{
    for (u32 i = 0; i < count; ++i) {
        to[i] = from[i];
    }
}

VANTOREL_HOST_DEVICE inline bool SameEvent(const CudaSearchInputEvent& a, const CudaSearchInputEvent& b)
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
VANTOREL_HOST_DEVICE inline u64 CountEventChanges(const CudaSearchInputEvent* a, u32 aCount,
                                                  const CudaSearchInputEvent* b, u32 bCount)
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
        const CudaSearchInputEvent moving = list.events[i];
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
        const CudaSearchInputEvent event = list.events[i];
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
        CudaSearchInputEvent& event = list.events[i];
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
    const CudaSearchInputEvent* latest = nullptr;
    for (u32 i = 0; i < list.count; ++i) {
        const CudaSearchInputEvent& event = list.events[i];
        if (event.action != ActionNumber(ReplayControlInputAction::Steer) || event.valueKind != SearchAnalogValueKind ||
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
    const CudaSearchInputEvent* latest = nullptr;
    for (u32 i = 0; i < list.count; ++i) {
        const CudaSearchInputEvent& event = list.events[i];
        if (event.action != action || event.valueKind != SearchSwitchValueKind || event.timeMs > timeMs) {
            continue;
        }
        if (latest == nullptr || event.timeMs >= latest->timeMs) {
            latest = &event;
        }
    }
    return latest == nullptr ? atBoundary : latest->value != static_cast<s32>(SearchReleasedSwitch);
}

VANTOREL_HOST_DEVICE inline CudaSearchInputEvent SteerEvent(s64 timeMs, s32 value)
{
    return {EventTimeOf(timeMs), ActionNumber(ReplayControlInputAction::Steer), SearchAnalogValueKind, value};
}

VANTOREL_HOST_DEVICE inline CudaSearchInputEvent SwitchEvent(s64 timeMs, u32 action, bool pressed)
{
    return {EventTimeOf(timeMs), action, SearchSwitchValueKind, pressed ? 1 : 0};
}

}  // namespace vantorel::simulation::gpu_kernels
