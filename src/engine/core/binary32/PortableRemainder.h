#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/Binary32Narrowing.h"
#include "engine/core/binary32/FloatStatusFlags.h"

// The engine's binary32 remainder, inline for the host and the GPU kernels
// alike (CIfmod is this). The remainder is always exact, so it is formed with
// integers: no rounding, and the same bits whatever the floating-point state.
namespace binary32_portable {

namespace remainder_detail {

inline constexpr u32 kFmodDomainNaN = 0x7FC00000u;

struct UnpackedMagnitude {
    u64 significand;  // integer significand
    int exponent;     // value = significand * 2^exponent
};

VANTOREL_HOST_DEVICE inline UnpackedMagnitude UnpackFinite(u32 magnitudeBits) {
    const int biased = static_cast<int>(magnitudeBits >> 23);
    const u64 fraction = magnitudeBits & 0x7FFFFFu;
    if (biased == 0) {
        return {fraction, -149};
    }
    return {fraction | 0x800000u, biased - 150};
}

}  // namespace remainder_detail

VANTOREL_HOST_DEVICE inline float Fmod(float x, float y) {
    namespace d = remainder_detail;
    const u32 xBits = vantorel::BitCast<u32>(x);
    const u32 yBits = vantorel::BitCast<u32>(y);
    const u32 xMag = xBits & 0x7FFFFFFFu;
    const u32 yMag = yBits & 0x7FFFFFFFu;
    const u32 sign = xBits & 0x80000000u;

    if (xMag > 0x7F800000u) {
        return Binary32::NarrowDouble(static_cast<double>(x));
    }
    if (yMag > 0x7F800000u) {
        return Binary32::NarrowDouble(static_cast<double>(y));
    }
    if (xMag == 0x7F800000u || yMag == 0) {
        binary32_flags::RaiseInvalid();
        return vantorel::BitCast<float>(d::kFmodDomainNaN);
    }
    if (yMag == 0x7F800000u || xMag < yMag) {
        return x;  // also keeps the sign of a zero x
    }

    const d::UnpackedMagnitude a = d::UnpackFinite(xMag);
    const d::UnpackedMagnitude b = d::UnpackFinite(yMag);
    u64 remainder = a.significand % b.significand;
    int pending = a.exponent - b.exponent;
    // Shift the dividend up in steps that keep the product below 2^64.
    while (pending > 0 && remainder != 0) {
        const int step = pending > 39 ? 39 : pending;
        remainder = (remainder << step) % b.significand;
        pending -= step;
    }
    if (remainder == 0) {
        return vantorel::BitCast<float>(sign);
    }
    // remainder < 2^24 at y's scale: exact in double and in binary32.
    const double magnitude =
        static_cast<double>(remainder) * vantorel::BitCast<double>(static_cast<u64>(b.exponent + 1023) << 52);
    const float result = Binary32::NarrowDouble(magnitude);
    return vantorel::BitCast<float>(vantorel::BitCast<u32>(result) | sign);
}

}  // namespace binary32_portable
