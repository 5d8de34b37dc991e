#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/search_arithmetic/MutationArithmetic.h"
#include "simulation/search_arithmetic/MutationDraws.h"
#include "simulation/search_arithmetic/MutationRecords.h"

// The five mutators on an input list, for the CPU search and the device
// alike: the list is a template, so the CPU keeps its growable list and the
// device its fixed-capacity one, and both run the same steps and draws in
// the same order. A list offers
//   Count(), TimeAt(i), ActionAt(i), KindAt(i), ValueAt(i), SetTimeAt(i, t),
//   SetValueAt(i, v): its events;
//   Append(event) (false when the list is full), EraseAt(i),
//   EraseSpan(action, start, end): its edits;
//   SteeringAt(t), SwitchHeldAt(action, t): what is in force at a time,
//   falling back on what the list holds before its first event;
//   Normalize(), KeepSuffixNormalized(): its canonical form, and the
//   mutator's result spliced behind the part no candidate may change.
// A mutator returns false when the list outgrew its room; the list is then
// unusable.
namespace vantorel::simulation::gpu_kernels {

// What one pass draws with: the engine is seeded with the modifier's seed,
// the candidate's iteration index and the pass's stream.
struct MutationPass {
    const MutationModifier* modifier = nullptr;
    u32 tickMs = 0;
    u64 iterationIndex = 0;
    u32 stream = 0;
};

namespace event_list_mutators_detail {

VANTOREL_HOST_DEVICE inline MutationTwister PassEngine(const MutationPass& pass)
{
    return SeedMutationTwister(pass.modifier->window.seed, pass.iterationIndex, pass.stream);
}

VANTOREL_HOST_DEVICE inline bool InWindow(const MutationWindow& window, s64 timeMs)
{
    return timeMs >= window.minimumTimeMs && timeMs <= window.maximumTimeMs;
}

template <class List>
VANTOREL_HOST_DEVICE inline bool IsAnalogSteerAt(const List& list, u32 i)
{
    return list.ActionAt(i) == SteerAction && list.KindAt(i) == SearchAnalogValueKind;
}

// The window's whole ticks, lowest first.
struct TickRange {
    s64 first;
    s64 last;
};

VANTOREL_HOST_DEVICE inline TickRange WindowTicks(const MutationWindow& window, u32 tickMs)
{
    const s64 a = window.minimumTimeMs / tickMs;
    const s64 b = window.maximumTimeMs / tickMs;
    return {a < b ? a : b, a < b ? b : a};
}

VANTOREL_HOST_DEVICE inline u32 DrawCount(MutationTwister& engine, u32 a, u32 b)
{
    const u32 fewest = a < b ? a : b;
    const u32 most = a < b ? b : a;
    return fewest + DrawUniformUpTo(engine, most - fewest);
}

VANTOREL_HOST_DEVICE inline bool InDeletionChannel(u32 action, u32 channel)
{
    return action == channel || (channel == AccelerateAction && action == GasAction);
}

VANTOREL_HOST_DEVICE inline SearchInputEvent SteerEvent(s64 timeMs, s32 value)
{
    return {EventTimeOf(timeMs), SteerAction, SearchAnalogValueKind, value};
}

VANTOREL_HOST_DEVICE inline SearchInputEvent SwitchEvent(s64 timeMs, u32 action, bool pressed)
{
    return {EventTimeOf(timeMs), action, SearchSwitchValueKind, pressed ? 1 : 0};
}

}  // namespace event_list_mutators_detail

// Whether the existing-event modifier may move an event: analog steering
// always, accelerate and gas, brake when their flags allow.
VANTOREL_HOST_DEVICE inline bool IsPerturbationCandidate(u32 action, u32 valueKind, u32 optionFlags)
{
    switch (action) {
    case SteerAction:
        return valueKind == SearchAnalogValueKind;
    case AccelerateAction:
    case GasAction:
        return (optionFlags & ToggleAccelerateFlag) != 0;
    case BrakeAction:
        return (optionFlags & ToggleBrakeFlag) != 0;
    default:
        return false;
    }
}

// A new random value for every analog steering event in the window.
template <class List>
VANTOREL_HOST_DEVICE bool MutateRandomSteering(const MutationPass& pass, List& list)
{
    using namespace event_list_mutators_detail;
    const MutationWindow& window = pass.modifier->window;
    MutationTwister engine = PassEngine(pass);
    const u32 count = list.Count();
    for (u32 i = 0; i < count; ++i) {
        if (InWindow(window, list.TimeAt(i)) && IsAnalogSteerAt(list, i)) {
            list.SetValueAt(i, DrawNewSteeringValue(engine, list.ValueAt(i)));
        }
    }
    list.KeepSuffixNormalized();
    return true;
}

// Per enabled channel (steering, accelerate with gas, brake), up to its
// maximum count of window events of the channel erased, each drawn among
// those left.
template <class List>
VANTOREL_HOST_DEVICE bool MutateInputDeletion(const MutationPass& pass, List& list)
{
    using namespace event_list_mutators_detail;
    const MutationModifier& modifier = *pass.modifier;
    MutationTwister engine = PassEngine(pass);
    const MutationChannel* channels[3] = {&modifier.steering, &modifier.accelerate, &modifier.brake};
    const u32 actions[3] = {SteerAction, AccelerateAction, BrakeAction};
    const auto matches = [&](u32 position, u32 channel) {
        return InDeletionChannel(list.ActionAt(position), channel) && InWindow(modifier.window, list.TimeAt(position));
    };
    for (u32 c = 0; c < 3; ++c) {
        if (channels[c]->enabled == 0) {
            continue;
        }
        const u32 count = DrawUniformUpTo(engine, channels[c]->maximumCount);
        for (u32 i = 0; i < count; ++i) {
            u32 matching = 0;
            for (u32 p = 0; p < list.Count(); ++p) {
                matching += matches(p, actions[c]) ? 1u : 0u;
            }
            if (matching == 0) {
                break;
            }
            u64 chosen = DrawUniformBelow(engine, matching);
            for (u32 p = 0; p < list.Count(); ++p) {
                if (matches(p, actions[c]) && chosen-- == 0) {
                    list.EraseAt(p);
                    break;
                }
            }
        }
    }
    list.KeepSuffixNormalized();
    return true;
}

// Raised-cosine bumps of the steering track: per deformation a centre tick
// and an amplitude, then one steering event per tick of the bump over the
// steering in force there (the bump's own earlier ticks included).
// `taper(d)` is the share of the amplitude d ms (whole ticks) from the centre.
template <class List, class Taper>
VANTOREL_HOST_DEVICE bool MutateSmoothSteering(const MutationPass& pass, List& list, const Taper& taper)
{
    using namespace event_list_mutators_detail;
    const MutationModifier& modifier = *pass.modifier;
    const MutationWindow& window = modifier.window;
    const s64 tick = pass.tickMs;
    const s64 radius = modifier.timeParameterMs;
    MutationTwister engine = PassEngine(pass);
    const TickRange ticks = WindowTicks(window, pass.tickMs);
    for (u32 deformation = 0; deformation < modifier.minimumCount; ++deformation) {
        const s64 centre = DrawInRange(engine, ticks.first, ticks.last) * tick;
        const s32 amplitude = DrawBetween(engine, modifier.analogMinimum, modifier.analogMaximum);
        const s64 lowest = SaturatingTimeSum(centre, -radius);
        const s64 start = SnapToTick(lowest > window.minimumTimeMs ? lowest : window.minimumTimeMs, pass.tickMs);
        const s64 highest = SaturatingTimeSum(centre, radius);
        s64 end = highest < window.maximumTimeMs ? highest : window.maximumTimeMs;
        // No event lies past the 32-bit timeline.
        end = end < LatestEventTimeMs ? end : LatestEventTimeMs;
        for (s64 time = start; time <= end; time += tick) {
            const s64 distance = time < centre ? centre - time : time - centre;
            const s64 bump = radius == 0 ? amplitude : RoundHalfAway(taper(distance) * amplitude);
            const s64 value = list.SteeringAt(time) + bump;
            if (!list.Append(SteerEvent(time, static_cast<s32>(ClampAnalog(value))))) {
                return false;
            }
        }
        list.KeepSuffixNormalized();
    }
    return true;
}

// Holds inserted per enabled channel: steering first, then accelerate and
// brake. A hold sets the channel at its start (a drawn or offset steering
// value, or the switch flipped) and, when it lasts, restores at its end what
// `before` (the pass's input list, untouched) had there. Inserted events go
// to the end of the list until the final splice sorts them, so later
// lookups see earlier insertions.
template <class List, class Before>
VANTOREL_HOST_DEVICE bool MutateInputInsertion(const MutationPass& pass, List& list, const Before& before)
{
    using namespace event_list_mutators_detail;
    const MutationModifier& modifier = *pass.modifier;
    const MutationWindow& window = modifier.window;
    const s64 tick = pass.tickMs;
    MutationTwister engine = PassEngine(pass);
    const TickRange ticks = WindowTicks(window, pass.tickMs);

    struct Span {
        s64 startMs;
        s64 endMs;
    };
    const auto drawSpan = [&](const MutationChannel& channel) {
        const s64 start = DrawInRange(engine, ticks.first, ticks.last) * tick;
        s64 hold = 0;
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
            const s32 current = list.SteeringAt(span.startMs);
            s32 value = 0;
            if ((modifier.optionFlags & OffsetSteeringFlag) != 0) {
                const s32 change = DrawBetween(engine, modifier.secondaryAnalogMinimum, modifier.secondaryAnalogMaximum);
                value = static_cast<s32>(ClampAnalog(s64{current} + change));
            } else {
                value = DrawBetween(engine, modifier.analogMinimum, modifier.analogMaximum);
            }
            list.EraseSpan(SteerAction, span.startMs, span.endMs);
            if (!list.Append(SteerEvent(span.startMs, value))) {
                return false;
            }
            if (span.startMs < span.endMs && !list.Append(SteerEvent(span.endMs, before.SteeringAt(span.endMs)))) {
                return false;
            }
        }
    }
    const MutationChannel* channels[2] = {&modifier.accelerate, &modifier.brake};
    const u32 actions[2] = {AccelerateAction, BrakeAction};
    for (u32 c = 0; c < 2; ++c) {
        if (channels[c]->enabled == 0) {
            continue;
        }
        const u32 count = DrawCount(engine, channels[c]->minimumCount, channels[c]->maximumCount);
        for (u32 i = 0; i < count; ++i) {
            const Span span = drawSpan(*channels[c]);
            const bool held = list.SwitchHeldAt(actions[c], span.startMs);
            list.EraseSpan(actions[c], span.startMs, span.endMs);
            if (!list.Append(SwitchEvent(span.startMs, actions[c], !held))) {
                return false;
            }
            if (span.startMs < span.endMs &&
                !list.Append(SwitchEvent(span.endMs, actions[c], before.SwitchHeldAt(actions[c], span.endMs)))) {
                return false;
            }
        }
    }
    list.KeepSuffixNormalized();
    return true;
}

