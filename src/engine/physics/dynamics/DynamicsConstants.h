#pragma once

#include "engine/core/Types.h"

#include <bit>

// Constants of the integrator and the replacement merge. 1.0e-10 is one bit
// above the square of the 1.0e-5 tolerance (0x2EDBE6FE); the two must not be
// mixed up.
namespace dynamics_constants {

// Below (or at) this squared length the angular speed does not turn the body,
// and a merged replacement direction is not projected out.
inline constexpr float AngularSpeedSquaredEpsilon = 1.0e-10f;
static_assert(std::bit_cast<u32>(AngularSpeedSquaredEpsilon) == 0x2EDBE6FFu);
inline constexpr float ReplacementEpsilonSquared = 1.0e-10f;

// A merged replacement is shortened by this much; one no longer than it is
// dropped.
inline constexpr float ReplacementShortening = 0.01f;
static_assert(std::bit_cast<u32>(ReplacementShortening) == 0x3C23D70Au);

}  // namespace dynamics_constants
