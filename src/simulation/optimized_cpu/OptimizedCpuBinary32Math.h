#pragma once

#include "engine/core/Types.h"

#include <bit>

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

namespace optimized_cpu_binary32_leaf_detail {

inline constexpr u64 DoubleMagnitudeMask = 0x7FFFFFFFFFFFFFFFull;
// The largest finite binary32 value as a double: everything above it (and
// every NaN) is left to the reference narrowing.
inline constexpr u64 MaximumFloatAsDoubleBits = 0x47EFFFFFE0000000ull;
// The largest subnormal double. The instruction raises the denormal-operand
// flag for these, the software narrowing does not, so they take the latter.
inline constexpr u64 LargestSubnormalDoubleBits = 0x000FFFFFFFFFFFFFull;
inline constexpr u32 PositiveInfinityBits = 0x7F800000u;
inline constexpr u32 NegativeZeroBits = 0x80000000u;

}  // namespace optimized_cpu_binary32_leaf_detail

// The native leaves. Callable only while an X86Sse2 answer of the selector
// made on this thread still holds. Inputs on which the instruction and the
// reference routine could differ (NaN, infinities, doubles beyond the
// largest float and subnormal doubles for the narrowing; NaN and negative numbers except -0 for
// the root) go to Binary32::FromDouble and CIsqrt. A build without SSE2
// has only the reference routines behind these names.
#if defined(__x86_64__)

namespace optimized_cpu_binary32_leaf_detail {

// The reference routines, for the inputs the instructions do not take.
float ReferenceFromDouble(double value) noexcept;
float ReferenceSqrt(float value) noexcept;

}  // namespace optimized_cpu_binary32_leaf_detail

// Inline: the force pass narrows and takes roots dozens of times a step.
// Each instruction is a volatile asm, so it runs (and raises its flags)
// even where its result goes unused, as the reference routine would.
inline float OptimizedCpuBinary32FromDoubleX86Sse2(double value) noexcept
{
    namespace detail = optimized_cpu_binary32_leaf_detail;
    const u64 magnitude = std::bit_cast<u64>(value) & detail::DoubleMagnitudeMask;
    if (magnitude > detail::MaximumFloatAsDoubleBits || magnitude - 1u < detail::LargestSubnormalDoubleBits) {
        return detail::ReferenceFromDouble(value);
    }
    float narrowed;
    __asm__ volatile("cvtsd2ss %1, %0" : "=x"(narrowed) : "x"(value));
    return narrowed;
}

inline float OptimizedCpuBinary32SqrtX86Sse2(float value) noexcept
{
    namespace detail = optimized_cpu_binary32_leaf_detail;
    const u32 bits = std::bit_cast<u32>(value);
    if (bits > detail::PositiveInfinityBits && bits != detail::NegativeZeroBits) {
        return detail::ReferenceSqrt(value);
    }
    float root;
    __asm__ volatile("sqrtss %1, %0" : "=x"(root) : "x"(value));
    return root;
}

#else

float OptimizedCpuBinary32FromDoubleX86Sse2(double value) noexcept;
float OptimizedCpuBinary32SqrtX86Sse2(float value) noexcept;

#endif

// The leaves for path X86Sse2 (when the build has them), the reference
// routines for any other value.
float OptimizedCpuBinary32FromDouble(double value, OptimizedCpuBinary32MathPath path) noexcept;
float OptimizedCpuBinary32Sqrt(float value, OptimizedCpuBinary32MathPath path) noexcept;

}  // namespace vantorel::simulation
