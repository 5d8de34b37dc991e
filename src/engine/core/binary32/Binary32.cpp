#include "engine/core/binary32/Binary32.h"

#include "engine/core/binary32/Binary32Narrowing.h"

#include <bit>

namespace Binary32 {

float FromDouble(double value) {
    return NarrowDouble(value);
}

float FromUnsignedInteger(u32 value) {
    return FromDouble(static_cast<double>(value));
}

bool HaveSameEncoding(float a, float b) {
    return Encoding(a) == Encoding(b);
}

u32 Encoding(float value) {
    return std::bit_cast<u32>(value);
}

float FromEncoding(u32 encoding) {
    return std::bit_cast<float>(encoding);
}

u32 TruncateToUint32Modulo(float value) {
    const u32 bits = std::bit_cast<u32>(value);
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
