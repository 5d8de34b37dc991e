#pragma once

#include "engine/core/Types.h"

// The game's random sequence (behind GmFunc::RandNat) has one 32-bit state
// per thread. Simulation saves it, restarts it at 1 for a run and puts it
// back afterwards, so runs repeat exactly whatever other threads draw.
namespace dodo::simulation {

inline constexpr u32 GameRandomInitialState = 1;

u32 CaptureGameRandomState() noexcept;
void RestoreGameRandomState(u32 state) noexcept;
void ResetGameRandomSequence() noexcept;

}  // namespace dodo::simulation
