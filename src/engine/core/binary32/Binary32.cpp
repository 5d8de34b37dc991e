#include "engine/core/binary32/Binary32.h"

#include "engine/core/binary32/FloatStatusFlags.h"

#include <bit>

namespace Binary32 {

namespace binary32_detail {

constexpr u64 kNarrowFractionMask = (u64{1} << 52) - 1;
constexpr u64 kNarrowQuietBit = u64{1} << 51;
constexpr u32 kNarrowQuietNaN = 0x7FC00000u;
constexpr u32 kNarrowInfinity = 0x7F800000u;

// Rounds sig / 2^shift to nearest, ties to even; reports whether bits were lost.
inline u64 RoundShiftNearestEven(u64 sig, int shift, bool& inexact) {
    if (shift <= 0) {
        inexact = false;
        return sig;
    }
    if (shift >= 64) {
        inexact = sig != 0;
        return 0;  // sig < 2^53 is always below half of 2^64
    }
    const u64 kept = sig >> shift;
    const u64 rest = sig & ((u64{1} << shift) - 1);
    const u64 half = u64{1} << (shift - 1);
    inexact = rest != 0;
    if (rest > half || (rest == half && (kept & 1u) != 0)) {
        return kept + 1;
    }
    return kept;
}

}  // namespace binary32_detail

float FromDouble(double value) {
    const u64 bits = std::bit_cast<u64>(value);
    const u32 sign = static_cast<u32>(bits >> 32) & 0x80000000u;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const u64 fraction = bits & binary32_detail::kNarrowFractionMask;

    if (biased == 0x7FF) {
        if (fraction == 0) {
            return std::bit_cast<float>(sign | binary32_detail::kNarrowInfinity);
        }
        if ((fraction & binary32_detail::kNarrowQuietBit) == 0) {
            binary32_flags::RaiseInvalid();
        }
        return std::bit_cast<float>(sign | binary32_detail::kNarrowQuietNaN);
    }
    if (biased == 0 && fraction == 0) {
        return std::bit_cast<float>(sign);
    }

    // value = sig * 2^(exponent - 52) with sig holding the leading one when normal.
    const u64 sig = biased == 0 ? fraction : (fraction | (u64{1} << 52));
    const int exponent = biased == 0 ? -1022 : biased - 1023;
    const int floatBiased = exponent + 127;

    if (floatBiased >= 1) {
        bool inexact = false;
        u64 rounded = binary32_detail::RoundShiftNearestEven(sig, 29, inexact);
        int resultBiased = floatBiased;
        if (rounded == (u64{1} << 24)) {
            rounded >>= 1;
            ++resultBiased;
        }
        if (resultBiased >= 255) {
            binary32_flags::RaiseOverflowInexact();
            return std::bit_cast<float>(sign | binary32_detail::kNarrowInfinity);
        }
        if (inexact) {
            binary32_flags::RaiseInexact();
        }
        const u32 encoding = sign | (static_cast<u32>(resultBiased) << 23) |
                             (static_cast<u32>(rounded) & 0x7FFFFFu);
        return std::bit_cast<float>(encoding);
    }

    // Subnormal range: 23 fraction bits at the fixed exponent -126. A carry
    // out of the fraction lands on the smallest normal encoding by itself.
    bool inexact = false;
    const u64 rounded = binary32_detail::RoundShiftNearestEven(sig, 29 + (1 - floatBiased), inexact);
    if (inexact) {
        // Tininess is judged after rounding to 24 bits with unbounded
        // exponent, as the SSE conversion does: only a value just below the
        // smallest normal can round up out of the tiny range.
        bool ignored = false;
        const bool escapesTiny =
            floatBiased == 0 && binary32_detail::RoundShiftNearestEven(sig, 29, ignored) == (u64{1} << 24);
        if (escapesTiny) {
            binary32_flags::RaiseInexact();
        } else {
            binary32_flags::RaiseUnderflowInexact();
        }
    }
    return std::bit_cast<float>(sign | static_cast<u32>(rounded));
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
