/*
 * Holds the SSE2 versions of double-to-float narrowing and square root against the reference
 * routines, comparing both the result bits and the MXCSR status flags. Two tests cover the path
 * selector, which may choose the native path only under the deterministic control state. Others
 * run each leaf over awkward and random inputs in every preset MXCSR state, and the last checks
 * the dispatchers. Tests that write MXCSR directly hold a guard or a scope, so the change does not
 * spread to later tests.
 */
#include "simulation/optimized_cpu/OptimizedCpuBinary32Math.h"

#include "engine/core/binary32/Binary32.h"
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/execution/DeterministicExecutionScope.h"
#include "simulation/optimized_cpu/StatusFlagHarness.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>
#include <xmmintrin.h>

namespace optimized_cpu_binary32_math_test {

using dodo::simulation::DeterministicExecutionScope;
using vantorel::simulation::OptimizedCpuBinary32MathPath;
using vantorel::simulation::SelectOptimizedCpuBinary32MathPathForActiveExecution;
using vantorel::simulation::OptimizedCpuBinary32FromDouble;
using vantorel::simulation::OptimizedCpuBinary32FromDoubleX86Sse2;
using vantorel::simulation::OptimizedCpuBinary32Sqrt;
using vantorel::simulation::OptimizedCpuBinary32SqrtX86Sse2;
using optimized_cpu_test::FlagsLeftBy;
using optimized_cpu_test::kPresetMxcsrs;

// Bits of MXCSR: flush-to-zero is a control bit that changes results, while the inexact flag is a
// status bit that only records what happened.
constexpr unsigned FlushToZero = 0x8000u;
constexpr unsigned InexactFlag = 0x0020u;

TEST(OptimizedCpuBinary32Math, TakesTheNativePathOnlyInsideAnIntactDeterministicScope)
{
    // No scope exists yet, so the selector must fall back to the reference.
    EXPECT_EQ(SelectOptimizedCpuBinary32MathPathForActiveExecution(), OptimizedCpuBinary32MathPath::Reference);

    DeterministicExecutionScope scope;
    ASSERT_TRUE(scope.Established());
    EXPECT_EQ(SelectOptimizedCpuBinary32MathPathForActiveExecution(), OptimizedCpuBinary32MathPath::X86Sse2);

    // A raised status flag is no reason to leave the native path.
    _mm_setcsr(_mm_getcsr() | InexactFlag);
    EXPECT_EQ(SelectOptimizedCpuBinary32MathPathForActiveExecution(), OptimizedCpuBinary32MathPath::X86Sse2);

    // Read after the inexact flag was raised, so the write that restores it brings back that flag
    // along with the control bits.
    const unsigned deterministic = _mm_getcsr();
    _mm_setcsr(deterministic | FlushToZero);
    EXPECT_EQ(SelectOptimizedCpuBinary32MathPathForActiveExecution(), OptimizedCpuBinary32MathPath::Reference);
    _mm_setcsr(deterministic);

    // Changes the rounding through the standard library, not by writing MXCSR directly. Returning
    // to nearest must be enough to get the native path back.
    ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
    EXPECT_EQ(SelectOptimizedCpuBinary32MathPathForActiveExecution(), OptimizedCpuBinary32MathPath::Reference);
    ASSERT_EQ(std::fesetround(FE_TONEAREST), 0);
    EXPECT_EQ(SelectOptimizedCpuBinary32MathPathForActiveExecution(), OptimizedCpuBinary32MathPath::X86Sse2);

    // Ends the scope early, so the last check sees the state after it while the object still
    // exists.
    ASSERT_TRUE(scope.Restore());
    EXPECT_EQ(SelectOptimizedCpuBinary32MathPathForActiveExecution(), OptimizedCpuBinary32MathPath::Reference);
}

TEST(OptimizedCpuBinary32Math, RefusesEveryOtherControlState)
{
    optimized_cpu_test::MxcsrGuard guard;
    DeterministicExecutionScope scope;
    ASSERT_TRUE(scope.Established());
    // Each value departs from 0x1F80, which masks all exceptions and rounds to nearest, in one
    // control setting. A refusal can therefore be traced to that setting.
    const unsigned refused[] = {
        0x9F80u,  // flush to zero
        0x1FC0u,  // denormals are zero
        0x1F00u,  // invalid unmasked
        0x1D80u,  // overflow unmasked
        0x0F80u,  // inexact unmasked
        0x3F80u,  // round down
        0x5F80u,  // round up
        0x7F80u,  // round toward zero
    };
    for (const unsigned mxcsr : refused) {
        SCOPED_TRACE(mxcsr);
        // Overwrites the whole register while the scope stays established, so being inside a scope
        // is not enough for the native path.
        _mm_setcsr(mxcsr);
        EXPECT_EQ(SelectOptimizedCpuBinary32MathPathForActiveExecution(), OptimizedCpuBinary32MathPath::Reference);
    }
    // 0x1F80 plus the inexact flag 0x20: accepted, because a status flag is not a control setting.
    _mm_setcsr(0x1FA0u);
    EXPECT_EQ(SelectOptimizedCpuBinary32MathPathForActiveExecution(), OptimizedCpuBinary32MathPath::X86Sse2);
}

// Inputs at the edges of narrowing, followed by 8000 pseudo-random ones from a fixed seed, so a
// failure can be repeated.
std::vector<double> AwkwardDoubles()
{
    // The largest finite binary32 value, written as a double.
    const double largestFloat = 3.4028234663852886e38;
    // Many entries sit on or beside a rounding boundary. 3.4028235677973366e38 is halfway between
    // the largest float and 2^128 and rounds to infinity. 2^-150 is half the smallest subnormal
    // and rounds to zero, while the next double above it rounds up to 2^-149. 16777217 is 2^24 +
    // 1, a tie that goes to 16777216.
    std::vector<double> values = {
        0.0, -0.0, 1.0, -1.0, 0.1, -0.1, 1.0 / 3.0, largestFloat, -largestFloat,
        std::nextafter(largestFloat, 1e300), std::nextafter(-largestFloat, -1e300), 3.4028235677973366e38,
        3.5e38, 1e300, -1e300, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
        std::bit_cast<double>(0x7FF0000000000001ull), std::bit_cast<double>(0xFFF8000000000123ull),
        0x1p-149, -0x1p-149, 0x1p-150, -0x1p-150, 0x1.0000000000001p-150, 0x1p-151, 0x1.8p-149, 0x1p-126,
        0x1.fffffep-127, 0x1p-1074, -0x1p-1074, 0x1p-127, 16777217.0, 0x1.000001p0, 0x1.0000018p0, 1e-40, -1e-45,
    };
    std::mt19937_64 random(7);
    for (int i = 0; i < 4000; ++i) {
        // Raw 64-bit patterns, so NaNs and infinities are possible; most lie far outside the
        // binary32 range.
        values.push_back(std::bit_cast<double>(random()));
        // Doubles whose exponents lie in and around the binary32 range.
        const double mantissa = std::ldexp(static_cast<double>(random() >> 11), -53);
        // The mantissa is 53 random bits scaled into [0, 1) and the exponent runs from -170 to
        // 149. That reaches below the smallest subnormal at 2^-149 and above the largest float,
        // just under 2^128.
        values.push_back(std::ldexp(1.0 + mantissa, static_cast<int>(random() % 320) - 170));
    }
    return values;
}

TEST(OptimizedCpuBinary32Math, NarrowingLeafGivesTheReferenceBitsAndFlags)
{
    optimized_cpu_test::MxcsrGuard guard;
    for (const double value : AwkwardDoubles()) {
        for (const unsigned mxcsr : kPresetMxcsrs) {
            SCOPED_TRACE(testing::Message() << std::hexfloat << value << " at " << std::hex << mxcsr);
            float reference = 0.0f;
            float native = 0.0f;
            // Each conversion gets its own run from the same starting MXCSR, so flags raised by
            // the reference cannot be credited to the native leaf.
            const unsigned referenceFlags = FlagsLeftBy(mxcsr, [&] { reference = Binary32::FromDouble(value); });
            const unsigned nativeFlags =
                FlagsLeftBy(mxcsr, [&] { native = OptimizedCpuBinary32FromDoubleX86Sse2(value); });
            // Compared as bits, because as floats a NaN would never equal itself and -0 would
            // equal +0.
            ASSERT_EQ(std::bit_cast<std::uint32_t>(native), std::bit_cast<std::uint32_t>(reference));
            ASSERT_EQ(nativeFlags, referenceFlags);
        }
    }
}

TEST(OptimizedCpuBinary32Math, NarrowingLeafKeepsTheLargestFloatAndLeavesNaNsToTheReference)
{
    EXPECT_EQ(std::bit_cast<std::uint32_t>(OptimizedCpuBinary32FromDoubleX86Sse2(3.4028234663852886e38)),
              0x7F7FFFFFu);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(OptimizedCpuBinary32FromDoubleX86Sse2(-0.0)), 0x80000000u);
    // A signalling payload comes back as the reference's quiet NaN of that sign.
    const double signalling = std::bit_cast<double>(0xFFF0000000000001ull);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(OptimizedCpuBinary32FromDoubleX86Sse2(signalling)),
              std::bit_cast<std::uint32_t>(Binary32::FromDouble(signalling)));
}

