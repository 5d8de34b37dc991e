#pragma once

// Raising the processor's floating-point status flags from software
// conversions, so callers testing fetestexcept see what the hardware
// instruction would have left. Each helper performs one binary32 operation
// on volatile operands chosen so that, in every rounding mode, exactly the
// named flags are raised; volatile keeps the compiler from folding it away.
namespace binary32_flags {

inline void RaiseInexact() {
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
}

inline void RaiseOverflowInexact() {
    volatile float largest = 0x1.fffffep127f;
    volatile float result = largest * largest;
    static_cast<void>(result);
}

inline void RaiseUnderflowInexact() {
    volatile float smallestNormal = 0x1p-126f;
    volatile float tiny = 0x1p-30f;
    volatile float result = smallestNormal * tiny;
    static_cast<void>(result);
}

inline void RaiseInvalid() {
    volatile float zero = 0.0f;
    volatile float result = zero / zero;
    static_cast<void>(result);
}

}  // namespace binary32_flags
