/*
 * Chooses between the reference narrowing and square root and their SSE2 counterparts, and
 * supplies the routines behind both. The selector inspects the calling thread once, and its answer
 * is then passed as path to the two dispatchers at the end. The SSE2 leaves still check each
 * operand and hand the ones they cannot take to the reference routine. Which leaves are compiled
 * here depends on the target, since on x86-64 the header defines them inline.
 */
#include "simulation/optimized_cpu/OptimizedCpuBinary32Math.h"

#include "engine/core/binary32/Binary32.h"
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/execution/DeterministicExecutionScope.h"

#include <bit>
#include <cfenv>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define VANTOREL_HAS_X86_SSE2_BINARY32 1
#else
#define VANTOREL_HAS_X86_SSE2_BINARY32 0
#endif

namespace vantorel::simulation {

namespace optimized_cpu_binary32_math_detail {

constexpr bool HasSupportedBinaryFormats()
{
    using Float = std::numeric_limits<float>;
    using Double = std::numeric_limits<double>;
    return Float::is_iec559 && Float::radix == 2 && Float::digits == 24 && Float::max_exponent == 128
        && sizeof(float) == 4 && Double::is_iec559 && Double::radix == 2 && Double::digits == 53
        && Double::max_exponent == 1024 && sizeof(double) == 8;
}

#if VANTOREL_HAS_X86_SSE2_BINARY32
bool CpuHasSse2() noexcept
{
#if defined(__x86_64__) || defined(_M_X64)
    // SSE2 belongs to the x86-64 baseline, so only a 32-bit build has to ask the processor.
    return true;
#else
    return __builtin_cpu_supports("sse2");
#endif
}
#endif

}  // namespace optimized_cpu_binary32_math_detail

namespace binary32_math = optimized_cpu_binary32_math_detail;

OptimizedCpuBinary32MathPath SelectOptimizedCpuBinary32MathPathForActiveExecution() noexcept
{
#if VANTOREL_HAS_X86_SSE2_BINARY32
    // Any failed condition selects the reference. The mask drops the sticky flags: 0x1FA0 & 0xFFC0
    // = 0x1F80 still passes, whereas 0x9F80, with flush-to-zero set, does not.
    if (!binary32_math::HasSupportedBinaryFormats() || !dodo::simulation::DeterministicExecutionScope::IsActive()
        || std::fegetround() != FE_TONEAREST || !binary32_math::CpuHasSse2()
        || (_mm_getcsr() & MxcsrControlMask) != DeterministicMxcsrControl) {
        return OptimizedCpuBinary32MathPath::Reference;
    }
    return OptimizedCpuBinary32MathPath::X86Sse2;
#else
    return OptimizedCpuBinary32MathPath::Reference;
#endif
}

#if defined(__x86_64__)

float optimized_cpu_binary32_leaf_detail::ReferenceFromDouble(double value) noexcept
{
    return Binary32::FromDouble(value);
}

float optimized_cpu_binary32_leaf_detail::ReferenceSqrt(float value) noexcept
{
    return CIsqrt(value);
}

#elif VANTOREL_HAS_X86_SSE2_BINARY32

__attribute__((noinline, target("sse2"))) float OptimizedCpuBinary32FromDoubleX86Sse2(double value) noexcept
{
    namespace leaf = optimized_cpu_binary32_leaf_detail;
    const u64 magnitude = std::bit_cast<u64>(value) & leaf::DoubleMagnitudeMask;
    // Subtracting 1 lets one unsigned comparison pick out the subnormals. Zero wraps to the
    // largest u64 and goes to the instruction, magnitude 1 becomes 0 and goes to the reference,
    // and the smallest normal double just misses the limit.
    if (magnitude > leaf::MaximumFloatAsDoubleBits || magnitude - 1u < leaf::LargestSubnormalDoubleBits) {
        return Binary32::FromDouble(value);
    }
    return _mm_cvtss_f32(_mm_cvtsd_ss(_mm_setzero_ps(), _mm_set_sd(value)));
}

__attribute__((noinline, target("sse2"))) float OptimizedCpuBinary32SqrtX86Sse2(float value) noexcept
{
    namespace leaf = optimized_cpu_binary32_leaf_detail;
    const u32 bits = std::bit_cast<u32>(value);
    // As unsigned bits, every negative number lies above positive infinity: -1.0f is 0xBF800000
    // and goes to CIsqrt. Negative zero is exempted, and positive infinity itself is not above the
    // limit, so both reach the instruction.
    if (bits > leaf::PositiveInfinityBits && bits != leaf::NegativeZeroBits) {
        return CIsqrt(value);
    }
    return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(value)));
}

#else

float OptimizedCpuBinary32FromDoubleX86Sse2(double value) noexcept
{
    return Binary32::FromDouble(value);
}

float OptimizedCpuBinary32SqrtX86Sse2(float value) noexcept
{
    return CIsqrt(value);
}

#endif

float OptimizedCpuBinary32FromDouble(double value, OptimizedCpuBinary32MathPath path) noexcept
{
    // The macro is a constant 0 or 1, so without SSE2 the branch is never taken, whatever path
    // says.
    if (VANTOREL_HAS_X86_SSE2_BINARY32 && binary32_math::HasSupportedBinaryFormats()
        && path == OptimizedCpuBinary32MathPath::X86Sse2) {
        return OptimizedCpuBinary32FromDoubleX86Sse2(value);
    }
    return Binary32::FromDouble(value);
}

float OptimizedCpuBinary32Sqrt(float value, OptimizedCpuBinary32MathPath path) noexcept
{
    if (VANTOREL_HAS_X86_SSE2_BINARY32 && binary32_math::HasSupportedBinaryFormats()
        && path == OptimizedCpuBinary32MathPath::X86Sse2) {
        return OptimizedCpuBinary32SqrtX86Sse2(value);
    }
    return CIsqrt(value);
}

}  // namespace vantorel::simulation
