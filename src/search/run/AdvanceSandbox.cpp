/*
 * Moves a sandbox forward by whole ticks, testing for cancellation before each chunk and once more
 * after the last. The tick count comes from the two times passed in, so the current time must be
 * the one the sandbox really stands at.
 */
#include "search/run/AdvanceSandbox.h"

#include "search/run/RunControlCalls.h"
#include "search/run/UnwrapSearchStep.h"

#include <algorithm>
#include <stdexcept>

namespace quenwick {

namespace advance_sandbox_detail {

constexpr std::uint64_t kMaximumChunkTicks = 128;

}  // namespace advance_sandbox_detail

StateView AdvanceSandboxTo(vantorel::experimental::PhysicsSandbox& sandbox, std::uint64_t currentTimeMs,
                           std::uint64_t targetTimeMs, std::uint32_t tickDurationMs, const SearchRunControl* control)
{
    // Must come before the subtraction, which is unsigned and would wrap to a huge distance.
    if (targetTimeMs < currentTimeMs) {
        throw std::runtime_error("sandbox is already past the requested time");
    }
    // Nothing advances here, so the view is read directly; the tick duration is not checked on
    // this path.
    if (targetTimeMs == currentTimeMs) {
        return UnwrapSearchStep(sandbox.ReadState(), "reading sandbox state");
    }
    const std::uint64_t distance = targetTimeMs - currentTimeMs;
    if (tickDurationMs == 0 || distance % tickDurationMs != 0) {
        throw std::runtime_error("sandbox state time is not aligned to the tick duration");
    }
    // From 1000 to 4000 ms with a tick of 10 this is 300 ticks, run as chunks of 128, 128 and 44.
    std::uint64_t remaining = distance / tickDurationMs;
    StateView view;
    while (remaining > 0) {
        ThrowIfCancelled(control);
        const std::uint64_t chunk = std::min(remaining, advance_sandbox_detail::kMaximumChunkTicks);
        view = UnwrapSearchStep(sandbox.AdvanceTicks(static_cast<std::uint32_t>(chunk)), "advancing sandbox");
        remaining -= chunk;
    }
    ThrowIfCancelled(control);
    return view;
}

}  // namespace quenwick
