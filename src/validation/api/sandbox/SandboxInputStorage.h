#pragma once

#include "engine/core/Types.h"
#include "simulation/control/ReplayControlTick.h"
#include "vantorel/experimental/PhysicsSandboxInputs.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

// The two immutable records a sandbox keeps its inputs and its control plan
// in. Captured states and clones share them; every change builds new ones.
namespace vantorel::detail {

using experimental::PhysicsSandboxInputEvent;
using experimental::PhysicsSandboxInputEvents;

// Events that replace every base event with a time in [minimum, maximum].
struct SandboxInputWindow {
    s64 minimumTimeMs = 0;
    s64 maximumTimeMs = 0;
    PhysicsSandboxInputEvents events;
};

// The base events before the window, the window's events, then the base
// events after it. The base is in time order.
struct SandboxInputStorage {
    std::shared_ptr<const PhysicsSandboxInputEvents> base;
    std::optional<SandboxInputWindow> window;

    static std::shared_ptr<const SandboxInputStorage> Full(PhysicsSandboxInputEvents events);

    // Counted without building the list.
    std::size_t Size() const;
    PhysicsSandboxInputEvents Materialize() const;
    // The stored events with times up to the limit.
    PhysicsSandboxInputEvents MaterializeThrough(s64 limitMs) const;
};

// The base plan's ticks, with those at [replacementBegin, replacementBegin +
// replacement size) taken from the replacement.
struct SandboxControlPlanStorage {
    std::shared_ptr<const ReplayControlPlan> base;
    std::size_t replacementBegin = 0;
    std::vector<ReplayControlTick> replacement;

    static std::shared_ptr<const SandboxControlPlanStorage> Full(ReplayControlPlan plan);

    // A replacement never changes the count.
    std::size_t Size() const;
    // index < Size().
    const ReplayControlTick& Tick(std::size_t index) const;
    ReplayControlPlan Materialize() const;
    std::vector<ReplayControlTick> CopyRange(std::size_t begin, std::size_t count) const;
};

// First event with a time at or above the bound, and first above it.
PhysicsSandboxInputEvents::const_iterator FirstEventAtOrAfter(PhysicsSandboxInputEvents::const_iterator begin,
                                                              PhysicsSandboxInputEvents::const_iterator end,
                                                              s64 timeMs);
PhysicsSandboxInputEvents::const_iterator FirstEventAfter(PhysicsSandboxInputEvents::const_iterator begin,
                                                          PhysicsSandboxInputEvents::const_iterator end, s64 timeMs);

}  // namespace vantorel::detail
