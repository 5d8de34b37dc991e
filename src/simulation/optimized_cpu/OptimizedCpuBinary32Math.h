#pragma once

#include "engine/core/Types.h"

namespace vantorel::simulation {

// Which binary32 arithmetic the optimized kernels may take: the portable
// reference routines, or the processor's SSE2 scalar instructions where they
// give the same bits.
enum class OptimizedCpuBinary32MathPath : u8 {
    Reference = 0,
    X86Sse2 = 1,
};

// MXCSR bits 6 to 15: denormals-are-zero, the exception masks, rounding and
// flush-to-zero. The sticky status flags below them do not matter.
inline constexpr u32 MxcsrControlMask = 0xFFC0u;
inline constexpr u32 DeterministicMxcsrControl = 0x1F80u;

// The native path only while the calling thread's floating-point state
// guarantees the reference bits: inside a deterministic scope, rounding to
// nearest, on a processor with SSE2, with the deterministic control bits.
// Valid until the thread leaves its scope or changes that state, so it is
// asked once per batch or kernel, never per operation.
OptimizedCpuBinary32MathPath SelectOptimizedCpuBinary32MathPathForActiveExecution() noexcept;

// The native leaves. Callable only while an X86Sse2 answer of the selector
// made on this thread still holds. Inputs on which the instruction and the
// reference routine could differ (NaN, infinities, doubles beyond the
// largest float and subnormal doubles for the narrowing; NaN and negative numbers except -0 for
// the root) go to Binary32::FromDouble and CIsqrt. A build without SSE2
// has only the reference routines behind these names.
float OptimizedCpuBinary32FromDoubleX86Sse2(double value) noexcept;
float OptimizedCpuBinary32SqrtX86Sse2(float value) noexcept;

// The leaves for path X86Sse2 (when the build has them), the reference
// routines for any other value.
float OptimizedCpuBinary32FromDouble(double value, OptimizedCpuBinary32MathPath path) noexcept;
float OptimizedCpuBinary32Sqrt(float value, OptimizedCpuBinary32MathPath path) noexcept;

}  // namespace vantorel::simulation
