#pragma once

#include "search/records/SearchRunControl.h"

#include "vantorel/experimental/PhysicsSandbox.h"

#include <cstdint>

namespace quenwick {

// Advances the sandbox from the current time to a later tick-aligned time
// in chunks of at most 128 ticks, so a cancellation waits for one chunk at
// most; answers the view at the target. The run control may be null.
StateView AdvanceSandboxTo(vantorel::experimental::PhysicsSandbox& sandbox, std::uint64_t currentTimeMs,
                           std::uint64_t targetTimeMs, std::uint32_t tickDurationMs, const SearchRunControl* control);

}  // namespace quenwick
