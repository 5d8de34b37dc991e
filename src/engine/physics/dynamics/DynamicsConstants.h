#pragma once

#include "engine/core/Types.h"

#include <bit>

// Constants of the integrator and the replacement merge. 1.0e-10 is one bit
// above the square of the 1.0e-5 tolerance (0x2EDBE6FE); the two must not be
// mixed up.
namespace dynamics_constants {

// At or below this squared length an angular speed does not turn the body,
// and a merged replacement is too short to project onto.
inline constexpr float SquaredLengthEpsilon = 1.0e-10f;
static_assert(std::bit_cast<u32>(SquaredLengthEpsilon) == 0x2EDBE6FFu);

// A merged replacement is shortened by this much; one no longer than it is
// dropped.
inline constexpr float ReplacementShortening = 0.01f;
static_assert(std::bit_cast<u32>(ReplacementShortening) == 0x3C23D70Au);

}  // namespace dynamics_constants