TEST(OptimizedCpuBinary32Math, SquareRootLeafGivesTheReferenceBitsAndFlags)
{
    optimized_cpu_test::MxcsrGuard guard;
    // Works on encodings instead of float values, so NaN payloads and signed zeros are kept
    // exactly. The random part has a fixed size and seed.
    std::vector<std::uint32_t> encodings = optimized_cpu_test::AdversarialFloatEncodings();
    const std::vector<std::uint32_t> random = optimized_cpu_test::RandomFloatEncodings(20000, 11);
    encodings.insert(encodings.end(), random.begin(), random.end());
    for (const std::uint32_t bits : encodings) {
        const float value = std::bit_cast<float>(bits);
        for (const unsigned mxcsr : kPresetMxcsrs) {
            SCOPED_TRACE(testing::Message() << std::hex << bits << " at " << mxcsr);
            float reference = 0.0f;
            float native = 0.0f;
            const unsigned referenceFlags = FlagsLeftBy(mxcsr, [&] { reference = CIsqrt(value); });
            const unsigned nativeFlags = FlagsLeftBy(mxcsr, [&] { native = OptimizedCpuBinary32SqrtX86Sse2(value); });
            ASSERT_EQ(std::bit_cast<std::uint32_t>(native), std::bit_cast<std::uint32_t>(reference));
            ASSERT_EQ(nativeFlags, referenceFlags);
        }
    }
    // IEEE 754 gives the square root of -0 as -0, so the sign must survive.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(OptimizedCpuBinary32SqrtX86Sse2(-0.0f)), 0x80000000u);
    EXPECT_EQ(OptimizedCpuBinary32SqrtX86Sse2(std::numeric_limits<float>::infinity()),
              std::numeric_limits<float>::infinity());
}

