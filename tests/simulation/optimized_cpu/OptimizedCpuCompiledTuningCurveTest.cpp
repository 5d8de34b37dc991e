/*
 * Holds a compiled form of a keyed curve against the curve itself, bit for bit in the value and
 * flag for flag in MXCSR. Curves are built from key lists, probed at inputs on and around their
 * keys, and evaluated on both sides from the same preset control word. The remaining tests cover
 * the tie between the two objects: building, clearing, detaching and rebinding, and which changes
 * to a curve break that tie. A compiled curve follows one particular curve object, so the tests
 * keep that object alive beside it.
 */
#include "simulation/optimized_cpu/OptimizedCpuCompiledTuningCurve.h"

#include "engine/core/binary32/Binary32.h"
#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/core/funckeys/CFuncKeys.h"
#include "engine/core/funckeys/CFuncKeysReal.h"
#include "simulation/optimized_cpu/AllocationCounter.h"
#include "simulation/optimized_cpu/StatusFlagHarness.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <xmmintrin.h>

namespace optimized_cpu_compiled_tuning_curve_test {

using dodo::simulation::DeterministicExecutionScope;
using optimized_cpu_test::FlagsLeftBy;
using optimized_cpu_test::kPresetMxcsrs;
using vantorel::simulation::OptimizedCpuCompiledTuningCurve;

// Results are compared as bit patterns because float equality takes -0 and +0 as equal and a NaN
// as unequal to itself.
std::uint32_t Bits(float value)
{
    return std::bit_cast<std::uint32_t>(value);
}

// Keys are passed on in the given order, and the list may be empty. Callers store the result in a
// named variable, since a compiled curve is tied to the curve object and not to its key values.
CFuncKeysReal Curve(std::vector<CFuncKeysReal::Key> keys, CFuncKeysReal::ERealInterp interpolation)
{
    CFuncKeysReal curve;
    curve.SetKeys(keys, interpolation);
    return curve;
}

// Every key, its bounds and their neighbours, ±0, values beyond both ends,
// subnormals, infinities, NaN and a spread of random inputs.
std::vector<float> ProbesFor(const CFuncKeysReal& curve)
{
    std::vector<float> probes = {0.0f, -0.0f, 1e30f, -1e30f, std::bit_cast<float>(1u), -std::bit_cast<float>(5u),
                                 std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
    for (u32 i = 0; i < curve.KeyCount(); ++i) {
        const float p = curve.XAt(i);
        // Each key adds nine probes, three around each of the three values, so a lookup window
        // that ends one float too early or too late shows up. The six-key speeds curve gets 9 + 54
        // + 300 = 363 probes.
        for (const float bound : {p, CFuncKeys::LowerKeyBound(p), CFuncKeys::UpperKeyBound(p)}) {
            probes.push_back(bound);
            probes.push_back(std::nextafter(bound, std::numeric_limits<float>::infinity()));
            probes.push_back(std::nextafter(bound, -std::numeric_limits<float>::infinity()));
        }
    }
    std::mt19937 random(3);
    std::uniform_real_distribution<float> spread(-50.0f, 1100.0f);
    for (int i = 0; i < 300; ++i) {
        probes.push_back(spread(random));
    }
    return probes;
}

struct CurveCase {
    const char* name;
    std::vector<CFuncKeysReal::Key> keys;
};

// The allocation test takes entry 0, so the speeds curve has to stay first.
std::vector<CurveCase> CurveCases()
{
    // Some spans are chosen for their width. Two keys at 5 give a zero width; 3.0e38 minus -3.0e38
    // exceeds the largest float, about 3.4e38; 1.3e-38 minus 1.2e-38 falls below the smallest
    // normal, about 1.18e-38; and 16777217.0f is stored as 16777216, whose distance from -1 is
    // again 16777217 and must round.
    return {
        {"speeds", {{0.0f, 1.0f}, {50.0f, 0.8f}, {100.0f, 0.55f}, {200.0f, 0.3f}, {400.0f, 0.1f}, {1000.0f, 0.05f}}},
        {"fractions", {{0.1f, 3.0f}, {0.35f, -2.0f}, {0.7f, 0.25f}, {1.3f, 9.0f}, {2.7f, 1.0f}}},
        {"negative start", {{-10.0f, 0.0f}, {-0.3f, 1.0f}, {0.3f, 2.0f}, {900.5f, 4.0f}}},
        {"repeated position", {{0.0f, 1.0f}, {5.0f, 2.0f}, {5.0f, 7.0f}, {9.0f, 3.0f}}},
        {"closer than the tolerance", {{1.0f, 1.0f}, {1.000001f, 5.0f}, {2.0f, 3.0f}}},
        {"decreasing", {{0.0f, 1.0f}, {500.0f, 2.0f}, {100.0f, 3.0f}, {800.0f, 4.0f}}},
        {"two keys", {{-1.0f, 2.0f}, {3.0f, -4.0f}}},
        {"many keys with repeats",
         {{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 4.0f}, {2.0f, 5.0f}, {2.0f, 6.0f}, {3.5f, 2.0f}, {4.0f, 8.0f},
          {7.0f, 1.0f}, {7.000001f, 3.0f}, {11.0f, 9.0f}, {12.0f, 0.5f}, {12.0f, 7.5f}, {30.0f, 2.0f}}},
        // Spans whose width leaves more than inexact, or comes from or to a
        // subnormal: read from the curve itself.
        {"width overflows", {{-3.0e38f, 1.0f}, {3.0e38f, 2.0f}, {3.2e38f, 5.0f}}},
        {"subnormal width", {{1.2e-38f, 1.0f}, {1.3e-38f, 2.0f}, {5.0f, 3.0f}}},
        {"subnormal position", {{std::bit_cast<float>(7u), 1.0f}, {1.0f, 2.0f}}},
        {"width rounds", {{-1.0f, 1.0f}, {16777217.0f, 2.0f}, {3.0e7f, 4.0f}}},
        {"one key", {{42.0f, 6.5f}}},
        {"no keys", {}},
    };
}

// Evaluate has to agree with GetValue in the curve's own mode, and EvaluateConstant with a
// constant-mode lookup whatever the curve's mode is.
TEST(OptimizedCpuCompiledTuningCurve, EvaluationMatchesTheReferenceBitsAndFlags)
{
    optimized_cpu_test::MxcsrGuard guard;
    DeterministicExecutionScope scope;
    for (const CurveCase& c : CurveCases()) {
        for (const auto mode : {CFuncKeysReal::Linear, CFuncKeysReal::Constant}) {
            const CFuncKeysReal curve = Curve(c.keys, mode);
            OptimizedCpuCompiledTuningCurve compiled;
            ASSERT_TRUE(compiled.TryBuild(curve));
            ASSERT_TRUE(compiled.IsFor(curve));
            for (const float x : ProbesFor(curve)) {
                for (const unsigned mxcsr : kPresetMxcsrs) {
                    SCOPED_TRACE(testing::Message() << c.name << " mode " << mode << " x " << x << " bits " << std::hex
                                                    << Bits(x) << " at " << mxcsr);
                    float expected = 0.0f;
                    float actual = 0.0f;
                    // Both sides start from the same MXCSR value, so a difference in the flags
                    // afterwards comes from the evaluation and not from what was raised before.
                    const unsigned expectedFlags = FlagsLeftBy(mxcsr, [&] { expected = curve.GetValue(x); });
                    const unsigned actualFlags = FlagsLeftBy(mxcsr, [&] { actual = compiled.Evaluate(x); });
                    ASSERT_EQ(Bits(actual), Bits(expected));
                    ASSERT_EQ(actualFlags, expectedFlags);

                    float out = 0.0f;
                    u32 key = 0;
                    u32 next = 1;
                    float blend = 0.0f;
                    // The mode is passed in explicitly, which makes this a constant lookup even on
                    // a linear curve. The key, next and blend outputs are needed for the call but
                    // are not compared.
                    const unsigned constantFlags = FlagsLeftBy(mxcsr, [&] {
                        curve.GetRealAt(x, out, key, next, blend, CFuncKeysReal::Constant, true);
                    });
                    const unsigned compiledConstantFlags =
                        FlagsLeftBy(mxcsr, [&] { actual = compiled.EvaluateConstant(x); });
                    ASSERT_EQ(Bits(actual), Bits(out));
                    ASSERT_EQ(compiledConstantFlags, constantFlags);
                }
            }
        }
    }
}

TEST(OptimizedCpuCompiledTuningCurve, OneKeyRaisesNothingAndNoKeysGiveZero)
{
    optimized_cpu_test::MxcsrGuard guard;
    OptimizedCpuCompiledTuningCurve compiled;
    const CFuncKeysReal one = Curve({{0.1f, 6.5f}}, CFuncKeysReal::Linear);
    ASSERT_TRUE(compiled.TryBuild(one));
    float value = 0.0f;
    // 3.0 lies away from the key at 0.1, yet the lone value must come back with no flag raised,
    // not even inexact.
    EXPECT_EQ(FlagsLeftBy(0x1F80u, [&] { value = compiled.Evaluate(3.0f); }), 0u);
    EXPECT_EQ(value, 6.5f);
    const CFuncKeysReal none = Curve({}, CFuncKeysReal::Linear);
    ASSERT_TRUE(compiled.TryBuild(none));
    EXPECT_EQ(FlagsLeftBy(0x1F80u, [&] { value = compiled.Evaluate(3.0f); }), 0u);
    EXPECT_EQ(Bits(value), 0u);
    compiled.Clear();
    EXPECT_EQ(FlagsLeftBy(0x1F80u, [&] { value = compiled.EvaluateConstant(std::numeric_limits<float>::quiet_NaN()); }),
              0u);
    EXPECT_EQ(Bits(value), 0u);
    // A cleared sidecar keeps nothing of the curve it followed, not even
    // the ends a clamped evaluation returns.
    const CFuncKeysReal several = Curve({{1.0f, 2.0f}, {5.0f, 3.0f}, {9.0f, 4.0f}}, CFuncKeysReal::Linear);
    ASSERT_TRUE(compiled.TryBuild(several));
    compiled.Clear();
    for (const float x : {-100.0f, 0.0f, 5.0f, 100.0f}) {
        EXPECT_EQ(FlagsLeftBy(0x1F80u, [&] { value = compiled.Evaluate(x); }), 0u) << x;
        EXPECT_EQ(Bits(value), 0u) << x;
    }
}

TEST(OptimizedCpuCompiledTuningCurve, ReplaysInexactWithoutRewritingARaisedFlag)
{
    optimized_cpu_test::MxcsrGuard guard;
    // 0.1's windows are inexact; a lookup past them must raise inexact.
    const CFuncKeysReal curve = Curve({{0.1f, 1.0f}, {0.2f, 2.0f}, {0.3f, 3.0f}}, CFuncKeysReal::Constant);
    OptimizedCpuCompiledTuningCurve compiled;
    ASSERT_TRUE(compiled.TryBuild(curve));
    // 0x1F80 masks all exceptions with no flag set, and 0x20 is the inexact flag.
    EXPECT_EQ(FlagsLeftBy(0x1F80u, [&] { compiled.Evaluate(0.25f); }), 0x20u);
    // 0x1FA0 is the same word with inexact already set. Flags are sticky, so the reading stays
    // 0x20, and no other flag may join it.
    EXPECT_EQ(FlagsLeftBy(0x1FA0u, [&] { compiled.Evaluate(0.25f); }), 0x20u);
}

TEST(OptimizedCpuCompiledTuningCurve, BuildRefusesNonFiniteKeysAndKeepsTheCallersFlags)
{
    optimized_cpu_test::MxcsrGuard guard;
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()}) {
        const CFuncKeysReal curve = Curve({{0.0f, 1.0f}, {bad, 2.0f}}, CFuncKeysReal::Linear);
        OptimizedCpuCompiledTuningCurve compiled;
        // The invalid flag is raised beforehand, so a build that merely cleared the flags on its
        // way out would be noticed as well.
        _mm_setcsr(0x1F81u);
        EXPECT_FALSE(compiled.TryBuild(curve));
        EXPECT_EQ(_mm_getcsr(), 0x1F81u);
        EXPECT_FALSE(compiled.IsStorageFor(curve));
    }
    // These are a clean word, inexact raised, all six flags raised, and rounding toward minus
    // infinity with clean flags. The last one shows that the rounding mode is kept too.
    for (const unsigned mxcsr : {0x1F80u, 0x1FA0u, 0x1FBFu, 0x3F80u}) {
        const CFuncKeysReal curve = Curve({{0.1f, 1.0f}, {0.7f, 2.0f}}, CFuncKeysReal::Linear);
        OptimizedCpuCompiledTuningCurve compiled;
        _mm_setcsr(mxcsr);
        EXPECT_TRUE(compiled.TryBuild(curve));
        EXPECT_EQ(_mm_getcsr(), mxcsr);
        _mm_setcsr(0x1F80u);
    }
}

