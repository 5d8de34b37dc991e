/*
 * Scalar helpers that keep no state of their own; the random draw steps the calling thread's
 * generator state.
 */
#include "engine/core/func/GmFunc.h"

#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/func/GameRandomSequence.h"
#include "engine/core/math/GmScalar.h"

#include <bit>

namespace gm_func_detail {
constexpr float kAsinSafeLimit = 1.0f - 1.0e-6f;
constexpr float kAsinSafeHalfPi = 1.57079637f;  // 0x3FC90FDB
}  // namespace gm_func_detail

int GmFunc::IsPowerOfTwo(u32 value) {
    // Clearing the lowest set bit leaves 0 for a power of two: 8 & 7 is 0, but 12 & 11 is 8.
    return value != 0 && value <= (u32{1} << 30) && (value & (value - 1)) == 0 ? 1 : 0;
}

float GmFunc::AsinSafe(float value) {
    if (value < -gm_func_detail::kAsinSafeLimit) {
        return -gm_func_detail::kAsinSafeHalfPi;
    }
    if (value > gm_func_detail::kAsinSafeLimit) {
        return gm_func_detail::kAsinSafeHalfPi;
    }
    return CIasin(value);
}

float GmFunc::Mod(float value, float minimum, float maximum) {
    return GmMath::WrapInto(value, minimum, maximum);
}

u32 GmFunc::RandNat(u32 count) {
    // A fixed-point multiply instead of a remainder: after a reset the first state is 1015568748,
    // so count 6 gives 1.
    const u32 state = dodo::simulation::AdvanceGameRandomState();
    // The high bits of the generator are the well-mixed ones.
    return static_cast<u32>((static_cast<u64>(state) * count) >> 32);
}
