#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"

// The edits that turn the window inputs into a candidate's list, anchored at
// window inputs, for the encodings that store a candidate as edits. One walk
// over both lists, in time order as the mutators keep them, matches events
// that stayed the same; what lies between two matches becomes replacements
// pair by pair and the remainder deletions or insertions. A mutation that
// moved, changed, added or removed a few events thus costs a few edits, and
// the walk needs no memory and at most a bounded look at each event.
//
// The sink takes the edits in window order, exactly one of Keep, Replace or
// Delete per window input and the insertions before the input they are
// anchored at (the window's count for the end):
//   bool Keep(u32 input);
//   bool Replace(u32 input, const CudaSearchInputEvent& event);
//   bool Delete(u32 input);
//   bool Insert(u32 beforeInput, const CudaSearchInputEvent& event);
// Each returns false when its encoding has no room; the walk then stops.
namespace vantorel::simulation::gpu_kernels {

namespace candidate_edit_script_detail {

// How far the walk looks among events of one time for a partner.
inline constexpr u32 SameTimeLookahead = 8;

VANTOREL_HOST_DEVICE inline bool Identical(const CudaSearchInputEvent& a, const CudaSearchInputEvent& b)
{
    return a.timeMs == b.timeMs && a.action == b.action && a.valueKind == b.valueKind && a.value == b.value;
}

// How many events after `at` the event recurs among the next few that
// share its time; 0 when it does not.
VANTOREL_HOST_DEVICE inline u32 RecursAtItsTime(const CudaSearchInputEvent* events, u32 at, u32 count,
                                                const CudaSearchInputEvent& event)
{
    const u32 end = count - at > SameTimeLookahead ? at + 1 + SameTimeLookahead : count;
    for (u32 k = at + 1; k < end && events[k].timeMs == event.timeMs; ++k) {
        if (Identical(events[k], event)) {
            return k - at;
        }
    }
    return 0;
}

// The stretch's edits are the larger of its two sides: what skipping
// `count` more events of one side adds to them.
VANTOREL_HOST_DEVICE inline u32 StretchGrowth(u32 side, u32 other, u32 count)
{
    const u32 before = side > other ? side : other;
    return side + count > before ? side + count - before : 0;
}

enum class Step { SkipWindow, SkipList, SkipBoth };

// At two unequal events, with `dropped` window inputs and `added` list
// events unmatched since the last match: which of them can still find a
// partner further on, and which way costs fewer edits when both can.
VANTOREL_HOST_DEVICE inline Step ChooseStep(const CudaSearchInputEvent* window, u32 windowCount, u32 i,
                                            const CudaSearchInputEvent* list, u32 listCount, u32 j, u32 dropped,
                                            u32 added)
{
    const s32 windowTime = window[i].timeMs;
    const s32 listTime = list[j].timeMs;
    // The earlier event has no partner left; the later one may meet the
    // next event of the other list unless that comes after it.
    if (windowTime < listTime) {
        return i + 1 < windowCount && window[i + 1].timeMs <= listTime ? Step::SkipWindow : Step::SkipBoth;
    }
    if (listTime < windowTime) {
        return j + 1 < listCount && list[j + 1].timeMs <= windowTime ? Step::SkipList : Step::SkipBoth;
    }
    const u32 toListEvent = RecursAtItsTime(window, i, windowCount, list[j]);
    const u32 toWindowInput = RecursAtItsTime(list, j, listCount, window[i]);
    if (toListEvent == 0 || toWindowInput == 0) {
        return toListEvent != 0 ? Step::SkipWindow : toWindowInput != 0 ? Step::SkipList : Step::SkipBoth;
    }
    const u32 windowCost = StretchGrowth(dropped, added, toListEvent);
    const u32 listCost = StretchGrowth(added, dropped, toWindowInput);
    if (windowCost != listCost) {
        return windowCost < listCost ? Step::SkipWindow : Step::SkipList;
    }
    return toListEvent <= toWindowInput ? Step::SkipWindow : Step::SkipList;
}

// The unmatched stretch between two matches (or an end): window inputs
// [windowFrom, windowTo) give way to list events [listFrom, listTo).
template <typename Sink>
VANTOREL_HOST_DEVICE bool WriteStretch(const CudaSearchInputEvent* window, u32 windowFrom, u32 windowTo,
                                       const CudaSearchInputEvent* list, u32 listFrom, u32 listTo, Sink& sink)
{
    const u32 dropped = windowTo - windowFrom;
    const u32 added = listTo - listFrom;
    const u32 paired = dropped < added ? dropped : added;
    for (u32 k = 0; k < paired; ++k) {
        const CudaSearchInputEvent& event = list[listFrom + k];
        const bool written = Identical(window[windowFrom + k], event) ? sink.Keep(windowFrom + k)
                                                                      : sink.Replace(windowFrom + k, event);
        if (!written) {
            return false;
        }
    }
    for (u32 i = windowFrom + paired; i < windowTo; ++i) {
        if (!sink.Delete(i)) {
            return false;
        }
    }
    for (u32 j = listFrom + paired; j < listTo; ++j) {
        if (!sink.Insert(windowTo, list[j])) {
            return false;
        }
    }
    return true;
}

}  // namespace candidate_edit_script_detail

// False when the sink ran out of room.
template <typename Sink>
VANTOREL_HOST_DEVICE bool WriteCandidateEditScript(const CudaSearchInputEvent* window, u32 windowCount,
                                                   const CudaSearchInputEvent* list, u32 listCount, Sink& sink)
{
    namespace d = candidate_edit_script_detail;
    u32 i = 0;
    u32 j = 0;
    u32 stretchWindow = 0;
    u32 stretchList = 0;
    while (i < windowCount && j < listCount) {
        if (d::Identical(window[i], list[j])) {
            if (!d::WriteStretch(window, stretchWindow, i, list, stretchList, j, sink) || !sink.Keep(i)) {
                return false;
            }
            stretchWindow = ++i;
            stretchList = ++j;
            continue;
        }
        switch (d::ChooseStep(window, windowCount, i, list, listCount, j, i - stretchWindow, j - stretchList)) {
        case d::Step::SkipWindow:
            ++i;
            break;
        case d::Step::SkipList:
            ++j;
            break;
        case d::Step::SkipBoth:
            ++i;
            ++j;
            break;
        }
    }
    return d::WriteStretch(window, stretchWindow, windowCount, list, stretchList, listCount, sink);
}

}  // namespace vantorel::simulation::gpu_kernels
