#include "engine/core/func/GameRandomState.h"

#include "engine/core/func/GameRandomSequence.h"

#include <atomic>

namespace game_random_state_detail {
// Atomic so that parallel workers touching it never race; each run still
// owns the sequence through its deterministic scope.
std::atomic<u32> g_gameRandomState{dodo::simulation::GameRandomInitialState};
}  // namespace game_random_state_detail

namespace dodo::simulation {

u32 CaptureGameRandomState() noexcept {
    return game_random_state_detail::g_gameRandomState.load(std::memory_order_relaxed);
}

void RestoreGameRandomState(u32 state) noexcept {
    game_random_state_detail::g_gameRandomState.store(state, std::memory_order_relaxed);
}

void ResetGameRandomSequence() noexcept {
    game_random_state_detail::g_gameRandomState.store(GameRandomInitialState, std::memory_order_relaxed);
}

u32 AdvanceGameRandomState() noexcept {
    u32 current = game_random_state_detail::g_gameRandomState.load(std::memory_order_relaxed);
    u32 next = NextGameRandomState(current);
    std::atomic<u32>& state = game_random_state_detail::g_gameRandomState;
    while (!state.compare_exchange_weak(current, next, std::memory_order_relaxed)) {
        next = NextGameRandomState(current);
    }
    return next;
}

}  // namespace dodo::simulation
