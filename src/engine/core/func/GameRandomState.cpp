#include "engine/core/func/GameRandomState.h"

#include "engine/core/func/GameRandomSequence.h"

namespace game_random_state_detail {
// One state per thread: parallel runs each restart and restore their own,
// so no thread's draws can shift another's sequence.
thread_local u32 t_gameRandomState = dodo::simulation::GameRandomInitialState;
}  // namespace game_random_state_detail

namespace dodo::simulation {

u32 CaptureGameRandomState() noexcept {
    return game_random_state_detail::t_gameRandomState;
}

void RestoreGameRandomState(u32 state) noexcept {
    game_random_state_detail::t_gameRandomState = state;
}

void ResetGameRandomSequence() noexcept {
    game_random_state_detail::t_gameRandomState = GameRandomInitialState;
}

u32 AdvanceGameRandomState() noexcept {
    game_random_state_detail::t_gameRandomState = NextGameRandomState(game_random_state_detail::t_gameRandomState);
    return game_random_state_detail::t_gameRandomState;
}

}  // namespace dodo::simulation
