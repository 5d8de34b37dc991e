#include "engine/core/func/GameRandomState.h"

#include "engine/core/func/GameRandomSequence.h"

#include <atomic>

namespace {
// Atomic so that parallel workers touching it never race; each run still
// owns the sequence through its deterministic scope.
std::atomic<u32> g_gameRandomState{dodo::simulation::GameRandomInitialState};
}  // namespace

namespace dodo::simulation {

u32 CaptureGameRandomState() noexcept {
    return g_gameRandomState.load(std::memory_order_relaxed);
}

void RestoreGameRandomState(u32 state) noexcept {
    g_gameRandomState.store(state, std::memory_order_relaxed);
}

void ResetGameRandomSequence() noexcept {
    g_gameRandomState.store(GameRandomInitialState, std::memory_order_relaxed);
}

u32 AdvanceGameRandomState() noexcept {
    u32 current = g_gameRandomState.load(std::memory_order_relaxed);
    u32 next = NextGameRandomState(current);
    while (!g_gameRandomState.compare_exchange_weak(current, next, std::memory_order_relaxed)) {
        next = NextGameRandomState(current);
    }
    return next;
}

}  // namespace dodo::simulation
