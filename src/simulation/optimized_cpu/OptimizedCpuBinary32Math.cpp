#include "simulation/optimized_cpu/OptimizedCpuBinary32Math.h"

#include "engine/core/execution/DeterministicExecutionScope.h"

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

}  // namespace vantorel::simulation
