#pragma once

#include "engine/core/Types.h"

namespace dodo::simulation {

// One step of the sequence: the 32-bit linear congruential generator with
// multiplier 1664525 and increment 1013904223 (full period 2^32).
constexpr u32 NextGameRandomState(u32 state) noexcept {
    return state * 1664525u + 1013904223u;
}

// Steps the calling thread's state and returns the new one.
u32 AdvanceGameRandomState() noexcept;

}  // namespace dodo::simulation
