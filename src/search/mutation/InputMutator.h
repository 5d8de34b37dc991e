#pragma once

#include "inputs/events/InputEventList.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace quenwick {

// What one mutation works on.
struct InputMutationContext {
    // The list to mutate, sorted by time; not owned.
    const InputEventList* baseEvents = nullptr;
    // The second and third seed words.
    std::uint64_t iterationIndex = 0;
    // The fourth seed word; the pipeline gives each pass its position.
    std::uint32_t stream = 0;
    std::uint32_t tickDurationMs = 0;
    // No event before this time may change in the result.
    std::int64_t mutableBoundaryMs = 0;
    // The caller takes a result given as a window.
    bool acceptsWindow = false;
    // Changes whenever the content behind baseEvents changes, so cached
    // derivations of the base know when to rebuild.
    std::uint64_t baseRevision = 0;
};

// One candidate: either the complete list (`events`) or, when `window` is
// present, ApplyInputWindow(base, *window) with `events` empty. A count of 0
// means the candidate equals the base and is not simulated.
struct InputMutation {
    InputEventList events;
    std::uint64_t mutationCount = 0;
    std::optional<InputEventWindow> window;
};

// A candidate given as the complete list, its changes counted against the base.
inline InputMutation ListMutation(InputEventList candidate, const InputEventList& base)
{
    InputMutation mutation;
    mutation.mutationCount = CountInputEventChanges(base, candidate);
    mutation.events = std::move(candidate);
    return mutation;
}

// Inclusive.
struct MutationTimeWindow {
    std::int64_t minimumTimeMs = 0;
    std::int64_t maximumTimeMs = 0;
};

// A mutator turns a base list into a candidate, reproducibly: the same
// settings, base, iteration index, stream, tick and boundary give the same
// result on every machine. One thread at a time uses an object.
class InputMutator {
public:
    virtual ~InputMutator() = default;
    virtual InputMutation Mutate(const InputMutationContext& context) = 0;
    virtual std::int64_t EarliestMutationTimeMs() const = 0;
    virtual MutationTimeWindow MutationWindow() const = 0;
};

}  // namespace quenwick
