#pragma once

#include "engine/core/Types.h"

// Small numeric helpers of the engine.
struct GmFunc {
    // 1 for the powers of two from 1 to 2^30, else 0 (0 and 2^31 give 0).
    static int IsPowerOfTwo(u32 value);

    // CIasin with the argument's magnitude capped just below 1: values past
    // 1 - 1e-6 give exactly +-pi/2 (binary32).
    static float AsinSafe(float value);

    // value itself when strictly inside (minimum, maximum); otherwise value
    // wrapped into [minimum, maximum) by the remainder of the period.
    static float Mod(float value, float minimum, float maximum);

    // Next number of the game's random sequence, scaled to [0, count);
    // 0 when count is 0. Advances the calling thread's state either way.
    static u32 RandNat(u32 count);
};
