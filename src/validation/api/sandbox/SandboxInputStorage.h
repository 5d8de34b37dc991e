#pragma once

#include "engine/core/Types.h"
#include "simulation/control/ReplayControlInputEvent.h"
#include "simulation/control/ReplayControlTick.h"
#include "simulation/control/ReplayControlTickRuns.h"
#include "vantorel/experimental/PhysicsSandboxInputs.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// The two immutable records a sandbox keeps its inputs and its control plan
// in. Captured states and clones share them; every change builds new ones.
namespace vantorel::detail {

using experimental::PhysicsSandboxInputEvent;
using experimental::PhysicsSandboxInputEvents;
using ControlInputEvents = std::vector<ReplayControlInputEvent>;

// Events that replace every base event with a time in [minimum, maximum].
struct SandboxInputWindow {
    s64 minimumTimeMs = 0;
    s64 maximumTimeMs = 0;
    PhysicsSandboxInputEvents events;
    // The events as control plans are laid from them, one for one.
    ControlInputEvents controlEvents;
};

// The base events before the window, the window's events, then the base
// events after it. The base is in time order, and each list of events goes
// with its conversion for control plans, made once when it was stored.
struct SandboxInputStorage {
    std::shared_ptr<const PhysicsSandboxInputEvents> base;
    std::shared_ptr<const ControlInputEvents> controlBase;
    std::optional<SandboxInputWindow> window;

    static std::shared_ptr<const SandboxInputStorage> Full(PhysicsSandboxInputEvents events,
                                                           ControlInputEvents controlEvents);

    // Counted without building the list.
    std::size_t Size() const;
    PhysicsSandboxInputEvents Materialize() const;
    ControlInputEvents MaterializeControl() const;
    // The stored events with times up to the limit.
    PhysicsSandboxInputEvents MaterializeThrough(s64 limitMs) const;
    // The stored events with times in (afterMs, limitMs], converted; the
    // cost follows their count, not the storage's.
    ControlInputEvents MaterializeControlBetween(s64 afterMs, s64 limitMs) const;
};

// The base plan's ticks, with those at [replacementBegin, replacementBegin +
// replacement size) taken from the replacement. Both are runs of ticks, so
// a plan costs what its inputs cost, not what its horizon does.
struct SandboxControlPlanStorage {
    std::shared_ptr<const ReplayControlTickRuns> base;
    std::size_t replacementBegin = 0;
    // Its tick 0 is the plan's tick replacementBegin.
    ReplayControlTickRuns replacement;
    // The leading ticks whose laying states follow the inputs stored with
    // the plan: a later window's ticks can be laid on from there. Past a
    // replacement's end the base keeps the states of older inputs.
    std::size_t consistentTicks = 0;

    static std::shared_ptr<const SandboxControlPlanStorage> Full(ReplayControlTickRuns plan);

    // A replacement never changes the count.
    std::size_t Size() const;
    // index < Size().
    ReplayControlTick Tick(std::size_t index) const;
    // The ticks from begin on into out; begin + out.size() <= Size().
    void CopyTicks(std::size_t begin, std::span<ReplayControlTick> out) const;
    // The base with the replacement laid over it, as one plan.
    ReplayControlTickRuns Materialize() const;
    std::vector<ReplayControlTick> CopyRange(std::size_t begin, std::size_t count) const;
    // What laying held before the tick, when it follows the stored inputs.
    std::optional<ReplayControlLayingState> StateBefore(std::size_t index) const;
};

// First event with a time at or above the bound, and first above it.
PhysicsSandboxInputEvents::const_iterator FirstEventAtOrAfter(PhysicsSandboxInputEvents::const_iterator begin,
                                                              PhysicsSandboxInputEvents::const_iterator end,
                                                              s64 timeMs);
PhysicsSandboxInputEvents::const_iterator FirstEventAfter(PhysicsSandboxInputEvents::const_iterator begin,
                                                          PhysicsSandboxInputEvents::const_iterator end, s64 timeMs);

}  // namespace vantorel::detail
