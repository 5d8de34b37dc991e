#pragma once

#include "engine/core/Types.h"
#include "engine/core/binary32/Binary32Truncation.h"

// Conversions into and out of IEEE 754 binary32 that give the same bits on
// every machine, whatever the compiler or the floating-point control state.
namespace Binary32 {

// Nearest binary32 to the value, ties to even, subnormals included. Done in
// software; raises the inexact (and overflow/underflow) flags as the hardware
// narrowing would. NaN keeps its sign and becomes quiet. Inside a
// NativeNarrowingScope the processor's conversion does the inputs on which it
// gives the same bits and flags.
float FromDouble(double value);

// Nearest binary32 to the integer (exact below 2^24), through double.
float FromUnsignedInteger(u32 value);

// True when both values have the identical 32-bit encoding (so +0 != -0 and
// a NaN equals itself when the payload matches).
bool HaveSameEncoding(float a, float b);

// The 32-bit encoding of a value, and back.
u32 Encoding(float value);
float FromEncoding(u32 encoding);

// TruncateToUint32Modulo: Binary32Truncation.h.

// While one is alive on a thread, CIsqrt uses the processor's scalar
// single-precision square root for the inputs where it is exact (encodings up
// to 0x7F800000 and -0). Nestable; restores the previous setting on exit.
class NativeSqrtScope {
public:
    NativeSqrtScope();
    ~NativeSqrtScope();
    NativeSqrtScope(const NativeSqrtScope&) = delete;
    NativeSqrtScope& operator=(const NativeSqrtScope&) = delete;

    // The calling thread's current switch.
    static bool IsActive();

private:
    bool previous_;
};

// While one is alive on a thread, FromDouble narrows with the processor's
// scalar conversion every double from the smallest normal to the largest
// binary32 magnitude, and zeros; NaN, infinities, larger magnitudes and
// subnormal doubles keep the software route. Opened only where the thread's
// control state is the deterministic one (round to nearest, no flush to
// zero, all exceptions masked). Nestable; restores the previous setting.
class NativeNarrowingScope {
public:
    NativeNarrowingScope();
    ~NativeNarrowingScope();
    NativeNarrowingScope(const NativeNarrowingScope&) = delete;
    NativeNarrowingScope& operator=(const NativeNarrowingScope&) = delete;

    static bool IsActive();

private:
    bool previous_;
};

}  // namespace Binary32