// The existing-event modifier on the window's events (`window`): the
// `eligible` positions in `order` (those IsPerturbationCandidate accepts,
// in list order) shuffled, some of them shifted by whole ticks inside the
// window and given a new steering value or the other switch state, and the
// window's events normalised among themselves. Draws nothing without an
// eligible event.
template <class List, class Index>
VANTOREL_HOST_DEVICE void PerturbExistingEvents(const MutationPass& pass, List& window, Index* order, u32 eligible)
{
    using namespace event_list_mutators_detail;
    if (eligible == 0) {
        return;
    }
    const MutationModifier& modifier = *pass.modifier;
    MutationTwister engine = PassEngine(pass);
    ShuffleForward(engine, order, eligible);
    const u64 drawn = DrawCount(engine, modifier.minimumCount, modifier.maximumCount);
    const u32 count = static_cast<u32>(drawn < eligible ? drawn : eligible);
    // Validation keeps the shift non-negative.
    const s64 maximumShiftTicks = modifier.timeParameterMs / pass.tickMs;
    for (u32 i = 0; i < count; ++i) {
        const auto position = static_cast<u32>(order[i]);
        const s64 shift = static_cast<s64>(DrawUniformBelow(engine, 2 * static_cast<u64>(maximumShiftTicks) + 1)) -
                          maximumShiftTicks;
        const s64 moved = SaturatingTimeSum(shift * s64{pass.tickMs}, window.TimeAt(position));
        window.SetTimeAt(position, EventTimeOf(moved < modifier.window.minimumTimeMs   ? modifier.window.minimumTimeMs
                                               : moved > modifier.window.maximumTimeMs ? modifier.window.maximumTimeMs
                                                                                       : moved));
        if (IsAnalogSteerAt(window, position)) {
            if ((modifier.optionFlags & AbsoluteSteeringFlag) != 0) {
                window.SetValueAt(position,
                                  DrawBetween(engine, modifier.secondaryAnalogMinimum, modifier.secondaryAnalogMaximum));
            } else {
                const s32 change = DrawBetween(engine, modifier.analogMinimum, modifier.analogMaximum);
                window.SetValueAt(position, static_cast<s32>(ClampAnalog(s64{window.ValueAt(position)} + change)));
            }
        } else if (window.KindAt(position) == SearchSwitchValueKind) {
            window.SetValueAt(position, window.ValueAt(position) == static_cast<s32>(SearchReleasedSwitch) ? 1 : 0);
        }
    }
    window.Normalize();
}

}  // namespace vantorel::simulation::gpu_kernels