// IsFor requires both the same key storage and the same interpolation mode, while IsStorageFor
// looks past the mode.
TEST(OptimizedCpuCompiledTuningCurve, FollowsNeitherModeNorKeyChanges)
{
    CFuncKeysReal curve = Curve({{0.0f, 1.0f}, {10.0f, 2.0f}}, CFuncKeysReal::Linear);
    OptimizedCpuCompiledTuningCurve compiled;
    ASSERT_TRUE(compiled.TryBuild(curve));
    curve.SetInterpolation(CFuncKeysReal::Constant);
    EXPECT_FALSE(compiled.IsFor(curve));
    EXPECT_TRUE(compiled.IsStorageFor(curve));
    // The new keys equal the old ones, yet both checks must fail: setting keys counts as a change
    // whatever the values are.
    curve.SetKeys(std::vector<CFuncKeysReal::Key>{{0.0f, 1.0f}, {10.0f, 2.0f}}, CFuncKeysReal::Constant);
    EXPECT_FALSE(compiled.IsFor(curve));
    EXPECT_FALSE(compiled.IsStorageFor(curve));
    const CFuncKeysReal other = Curve({{0.0f, 1.0f}, {10.0f, 2.0f}}, CFuncKeysReal::Linear);
    EXPECT_FALSE(compiled.IsStorageFor(other));
}

