#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/FloatStatusFlags.h"

// The software narrowing behind Binary32::FromDouble, inline so that the GPU
// kernels run the same rounding.
namespace Binary32 {

namespace narrowing_detail {

inline constexpr u64 kNarrowFractionMask = (u64{1} << 52) - 1;
inline constexpr u64 kNarrowQuietBit = u64{1} << 51;
inline constexpr u32 kNarrowQuietNaN = 0x7FC00000u;
inline constexpr u32 kNarrowInfinity = 0x7F800000u;

// Rounds sig / 2^shift to nearest, ties to even; reports whether bits were lost.
VANTOREL_HOST_DEVICE inline u64 RoundShiftNearestEven(u64 sig, int shift, bool& inexact) {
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

}  // namespace narrowing_detail

// Nearest binary32 to the value, ties to even, subnormals included; raises
// the status flags on the host as the hardware narrowing would.
VANTOREL_HOST_DEVICE inline float NarrowDouble(double value) {
    namespace d = narrowing_detail;
    const u64 bits = vantorel::BitCast<u64>(value);
    const u32 sign = static_cast<u32>(bits >> 32) & 0x80000000u;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const u64 fraction = bits & d::kNarrowFractionMask;

    if (biased == 0x7FF) {
        if (fraction == 0) {
            return vantorel::BitCast<float>(sign | d::kNarrowInfinity);
        }
        if ((fraction & d::kNarrowQuietBit) == 0) {
            binary32_flags::RaiseInvalid();
        }
        return vantorel::BitCast<float>(sign | d::kNarrowQuietNaN);
    }
    if (biased == 0 && fraction == 0) {
        return vantorel::BitCast<float>(sign);
    }

    // value = sig * 2^(exponent - 52) with sig holding the leading one when normal.
    const u64 sig = biased == 0 ? fraction : (fraction | (u64{1} << 52));
    const int exponent = biased == 0 ? -1022 : biased - 1023;
    const int floatBiased = exponent + 127;

    if (floatBiased >= 1) {
        bool inexact = false;
        u64 rounded = d::RoundShiftNearestEven(sig, 29, inexact);
        int resultBiased = floatBiased;
        if (rounded == (u64{1} << 24)) {
            rounded >>= 1;
            ++resultBiased;
        }
        if (resultBiased >= 255) {
            binary32_flags::RaiseOverflowInexact();
            return vantorel::BitCast<float>(sign | d::kNarrowInfinity);
        }
        if (inexact) {
            binary32_flags::RaiseInexact();
        }
        const u32 encoding = sign | (static_cast<u32>(resultBiased) << 23) | (static_cast<u32>(rounded) & 0x7FFFFFu);
        return vantorel::BitCast<float>(encoding);
    }

    // Subnormal range: 23 fraction bits at the fixed exponent -126. A carry
    // out of the fraction lands on the smallest normal encoding by itself.
    bool inexact = false;
    const u64 rounded = d::RoundShiftNearestEven(sig, 29 + (1 - floatBiased), inexact);
    if (inexact) {
        // Tininess is judged after rounding to 24 bits with unbounded
        // exponent, as the SSE conversion does: only a value just below the
        // smallest normal can round up out of the tiny range.
        bool ignored = false;
        const bool escapesTiny = floatBiased == 0 && d::RoundShiftNearestEven(sig, 29, ignored) == (u64{1} << 24);
        if (escapesTiny) {
            binary32_flags::RaiseInexact();
        } else {
            binary32_flags::RaiseUnderflowInexact();
        }
    }
    return vantorel::BitCast<float>(sign | static_cast<u32>(rounded));
}

}  // namespace Binary32
