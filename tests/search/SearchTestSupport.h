/*
 * Builds settings maps, state views and mutation contexts with fixed defaults, so that a test
 * names just the values it cares about. Views and contexts agree on a tick of 10 ms. CandidateOf
 * turns a mutation back into a full event list, so one assertion serves mutators that answer with
 * a list and those that answer with a window.
 */
#pragma once

#include "inputs/InputEvents.h"
#include "search/evaluation/IterationEvaluator.h"
#include "search/mutation/InputMutator.h"
#include "search/settings/SettingsMap.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

// Small builders of settings, state views and mutation calls for the search tests.
namespace quenwick::test {

// The defaults with some entries replaced (or added).
inline SettingsMap With(SettingsMap settings, std::initializer_list<std::pair<const char*, const char*>> changes)
{
    for (const auto& [key, value] : changes) {
        // A key repeated in the changes ends with its last value.
        settings[key] = value;
    }
    return settings;
}

inline SettingsMap Without(SettingsMap settings, const char* key)
{
    settings.erase(key);
    return settings;
}

inline StateView ViewAt(std::uint64_t timeMs, float x = 0.0f, float y = 0.0f, float z = 0.0f)
{
    StateView view;
    view.timeMs = timeMs;
    // Integer division, so a time off the grid rounds down: 1015 ms gives tick 101.
    view.tick = timeMs / 10;
    view.car.position = {x, y, z};
    return view;
}

inline StateView MovingAt(std::uint64_t timeMs, float vx, float vy, float vz)
{
    StateView view = ViewAt(timeMs);
    view.car.linearSpeed = {vx, vy, vz};
    return view;
}

inline InputMutationContext ContextFor(const InputEventList& base, std::uint64_t iterationIndex,
                                       std::int64_t boundaryMs = 10, bool acceptsWindow = false,
                                       std::uint64_t revision = 0)
{
    InputMutationContext context;
    // The context keeps a pointer, not a copy, so the base list must outlive it; a temporary
    // passed as base would dangle after the full expression.
    context.baseEvents = &base;
    context.iterationIndex = iterationIndex;
    context.tickDurationMs = 10;
    context.mutableBoundaryMs = boundaryMs;
    context.acceptsWindow = acceptsWindow;
    context.baseRevision = revision;
    return context;
}

// The candidate as a complete list, whichever form the mutator gave.
inline InputEventList CandidateOf(const InputMutation& mutation, const InputEventList& base)
{
    return mutation.window ? ApplyInputWindow(base, *mutation.window) : mutation.events;
}

}  // namespace quenwick::test