// A detached sidecar follows another curve only when that curve's keys
// carry the very bits it was compiled from; then it evaluates as that
// curve, in that curve's mode.
TEST(OptimizedCpuCompiledTuningCurve, RebindsOnlyToCurvesWithTheSameKeyBits)
{
    optimized_cpu_test::MxcsrGuard guard;
    DeterministicExecutionScope scope;
    const std::vector<CFuncKeysReal::Key> keys = {{0.1f, 0.0f}, {0.35f, -2.0f}, {0.7f, 0.25f}, {2.7f, 1.0f}};
    const CFuncKeysReal built = Curve(keys, CFuncKeysReal::Linear);
    OptimizedCpuCompiledTuningCurve compiled;
    ASSERT_TRUE(compiled.TryBuild(built));
    // Detaching drops the tie to the curve but keeps the compiled data, which is what lets a later
    // rebind succeed. After Clear it cannot.
    compiled.Detach();
    EXPECT_FALSE(compiled.IsStorageFor(built));

    struct Mismatch {
        const char* name;
        std::vector<CFuncKeysReal::Key> keys;
    };
    // Each entry departs from the built keys in one place. -0.0f and 0.0f compare equal as floats,
    // so the first entry is caught by a comparison of bits alone.
    const std::vector<Mismatch> mismatches = {
        {"negative zero value", {{0.1f, -0.0f}, {0.35f, -2.0f}, {0.7f, 0.25f}, {2.7f, 1.0f}}},
        {"position one ulp up", {{0.1f, 0.0f}, {std::nextafter(0.35f, 1.0f), -2.0f}, {0.7f, 0.25f}, {2.7f, 1.0f}}},
        {"last value changed", {{0.1f, 0.0f}, {0.35f, -2.0f}, {0.7f, 0.25f}, {2.7f, 1.5f}}},
        {"one key more", {{0.1f, 0.0f}, {0.35f, -2.0f}, {0.7f, 0.25f}, {2.7f, 1.0f}, {3.0f, 1.0f}}},
        {"one key less", {{0.1f, 0.0f}, {0.35f, -2.0f}, {0.7f, 0.25f}}},
    };
    for (const Mismatch& m : mismatches) {
        SCOPED_TRACE(m.name);
        const CFuncKeysReal other = Curve(m.keys, CFuncKeysReal::Linear);
        EXPECT_FALSE(compiled.TryRebind(other));
        EXPECT_FALSE(compiled.IsStorageFor(other));
    }

    // The build was linear and this curve is constant, so a successful rebind has to take over the
    // new curve's mode and not keep the old one.
    const CFuncKeysReal same = Curve(keys, CFuncKeysReal::Constant);
    ASSERT_TRUE(compiled.TryRebind(same));
    ASSERT_TRUE(compiled.IsFor(same));
    for (const float x : ProbesFor(same)) {
        SCOPED_TRACE(testing::Message() << "x bits " << std::hex << Bits(x));
        float expected = 0.0f;
        float actual = 0.0f;
        const unsigned expectedFlags = FlagsLeftBy(0x1F80u, [&] { expected = same.GetValue(x); });
        const unsigned actualFlags = FlagsLeftBy(0x1F80u, [&] { actual = compiled.Evaluate(x); });
        ASSERT_EQ(Bits(actual), Bits(expected));
        ASSERT_EQ(actualFlags, expectedFlags);
    }
}

