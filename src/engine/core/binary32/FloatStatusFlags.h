#pragma once

#include "engine/core/HostDevice.h"

// Raising the processor's floating-point status flags from software
// conversions, so callers testing fetestexcept see what the hardware
// instruction would have left. Each helper performs one binary32 operation
// on volatile operands chosen so that, in every rounding mode, exactly the
// named flags are raised; volatile keeps the compiler from folding it away.
// The device has no status flags: there the helpers do nothing.
namespace binary32_flags {

VANTOREL_HOST_DEVICE inline void RaiseInexact() {
#if !VANTOREL_DEVICE_PASS
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
    // The hot case: one register add, no memory round trip.
    float one = 1.0f;
    const float tiny = 0x1p-30f;
    __asm__ volatile("addss %1, %0" : "+x"(one) : "x"(tiny));
#else
    volatile float one = 1.0f;
    volatile float tiny = 0x1p-30f;
    volatile float result = one + tiny;
    static_cast<void>(result);
#endif
#endif
}

VANTOREL_HOST_DEVICE inline void RaiseOverflowInexact() {
#if !VANTOREL_DEVICE_PASS
    volatile float largest = 0x1.fffffep127f;
    volatile float result = largest * largest;
    static_cast<void>(result);
#endif
}

VANTOREL_HOST_DEVICE inline void RaiseUnderflowInexact() {
#if !VANTOREL_DEVICE_PASS
    volatile float smallestNormal = 0x1p-126f;
    volatile float tiny = 0x1p-30f;
    volatile float result = smallestNormal * tiny;
    static_cast<void>(result);
#endif
}

VANTOREL_HOST_DEVICE inline void RaiseInvalid() {
#if !VANTOREL_DEVICE_PASS
    volatile float zero = 0.0f;
    volatile float result = zero / zero;
    static_cast<void>(result);
#endif
}

}  // namespace binary32_flags
