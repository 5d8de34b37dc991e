/*
 * Rewrites a candidate's input event list in place, one modifier at a time. Each mutator takes its
 * settings from a MutationPass, seeds an engine of its own from it and lets the draws decide which
 * events change, so the number and order of draws are part of the result. Lookups and edits share
 * the one list, so a later step of a pass sees what earlier steps wrote. Appended events sit at
 * the end until a normalising call puts the list back in shape for the next reader. Insertion and
 * the existing-event mutator also need scratch memory from the caller, separate from the list's
 * own storage.
 */
#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/gpu_kernels/CandidateEventLists.h"
#include "simulation/search_arithmetic/MutationDraws.h"
#include "simulation/gpu_kernels/SearchKernelRecords.h"
#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"

// The five mutators on a candidate's window inputs, each the CPU mutator's
// steps and draws in the same order. Each returns false when the candidate
// outgrows its event capacity, leaving the list unusable.
namespace vantorel::simulation::gpu_kernels {

// What one pass of the pipeline works with besides its list.
struct MutationPass {
    // Every mutator dereferences this without a check, so the null default has to be replaced
    // before a pass runs.
    const CudaSearchModifierConfiguration* modifier = nullptr;
    // The smooth-steering taper weights, indexed from the modifier's offset.
    const double* smoothWeights = nullptr;
    // Read by smooth steering and insertion alone, which hand its steering value and switch states
    // to the list lookups.
    const cuda_search_detail::DeviceControlState* branchControls = nullptr;
    // Used as a divisor and as a loop step, so it must not stay 0.
    u32 tickMs = 0;
    u64 candidateId = 0;
    // The pass's place in the modifier list; two modifiers with the same seed still get different
    // seedings for one candidate.
    u32 stream = 0;
};

namespace candidate_mutators_detail {

inline constexpr u32 Accelerate = ActionNumber(ReplayControlInputAction::Accelerate);
inline constexpr u32 Gas = ActionNumber(ReplayControlInputAction::Gas);
inline constexpr u32 Brake = ActionNumber(ReplayControlInputAction::Brake);
inline constexpr u32 Steer = ActionNumber(ReplayControlInputAction::Steer);

// Builds a fresh engine on each call, so a mutator calls it once; a second call in the same pass
// would repeat the first draws.
VANTOREL_HOST_DEVICE inline MutationTwister PassEngine(const MutationPass& pass)
{
    return SeedMutationTwister(pass.modifier->window.seed, pass.candidateId, pass.stream);
}

// Both ends belong to the window.
VANTOREL_HOST_DEVICE inline bool InWindow(const CudaSearchWindow& window, s64 timeMs)
{
    return timeMs >= window.minimumTimeMs && timeMs <= window.maximumTimeMs;
}

VANTOREL_HOST_DEVICE inline bool IsAnalogSteer(const CudaSearchInputEvent& event)
{
    return event.action == Steer && event.valueKind == SearchAnalogValueKind;
}

// The window's whole ticks, lowest first.
struct TickRange {
    // Tick indices, not milliseconds; callers multiply a drawn index by the tick length.
    s64 first;
    s64 last;
};

// With 10 ms ticks, a window from 1000 to 1255 ms gives ticks 100 to 125. The ends are put in
// order, so the range handed to the draw never runs backwards.
VANTOREL_HOST_DEVICE inline TickRange WindowTicks(const CudaSearchWindow& window, u32 tickMs)
{
    const s64 a = window.minimumTimeMs / tickMs;
    const s64 b = window.maximumTimeMs / tickMs;
    return {a < b ? a : b, a < b ? b : a};
}

// The bounds may come in either order: 5 and 2 give 2 plus a draw up to 3. Sorting them first
// keeps the unsigned subtraction from wrapping.
VANTOREL_HOST_DEVICE inline u32 DrawCount(MutationTwister& engine, u32 a, u32 b)
{
    const u32 fewest = a < b ? a : b;
    const u32 most = a < b ? b : a;
    return fewest + DrawUniformUpTo(engine, most - fewest);
}

// Rounded half away from zero, as llround.
VANTOREL_HOST_DEVICE inline s64 RoundHalfAway(double x)
{
    // The cast truncates toward zero, so the fraction keeps the sign of x: 2.5 splits into 2 and
    // 0.5 and gives 3, -2.5 into -2 and -0.5 and gives -3. The value must fit an s64.
    const auto whole = static_cast<s64>(x);
    const double fraction = x - static_cast<double>(whole);
    if (fraction >= 0.5) {
        return whole + 1;
    }
    if (fraction <= -0.5) {
        return whole - 1;
    }
    return whole;
}

// The erased events of an action inside [start, end].
VANTOREL_HOST_DEVICE inline void ClearSpan(CandidateEventList& list, u32 action, s64 startMs, s64 endMs)
{
    // Compacts in place: kept never passes i, so no unread event is overwritten and the survivors
    // keep their order.
    u32 kept = 0;
    for (u32 i = 0; i < list.count; ++i) {
        const CudaSearchInputEvent& event = list.events[i];
        if (!(event.action == action && event.timeMs >= startMs && event.timeMs <= endMs)) {
            list.events[kept++] = event;
        }
    }
    list.count = kept;
}

VANTOREL_HOST_DEVICE inline bool InDeletionChannel(u32 action, u32 channel)
{
    // The match is one-way: the accelerate channel also takes gas events.
    return action == channel || (channel == Accelerate && action == Gas);
}

VANTOREL_HOST_DEVICE inline bool IsPerturbationCandidate(const CudaSearchInputEvent& event, u32 optionFlags)
{
    // The flag word is shared: 2 admits accelerate and gas, 4 admits brake, while 1 is read by
    // MutateExistingEvents to choose how steering gets its new value.
    switch (event.action) {
    case Steer:
        return event.valueKind == SearchAnalogValueKind;
    case Accelerate:
    case Gas:
        return (optionFlags & 2u) != 0;
    case Brake:
        return (optionFlags & 4u) != 0;
    default:
        return false;
    }
}

}  // namespace candidate_mutators_detail

// A new random value for every analog steering event in the window.
VANTOREL_HOST_DEVICE inline bool MutateRandomSteering(const MutationPass& pass, CandidateEventList& list)
{
    using namespace candidate_mutators_detail;
    const CudaSearchWindow& window = pass.modifier->window;
    MutationTwister engine = PassEngine(pass);
    for (u32 i = 0; i < list.count; ++i) {
        CudaSearchInputEvent& event = list.events[i];
        // A draw is spent only on a matching event, so drawing before this test would shift every
        // later value.
        if (InWindow(window, event.timeMs) && IsAnalogSteer(event)) {
            event.value = DrawNewSteeringValue(engine, event.value);
        }
    }
    KeepSuffixNormalized(list, pass.tickMs);
    return true;
}

// Per enabled channel (steering, accelerate with gas, brake), up to its
// maximum count of window events of the channel erased, each drawn among
// those left.
VANTOREL_HOST_DEVICE inline bool MutateInputDeletion(const MutationPass& pass, CandidateEventList& list)
{
    using namespace candidate_mutators_detail;
    const CudaSearchModifierConfiguration& modifier = *pass.modifier;
    MutationTwister engine = PassEngine(pass);
    const CudaSearchChannel* channels[3] = {&modifier.steering, &modifier.accelerate, &modifier.brake};
    const u32 actions[3] = {Steer, Accelerate, Brake};
    for (u32 c = 0; c < 3; ++c) {
        // A disabled channel spends no draw, so switching one on changes what the channels after
        // it draw from the shared engine.
        if (channels[c]->enabled == 0) {
            continue;
        }
        const u32 count = DrawUniformUpTo(engine, channels[c]->maximumCount);
        for (u32 i = 0; i < count; ++i) {
            // Counted afresh for each deletion, because the previous one shortened the list.
            u32 matching = 0;
            for (u32 p = 0; p < list.count; ++p) {
                matching += InDeletionChannel(list.events[p].action, actions[c]) &&
                                    InWindow(modifier.window, list.events[p].timeMs)
                                ? 1u
                                : 0u;
            }
            // Stops before the draw, which would otherwise be asked for a number below 0.
            if (matching == 0) {
                break;
            }
            // Picks the chosen-th match, counting from 0. The decrement comes last in the
            // condition, so only matching events count down: with 2 drawn and matches at positions
            // 1, 4 and 6, the event at 6 is erased.
            u64 chosen = DrawUniformBelow(engine, matching);
            for (u32 p = 0; p < list.count; ++p) {
                if (InDeletionChannel(list.events[p].action, actions[c]) &&
                    InWindow(modifier.window, list.events[p].timeMs) && chosen-- == 0) {
                    EraseAt(list, p);
                    break;
                }
            }
        }
    }
    KeepSuffixNormalized(list, pass.tickMs);
    return true;
}

// Raised-cosine bumps of the steering track: per deformation a centre tick
// and an amplitude, then one steering event per tick of the bump over the
// steering in force there (the bump's own earlier ticks included).
VANTOREL_HOST_DEVICE inline bool MutateSmoothSteering(const MutationPass& pass, CandidateEventList& list)
{
    using namespace candidate_mutators_detail;
    const CudaSearchModifierConfiguration& modifier = *pass.modifier;
    const CudaSearchWindow& window = modifier.window;
    const s64 tick = pass.tickMs;
    const s64 radius = modifier.timeParameterMs;
    // The slice is indexed by distance from the centre in ticks: a radius of 50 ms with 10 ms
    // ticks reads indexes 0 to 5.
    const double* weights = pass.smoothWeights + modifier.weightOffset;
    MutationTwister engine = PassEngine(pass);
    const TickRange ticks = WindowTicks(window, pass.tickMs);
    // No count is drawn here: minimumCount is the exact number of bumps.
    for (u32 deformation = 0; deformation < modifier.minimumCount; ++deformation) {
        const s64 centre = DrawInRange(engine, ticks.first, ticks.last) * tick;
        const s32 amplitude = DrawBetween(engine, modifier.analogMinimum, modifier.analogMaximum);
        const s64 lowest = SaturatingTimeSum(centre, -radius);
        // Clipping to the window cuts the bump without moving its centre: with centre 1000, radius
        // 50 and a window from 980, the first tick written is 980 and takes the weight for a
        // distance of 20 ms.
        const s64 start = SnapToTick(lowest > window.minimumTimeMs ? lowest : window.minimumTimeMs, pass.tickMs);
        const s64 highest = SaturatingTimeSum(centre, radius);
        s64 end = highest < window.maximumTimeMs ? highest : window.maximumTimeMs;
        end = end < LatestEventTimeMs ? end : LatestEventTimeMs;
        for (s64 time = start; time <= end; time += tick) {
            const s64 distance = time < centre ? centre - time : time - centre;
            // A zero radius applies the whole amplitude and reads no weight. Otherwise a weight of
            // 0.5 on an amplitude of -5 gives -2.5, rounded to -3.
            const s64 bump = radius == 0 ? amplitude : RoundHalfAway(weights[distance / tick] * amplitude);
            // The previous tick is already in the list, so bumps add up along the way: 10 and then
            // 20 over a steady 0 write 10 and then 30. The sum is kept in 64 bits until it is
            // clamped.
            const s64 value = SteeringValueAt(list, time, pass.branchControls->steerValue) + bump;
            if (!Append(list, SteerEvent(time, static_cast<s32>(ClampAnalog(value))))) {
                return false;
            }
        }
        // Done after each bump, since the next one looks up steering in this list.
        KeepSuffixNormalized(list, pass.tickMs);
    }
    return true;
}

// Holds inserted per enabled channel: steering first, then accelerate and
// brake. A hold sets the channel at its start (a drawn or offset steering
// value, or the switch flipped) and, when it lasts, restores at its end what
// the pass's input list had there. `reference` has room for the list.
VANTOREL_HOST_DEVICE inline bool MutateInputInsertion(const MutationPass& pass, CandidateEventList& list,
                                                      CudaSearchInputEvent* reference)
{
    using namespace candidate_mutators_detail;
    const CudaSearchModifierConfiguration& modifier = *pass.modifier;
    const CudaSearchWindow& window = modifier.window;
    const cuda_search_detail::DeviceControlState& controls = *pass.branchControls;
    const s64 tick = pass.tickMs;
    // Copied before any edit, so that the end of a hold restores the pass's input and not the
    // value of another hold.
    CopyEvents(list.events, list.count, reference);
    const CandidateEventList before{reference, list.count, list.count};
    MutationTwister engine = PassEngine(pass);
    const TickRange ticks = WindowTicks(window, pass.tickMs);

    struct Span {
        s64 startMs;
        s64 endMs;
    };
    // Draws the start first and the length second. Both come from the pass's shared engine, so
    // swapping them changes all that follows.
    const auto drawSpan = [&](const CudaSearchChannel& channel) {
        const s64 start = DrawInRange(engine, ticks.first, ticks.last) * tick;
        s64 hold = 0;
        // A maximum of 35 ms with 10 ms ticks allows 0 to 3 ticks, so holds of 0, 10, 20 or 30 ms.
        // A maximum below 1 spends no draw on the length.
        if (channel.maximumHoldMs >= 1) {
            const auto holdTicks = static_cast<u64>(channel.maximumHoldMs / tick);
            hold = static_cast<s64>(DrawUniformBelow(engine, holdTicks + 1)) * tick;
        }
        const s64 end = SaturatingTimeSum(start, hold);
        return Span{start, end < window.maximumTimeMs ? end : window.maximumTimeMs};
    };

    if (modifier.steering.enabled != 0) {
        const u32 count = DrawCount(engine, modifier.steering.minimumCount, modifier.steering.maximumCount);
        for (u32 i = 0; i < count; ++i) {
            const Span span = drawSpan(modifier.steering);
            // Read before the span is cleared, and from the edited list, so a later hold can build
            // on an earlier one.
            const s32 current = SteeringValueAt(list, span.startMs, controls.steerValue);
            s32 value = 0;
            // Flag 1 here means an offset: a change from the secondary range is added to the
            // current value. Without it the main range gives the value itself.
            if ((modifier.optionFlags & 1u) != 0) {
                const s32 change = DrawBetween(engine, modifier.secondaryAnalogMinimum, modifier.secondaryAnalogMaximum);
                value = static_cast<s32>(ClampAnalog(s64{current} + change));
            } else {
                value = DrawBetween(engine, modifier.analogMinimum, modifier.analogMaximum);
            }
            // Has to come before the appends: the span includes both ends, so clearing afterwards
            // would erase the hold's own events.
            ClearSpan(list, Steer, span.startMs, span.endMs);
            if (!Append(list, SteerEvent(span.startMs, value))) {
                return false;
            }
            // A hold of zero length writes no restoring event, so its value stands until the
            // channel's next event.
            if (span.startMs < span.endMs &&
                !Append(list, SteerEvent(span.endMs, SteeringValueAt(before, span.endMs, controls.steerValue)))) {
                return false;
            }
        }
    }
    const CudaSearchChannel* channels[2] = {&modifier.accelerate, &modifier.brake};
    const u32 actions[2] = {Accelerate, Brake};
    const bool heldAtBoundary[2] = {controls.accelerate != 0, controls.brake != 0};
    for (u32 c = 0; c < 2; ++c) {
        if (channels[c]->enabled == 0) {
            continue;
        }
        const u32 count = DrawCount(engine, channels[c]->minimumCount, channels[c]->maximumCount);
        for (u32 i = 0; i < count; ++i) {
            const Span span = drawSpan(*channels[c]);
            // The state is read before clearing removes the events it may rest on. If accelerate
            // was held throughout 1000 to 1100 ms, a hold over that span writes a release at 1000
            // and a press at 1100.
            const bool held = SwitchHeldAt(list, actions[c], span.startMs, heldAtBoundary[c]);
            ClearSpan(list, actions[c], span.startMs, span.endMs);
            if (!Append(list, SwitchEvent(span.startMs, actions[c], !held))) {
                return false;
            }
            if (span.startMs < span.endMs &&
                !Append(list, SwitchEvent(span.endMs, actions[c],
                                          SwitchHeldAt(before, actions[c], span.endMs, heldAtBoundary[c])))) {
                return false;
            }
        }
    }
    KeepSuffixNormalized(list, pass.tickMs);
    return true;
}

// Some of the window's eligible events (analog steering; accelerate and gas,
// brake when their flags allow) shifted by whole ticks inside the window and
// given a new steering value or the other switch state; the window's events
// are then normalised among themselves. `windowEvents` has room for the
// list, `order` for one index per event.
VANTOREL_HOST_DEVICE inline bool MutateExistingEvents(const MutationPass& pass, CandidateEventList& list,
                                                      CudaSearchInputEvent* windowEvents, u32* order)
{
    using namespace candidate_mutators_detail;
    const CudaSearchModifierConfiguration& modifier = *pass.modifier;
    const CudaSearchWindow& window = modifier.window;
    // Relies on the list being in time order: only then do first and last bound all of the
    // window's events as one run, with last exclusive.
    const u32 first = FirstNotBefore(list, window.minimumTimeMs);
    const u32 last = FirstAfter(list, first, window.maximumTimeMs);
    u32 eligible = 0;
    for (u32 i = first; i < last; ++i) {
        if (IsPerturbationCandidate(list.events[i], modifier.optionFlags)) {
            // Stored relative to first, because the working copy starts at 0.
            order[eligible++] = i - first;
        }
    }
    // Leaves the list untouched and spends no draws.
    if (eligible == 0) {
        return true;
    }
    CandidateEventList working{windowEvents, last - first, last - first};
    CopyEvents(list.events + first, working.count, windowEvents);

    MutationTwister engine = PassEngine(pass);
    // Shuffles all eligible indexes, so taking the first count of them below picks events at
    // random without repeats.
    for (u32 i = 1; i < eligible; ++i) {
        const auto j = static_cast<u32>(DrawShuffleIndex(engine, u64{i} + 1));
        if (j != i) {
            const u32 swapped = order[i];
            order[i] = order[j];
            order[j] = swapped;
        }
    }
    const u64 drawn = DrawCount(engine, modifier.minimumCount, modifier.maximumCount);
    // Capped, since order holds only eligible entries.
    const u32 count = static_cast<u32>(drawn < eligible ? drawn : eligible);
    const s64 maximumShiftTicks = modifier.timeParameterMs / pass.tickMs;
    for (u32 i = 0; i < count; ++i) {
        CudaSearchInputEvent& event = working.events[order[i]];
        // Centres the draw on zero: with at most 2 ticks, a draw of 0 to 4 becomes a shift of -2
        // to 2.
        const s64 shift = static_cast<s64>(DrawUniformBelow(engine, 2 * static_cast<u64>(maximumShiftTicks) + 1)) -
                          maximumShiftTicks;
        const s64 moved = SaturatingTimeSum(shift * s64{pass.tickMs}, event.timeMs);
        // An event pushed past an end of the window lands on that end: in a window from 1000 ms,
        // 1010 shifted by -20 becomes 1000.
        event.timeMs = EventTimeOf(moved < window.minimumTimeMs   ? window.minimumTimeMs
                                   : moved > window.maximumTimeMs ? window.maximumTimeMs
                                                                  : moved);
        if (IsAnalogSteer(event)) {
            // Flag 1 means the reverse of what it does in MutateInputInsertion: set, the secondary
            // range replaces the value; clear, the main range offsets it.
            if ((modifier.optionFlags & 1u) != 0) {
                event.value = DrawBetween(engine, modifier.secondaryAnalogMinimum, modifier.secondaryAnalogMaximum);
            } else {
                const s32 change = DrawBetween(engine, modifier.analogMinimum, modifier.analogMaximum);
                event.value = static_cast<s32>(ClampAnalog(s64{event.value} + change));
            }
        } else if (event.valueKind == SearchSwitchValueKind) {
            // A released switch becomes 1, and any other value becomes 0.
            event.value = event.value == static_cast<s32>(SearchReleasedSwitch) ? 1 : 0;
        }
    }
    NormalizeEvents(working, pass.tickMs);

    // The normalised window replaces the window's events; merging only
    // shrinks it, so the list keeps its room.
    const u32 removed = (last - first) - working.count;
    // Closes the gap from the front, so each event is read before its place is overwritten. With
    // first 2, last 6 and 3 events left, removed is 1: the event at 6 moves to 5 and the window
    // fills 2 to 4.
    for (u32 i = last; i < list.count; ++i) {
        list.events[i - removed] = list.events[i];
    }
    CopyEvents(working.events, working.count, list.events + first);
    // Lowered only now, because the loop above needs the old count to reach the last event.
    list.count -= removed;
    return true;
}

}  // namespace vantorel::simulation::gpu_kernels
