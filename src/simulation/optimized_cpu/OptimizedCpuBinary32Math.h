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
// Valid until the thread leaves its scope or changes that state.
OptimizedCpuBinary32MathPath SelectOptimizedCpuBinary32MathPathForActiveExecution() noexcept;

}  // namespace vantorel::simulation