// The leaves are inline: a result nobody reads must still raise its flags,
// as the reference routine's call does, even for a constant argument.
TEST(OptimizedCpuBinary32Math, ALeafWhoseResultGoesUnusedStillRaisesItsFlags)
{
    optimized_cpu_test::MxcsrGuard guard;
    const unsigned referenceNarrowing =
        FlagsLeftBy(optimized_cpu_test::kCleanMxcsr, [] { static_cast<void>(Binary32::FromDouble(0.1)); });
    const unsigned nativeNarrowing =
        FlagsLeftBy(optimized_cpu_test::kCleanMxcsr, [] { static_cast<void>(OptimizedCpuBinary32FromDoubleX86Sse2(0.1)); });
    // Neither 0.1 nor the square root of 2 is exact in binary32, so flags must appear. Without
    // this check, two calls that were both optimised away would still agree on zero.
    EXPECT_NE(referenceNarrowing, 0u);
    EXPECT_EQ(nativeNarrowing, referenceNarrowing);
    const unsigned referenceRoot = FlagsLeftBy(optimized_cpu_test::kCleanMxcsr, [] { static_cast<void>(CIsqrt(2.0f)); });
    const unsigned nativeRoot =
        FlagsLeftBy(optimized_cpu_test::kCleanMxcsr, [] { static_cast<void>(OptimizedCpuBinary32SqrtX86Sse2(2.0f)); });
    EXPECT_NE(referenceRoot, 0u);
    EXPECT_EQ(nativeRoot, referenceRoot);
}

TEST(OptimizedCpuBinary32Math, DispatchersTakeTheReferenceForAnyPathButTheNativeOne)
{
    optimized_cpu_test::MxcsrGuard guard;
    // Outside any scope and with flush-to-zero on, the reference path must
    // still give the software results.
    _mm_setcsr(0x9F80u);
    // 2^-140 is subnormal in binary32 and exactly representable there, so hardware narrowing with
    // flush-to-zero on would give zero. The check for a nonzero result shows that the reference
    // does not.
    const double tiny = 0x1p-140;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(OptimizedCpuBinary32FromDouble(tiny, OptimizedCpuBinary32MathPath::Reference)),
              std::bit_cast<std::uint32_t>(Binary32::FromDouble(tiny)));
    EXPECT_NE(std::bit_cast<std::uint32_t>(Binary32::FromDouble(tiny)), 0u);
    // A value that is neither of the paths used in these tests; the dispatcher must treat it as
    // the reference, not as the native path.
    const auto unknown = static_cast<OptimizedCpuBinary32MathPath>(7);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(OptimizedCpuBinary32FromDouble(tiny, unknown)),
              std::bit_cast<std::uint32_t>(Binary32::FromDouble(tiny)));
    // Encoding 0x400 is 2^10 * 2^-149 = 2^-139, again a subnormal, this time as input to the
    // square root.
    const float subnormal = std::bit_cast<float>(0x00000400u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(OptimizedCpuBinary32Sqrt(subnormal, OptimizedCpuBinary32MathPath::Reference)),
              std::bit_cast<std::uint32_t>(CIsqrt(subnormal)));
    // Back to masked exceptions and rounding to nearest, with flush-to-zero off, before the native
    // path is asked for.
    _mm_setcsr(0x1F80u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(OptimizedCpuBinary32Sqrt(2.0f, OptimizedCpuBinary32MathPath::X86Sse2)),
              std::bit_cast<std::uint32_t>(CIsqrt(2.0f)));
}

}  // namespace optimized_cpu_binary32_math_test
