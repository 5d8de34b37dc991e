#include "simulation/optimized_cpu/OptimizedCpuBinary32Math.h"

#include "engine/core/execution/DeterministicExecutionScope.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <xmmintrin.h>

namespace optimized_cpu_binary32_math_test {

using dodo::simulation::DeterministicExecutionScope;
using vantorel::simulation::OptimizedCpuBinary32MathPath;
using vantorel::simulation::SelectOptimizedCpuBinary32MathPathForActiveExecution;

constexpr unsigned FlushToZero = 0x8000u;
constexpr unsigned InexactFlag = 0x0020u;

TEST(OptimizedCpuBinary32Math, TakesTheNativePathOnlyInsideAnIntactDeterministicScope)
{
    EXPECT_EQ(SelectOptimizedCpuBinary32MathPathForActiveExecution(), OptimizedCpuBinary32MathPath::Reference);

    DeterministicExecutionScope scope;
    ASSERT_TRUE(scope.Established());
    EXPECT_EQ(SelectOptimizedCpuBinary32MathPathForActiveExecution(), OptimizedCpuBinary32MathPath::X86Sse2);

    // A raised status flag is no reason to leave the native path.
    _mm_setcsr(_mm_getcsr() | InexactFlag);
    EXPECT_EQ(SelectOptimizedCpuBinary32MathPathForActiveExecution(), OptimizedCpuBinary32MathPath::X86Sse2);

    const unsigned deterministic = _mm_getcsr();
    _mm_setcsr(deterministic | FlushToZero);
    EXPECT_EQ(SelectOptimizedCpuBinary32MathPathForActiveExecution(), OptimizedCpuBinary32MathPath::Reference);
    _mm_setcsr(deterministic);

    ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
    EXPECT_EQ(SelectOptimizedCpuBinary32MathPathForActiveExecution(), OptimizedCpuBinary32MathPath::Reference);
    ASSERT_EQ(std::fesetround(FE_TONEAREST), 0);
    EXPECT_EQ(SelectOptimizedCpuBinary32MathPathForActiveExecution(), OptimizedCpuBinary32MathPath::X86Sse2);

    ASSERT_TRUE(scope.Restore());
    EXPECT_EQ(SelectOptimizedCpuBinary32MathPathForActiveExecution(), OptimizedCpuBinary32MathPath::Reference);
}

}  // namespace optimized_cpu_binary32_math_test
