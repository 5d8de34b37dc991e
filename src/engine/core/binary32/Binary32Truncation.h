#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"

namespace Binary32 {

// 0 for a non-finite value or one of magnitude 2^64 or more; else the value
// truncated toward zero, its magnitude taken modulo 2^32 and negated modulo
// 2^32 when the sign bit is set. Integer work on the encoding only, so the
// GPU kernels index grids and textures exactly as the engine does.
VANTOREL_HOST_DEVICE inline u32 TruncateToUint32Modulo(float value)
{
    const u32 bits = vantorel::BitCast<u32>(value);
    const int biased = static_cast<int>((bits >> 23) & 0xFF);
    const int exponent = biased - 127;
    // Non-finite values have exponent 128; magnitudes of 2^64 and above, 64+.
    if (exponent < 0 || exponent >= 64) {
        return 0;
    }
    const u64 sig = (bits & 0x7FFFFFu) | (u32{1} << 23);
    const u64 magnitude = exponent >= 23 ? sig << (exponent - 23) : sig >> (23 - exponent);
    const u32 low = static_cast<u32>(magnitude);
    return (bits & 0x80000000u) != 0 ? 0u - low : low;
}

}  // namespace Binary32