// Nothing compiled, nothing to rebind: a cleared sidecar or a failed build
// never follows a curve, not even one without keys.
TEST(OptimizedCpuCompiledTuningCurve, RebindsNothingAfterAClearOrAFailedBuild)
{
    const CFuncKeysReal none = Curve({}, CFuncKeysReal::Linear);
    OptimizedCpuCompiledTuningCurve compiled;
    // A curve without keys can be built, so an object that was never built must not pass for one
    // that holds an empty curve.
    EXPECT_FALSE(compiled.TryRebind(none));
    ASSERT_TRUE(compiled.TryBuild(none));
    compiled.Clear();
    EXPECT_FALSE(compiled.TryRebind(none));
    const CFuncKeysReal bad =
        Curve({{0.0f, 1.0f}, {std::numeric_limits<float>::infinity(), 2.0f}}, CFuncKeysReal::Linear);
    EXPECT_FALSE(compiled.TryBuild(bad));
    EXPECT_FALSE(compiled.TryRebind(bad));
    EXPECT_FALSE(compiled.TryRebind(none));
}

TEST(OptimizedCpuCompiledTuningCurve, ConvertsSpeedsAsTheVehicleCodeDoes)
{
    DeterministicExecutionScope scope;
    EXPECT_EQ(OptimizedCpuCompiledTuningCurve::ConvertSpeedToKmh(10.0f), 36.0f);
    EXPECT_EQ(static_cast<double>(OptimizedCpuCompiledTuningCurve::ConvertSpeedToKmh(1.0f)), 3.5999999046325684);
    const float smallest = std::bit_cast<float>(1u);
    EXPECT_EQ(Bits(OptimizedCpuCompiledTuningCurve::ConvertSpeedToKmh(smallest)),
              Bits(Binary32::FromDouble(static_cast<double>(smallest) * static_cast<double>(3.6f))));
    EXPECT_EQ(Bits(OptimizedCpuCompiledTuningCurve::ConvertSpeedToKmh(-0.0f)), 0x80000000u);
    const CFuncKeysReal curve = Curve({{0.0f, 1.0f}, {36.0f, 2.0f}, {72.0f, 4.0f}}, CFuncKeysReal::Linear);
    OptimizedCpuCompiledTuningCurve compiled;
    ASSERT_TRUE(compiled.TryBuild(curve));
    // 10 becomes 36, which is exactly the middle key.
    EXPECT_EQ(compiled.EvaluateSpeed(10.0f), 2.0f);
    // 15 becomes 54, halfway between the keys at 36 and 72. A linear reading would give 3; the
    // constant one keeps the lower key's 2, although the curve is linear.
    EXPECT_EQ(compiled.EvaluateSpeedConstant(15.0f), 2.0f);
}

TEST(OptimizedCpuCompiledTuningCurve, EvaluationAllocatesNothing)
{
    const CFuncKeysReal curve = Curve(CurveCases()[0].keys, CFuncKeysReal::Linear);
    OptimizedCpuCompiledTuningCurve compiled;
    ASSERT_TRUE(compiled.TryBuild(curve));
    // Counting starts after the build, so what the build allocates is left out.
    const optimized_cpu_test::AllocationProbe probe;
    float sum = 0.0f;
    for (int i = 0; i < 1000; ++i) {
        sum += compiled.Evaluate(static_cast<float>(i)) + compiled.EvaluateConstant(static_cast<float>(i) * 0.5f);
    }
    EXPECT_EQ(probe.Allocations(), 0u);
    // The values of the speeds curve are all positive, so the sum must be too. Using it also keeps
    // the evaluations from being optimised away.
    EXPECT_GT(sum, 0.0f);
}

}  // namespace optimized_cpu_compiled_tuning_curve_test
