/*
 * Holds the native vehicle math to the reference implementations bit for bit. A typical test
 * builds a list of edge values, adds pseudo-random ones from a fixed seed, and runs both forms on
 * each input under each preset MXCSR value. The result bits and the status flags each run leaves
 * must agree, so a result that is merely close fails, and so does one reached by raising other
 * flags. AngleProbes and ExpectSameAsReference serve the functions of one float, while the vector,
 * wheel, curve and tuning tests repeat the same pattern over their own inputs. A few expectations
 * name literal results instead, which would catch both forms being wrong together.
 */
#include "simulation/optimized_cpu/OptimizedCpuNativeVehicleMath.h"
#include "simulation/optimized_cpu/OptimizedCpuCompiledTuningCurve.h"
#include "simulation/optimized_cpu/OptimizedCpuVehicleForceAccess.h"

#include "engine/core/binary32/ArctangentKernels.h"
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/core/funckeys/CFuncKeysReal.h"
#include "engine/core/math/GmMath.h"
#include "engine/vehicle/car/CarDynamicsConstants.h"
#include "engine/vehicle/car/CarWheelIntegration.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"
#include "simulation/optimized_cpu/StatusFlagHarness.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace optimized_cpu_native_vehicle_math_test {

namespace math = vantorel::simulation::native_vehicle_math;
using dodo::simulation::DeterministicExecutionScope;
using optimized_cpu_test::FlagsLeftBy;
using optimized_cpu_test::kPresetMxcsrs;
using Access = OptimizedCpuVehicleForceAccess;

// Comparing encodings instead of values lets a NaN match an identical NaN and keeps -0.0 apart
// from 0.0; a float comparison would get both cases the wrong way round for these tests.
std::uint32_t Bits(float value)
{
    return std::bit_cast<std::uint32_t>(value);
}

// Builds the shared input list in three layers: hand-picked angles and limits, the harness's
// awkward encodings, then 3000 pairs of random values. The generator is seeded with a constant, so
// a failing probe turns up again on the next run.
std::vector<float> AngleProbes()
{
    // Floats near one million are 0.0625 apart, so the nextafter entries are 1000000.0625 and its
    // negative, the first values beyond the million on either side. The value -1e-38f is already
    // subnormal, as the smallest normal float is about 1.18e-38.
    std::vector<float> probes = {0.0f, -0.0f, 0.78539816f, -0.78539816f, 1.5707964f, -1.5707964f, 3.1415927f,
                                 1000000.0f, -1000000.0f, std::nextafter(1000000.0f, 2e6f),
                                 std::nextafter(-1000000.0f, -2e6f), 123456.7f, 1e-20f, -1e-38f,
                                 std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity()};
    for (const std::uint32_t bits : optimized_cpu_test::AdversarialFloatEncodings()) {
        probes.push_back(std::bit_cast<float>(bits));
    }
    std::mt19937 random(13);
    std::uniform_real_distribution<float> near(-10.0f, 10.0f);
    for (int i = 0; i < 3000; ++i) {
        probes.push_back(near(random));
        // Reinterpreting 32 random bits spreads the probes over all exponents and both signs, and
        // now and then gives a NaN or a subnormal. The uniform draw above stays within ten of zero
        // and would hardly ever produce those.
        probes.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(random())));
    }
    return probes;
}

// Runs both forms on every probe at both presets: same bits, same flags.
template <typename Native, typename Reference>
void ExpectSameAsReference(const std::vector<float>& probes, Native native, Reference reference)
{
    optimized_cpu_test::MxcsrGuard guard;
    for (const float x : probes) {
        // The presets are the inner loop, so each probe meets each control setting before the next
        // probe starts, and the trace names both when a comparison fails.
        for (const unsigned mxcsr : kPresetMxcsrs) {
            SCOPED_TRACE(testing::Message() << x << " bits " << std::hex << Bits(x) << " at " << mxcsr);
            float expected = 0.0f;
            float actual = 0.0f;
            // The result leaves through a captured reference, which keeps the comparison and its
            // messages outside the call whose flags are being collected.
            const unsigned expectedFlags = FlagsLeftBy(mxcsr, [&] { expected = reference(x); });
            const unsigned actualFlags = FlagsLeftBy(mxcsr, [&] { actual = native(x); });
            // A failed ASSERT returns from this helper only. The calling test still goes on to its
            // next pair of functions, so one run can report a mismatch in several of them.
            ASSERT_EQ(Bits(actual), Bits(expected));
            ASSERT_EQ(actualFlags, expectedFlags);
        }
    }
}

// All the functions get the full probe list, including arguments outside their domain, such as
// 3.14 for the arcsine or a negative number for the square root. The NaN and the flags produced
// there have to agree as well.
TEST(OptimizedCpuNativeVehicleMath, TrigonometryMatchesTheReference)
{
    DeterministicExecutionScope scope;
    const std::vector<float> probes = AngleProbes();
    ExpectSameAsReference(probes, [](float x) { return math::VehicleSin<true>(x); }, [](float x) { return CIsin(x); });
    ExpectSameAsReference(probes, [](float x) { return math::VehicleCos<true>(x); }, [](float x) { return CIcos(x); });
    ExpectSameAsReference(probes, [](float x) { return math::VehicleAsin<true>(x); }, [](float x) { return CIasin(x); });
    ExpectSameAsReference(probes, [](float x) { return math::VehicleSqrt<true>(x); }, [](float x) { return CIsqrt(x); });
    // The false form of the template is held to the same reference as the true form, so switching
    // the parameter must not change a result.
    ExpectSameAsReference(probes, [](float x) { return math::VehicleSin<false>(x); }, [](float x) { return CIsin(x); });
    // These expectations do not depend on the reference. The sine of -0.0 must keep its sign bit,
    // hence the encoding 0x80000000, which a plain comparison with 0.0f could not tell from
    // positive zero.
    EXPECT_EQ(Bits(math::VehicleSin<true>(-0.0f)), 0x80000000u);
    EXPECT_EQ(math::VehicleCos<true>(-0.0f), 1.0f);
    // At the ends of its domain the arcsine must give the double pi/2 rounded once to float, with
    // the sign of the argument.
    EXPECT_EQ(Bits(math::VehicleAsin<true>(1.0f)), Bits(static_cast<float>(1.57079632679489661923)));
    EXPECT_EQ(Bits(math::VehicleAsin<true>(-1.0f)), Bits(-static_cast<float>(1.57079632679489661923)));
}

// Every sign, zero, subnormal, infinity and NaN payload keeps its other bits,
// and neither form raises a flag, signalling NaNs included.
TEST(OptimizedCpuNativeVehicleMath, AbsoluteValueMatchesTheMask)
{
    ExpectSameAsReference(AngleProbes(), [](float x) { return math::NativeArithmetic::Abs(x); },
                          [](float x) { return GmMath::Abs(x); });
}

// Pins the quadrant rules of the two-argument arctangent, where the sign of a zero decides the
// result: with x at -1, a y of 0.0 gives pi and a y of -0.0 gives -pi.
TEST(OptimizedCpuNativeVehicleMath, ArctangentSignsFollowTheBits)
{
    const double pi = 3.14159265358979323846;
    EXPECT_EQ(math::VehicleAtan2(0.0, -1.0), pi);
    EXPECT_EQ(math::VehicleAtan2(-0.0, -1.0), -pi);
    // The expected result is -0.0, which equals 0.0 as a double, so only the 64-bit encoding shows
    // that the sign survived.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(math::VehicleAtan2(-0.0, 1.0)), 0x8000000000000000ull);
    EXPECT_EQ(math::VehicleAtan2(1.0, 0.0), pi / 2.0);
    // With x zero, the sign of y alone picks the half turn's side; the sign of the zero in x must
    // not matter.
    EXPECT_EQ(math::VehicleAtan2(-1.0, -0.0), -pi / 2.0);
}

// The written-out series against the reference's loop, on doubles: tiny
// ratios whose high powers underflow, both sides of tan(pi/8), the signed
// zeros and the non-finite operands.
TEST(OptimizedCpuNativeVehicleMath, ArctangentSeriesMatchesTheReference)
{
    optimized_cpu_test::MxcsrGuard guard;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Holds the smallest subnormal double, 5e-324, and also 1e300, so that the quotient of y and x
    // can underflow or overflow for some of the x values below.
    std::vector<double> operands = {0.0, -0.0, 1.0, -1.0, 0.4142135623730950488, std::nextafter(0.4142135623730950488, 1.0),
                                    1e-300, 1e-10, 1e-7, 5e-324, inf, -inf, nan, 1e300};
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < 400; ++i) {
        operands.push_back(unit(random));
        // Scaling by a power of two between 1 and 2^-39 spreads the small ratios evenly over the
        // exponents, where a uniform draw would leave nearly all of them close to one.
        operands.push_back(std::ldexp(unit(random), -static_cast<int>(random() % 40)));
    }
    // Where the series may stop early: ratios at and around the smallest
    // that may, and ratios whose sums sit at a power of two, where the next
    // value down is closer.
    for (int e = -22; e <= -1; ++e) {
        const double power = std::ldexp(1.0, e);
        // The scales around one give the nearest doubles on either side of the power and some
        // wider steps. The ones that depend on e follow the series: the arctangent of t starts as
        // t - t^3/3, so for t = p(1 + p^2/3) the cubic term cancels and the sum lands next to p
        // itself. For e = -1 that is 0.5 times 1.08333, about 0.54167.
        for (const double scale : {1.0, 1.0 + 0x1p-52, 1.0 + 0x1p-30, 1.0 + 0x1p-20, 1.0 + 0x1p-12, 1.0 - 0x1p-53,
                                   1.0 + std::ldexp(1.0, 2 * e - 2), 1.0 + std::ldexp(1.0, 2 * e) / 3.0,
                                   1.0 + std::ldexp(1.0, 2 * e)}) {
            operands.push_back(power * scale);
            operands.push_back(-power * scale);
        }
    }
    for (const double y : operands) {
        // Dividing by 1, -1 or 0.5 is exact for the crafted operands, so their ratios reach the
        // series unrounded. The divisor 3 adds rounded quotients, 1e-5 makes large ones, and the
        // signed zeros take the path without a usable quotient.
        for (const double x : {1.0, -1.0, 0.5, 3.0, 1e-5, -0.0, 0.0}) {
            for (const unsigned mxcsr : kPresetMxcsrs) {
                SCOPED_TRACE(testing::Message() << y << ", " << x << " at " << std::hex << mxcsr);
                double expected = 0.0;
                double actual = 0.0;
                const unsigned expectedFlags = FlagsLeftBy(mxcsr, [&] { expected = binary32_detail::AtanTwo(y, x); });
                const unsigned actualFlags = FlagsLeftBy(mxcsr, [&] { actual = math::VehicleAtan2(y, x); });
                ASSERT_EQ(std::bit_cast<std::uint64_t>(actual), std::bit_cast<std::uint64_t>(expected));
                ASSERT_EQ(actualFlags, expectedFlags);
            }
        }
    }
}

// The speed curves' km/h on the native leaf, against the reference
// narrowing and the compiled curves' own conversion, subnormal speeds too.
TEST(OptimizedCpuNativeVehicleMath, SpeedConversionMatchesTheReference)
{
    DeterministicExecutionScope scope;
    std::vector<float> speeds = AngleProbes();
    // These are the smallest and largest subnormals with either sign, plus two more in between.
    // Their results show whether both forms treat subnormal inputs and results alike under each
    // preset.
    for (const std::uint32_t bits : {1u, 2u, 0x007FFFFFu, 0x00400000u, 0x80000001u, 0x807FFFFFu}) {
        speeds.push_back(std::bit_cast<float>(bits));
    }
    // The factor is 3.6f written out as a double. Two 24-bit significands multiply exactly in a
    // double, so narrowing is the only rounding step: with rounding to nearest, a speed of 10
    // gives 35.99999904632568 and then exactly 36.0f.
    ExpectSameAsReference(
        speeds, [](float speed) { return Access::KilometersPerHour<true>(speed); },
        [](float speed) { return Binary32::FromDouble(static_cast<double>(speed) * 3.5999999046325684); });
    // Agreement with the compiled curves' conversion matters separately, since a last-bit
    // difference between the two could put the same speed on different sides of a key.
    ExpectSameAsReference(
        speeds, [](float speed) { return Access::KilometersPerHour<true>(speed); },
        [](float speed) { return vantorel::simulation::OptimizedCpuCompiledTuningCurve::ConvertSpeedToKmh(speed); });
}

TEST(OptimizedCpuNativeVehicleMath, NormalizeOrMatchesTheReference)
{
    optimized_cpu_test::MxcsrGuard guard;
    DeterministicExecutionScope scope;
    // Three different components make it visible when the fallback is returned only in part or in
    // the wrong order.
    const GmVec3 fallback{7.0f, 8.0f, 9.0f};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The cases are a zero vector, a NaN, a very short vector, a plain one of length 5, one whose
    // squared components of 1e40 exceed the float range, and one whose only component is
    // subnormal.
    std::vector<GmVec3> vectors = {{0, 0, 0}, {nan, 1, 0}, {1e-6f, 0, 0}, {3, 4, 0}, {1e20f, 1e20f, 1e20f},
                                   {std::bit_cast<float>(3u), 0, 0}};
    std::mt19937 random(31);
    std::uniform_real_distribution<float> component(-100.0f, 100.0f);
    for (int i = 0; i < 3000; ++i) {
        vectors.push_back({component(random), component(random), component(random)});
    }
    for (const GmVec3& v : vectors) {
        for (const unsigned mxcsr : kPresetMxcsrs) {
            GmVec3 expected;
            GmVec3 actual;
            const unsigned expectedFlags =
                FlagsLeftBy(mxcsr, [&] { expected = GmMath::NormalizeOr(v, fallback, 1e-10f); });
            const unsigned actualFlags =
                FlagsLeftBy(mxcsr, [&] { actual = math::VehicleNormalizeOr<true>(v, fallback, 1e-10f); });
            ASSERT_EQ(Bits(actual.x), Bits(expected.x));
            ASSERT_EQ(Bits(actual.y), Bits(expected.y));
            ASSERT_EQ(Bits(actual.z), Bits(expected.z));
            ASSERT_EQ(actualFlags, expectedFlags);
            // This comparison sits outside FlagsLeftBy, so it checks the bits of the squared
            // length and not its flags.
            ASSERT_EQ(Bits(math::VehicleLengthSquared(v)), Bits(GmMath::LengthSquared(v)));
        }
    }
    // With a limit of 0 the zero vector must still give the fallback, so a length that only equals
    // the limit counts as too short. A NaN length fails the test for being long enough and ends in
    // the fallback too.
    EXPECT_EQ(math::VehicleNormalizeOr<true>({0, 0, 0}, fallback, 0.0f).x, 7.0f);
    EXPECT_EQ(math::VehicleNormalizeOr<true>({nan, 0, 0}, fallback, 0.0f).z, 9.0f);
}

// The wheel's real-time step on the native leaves against the reference's:
// spins across the period and past it either way, normals too short, NaN or
// huge, steer targets on both sides.
TEST(OptimizedCpuNativeVehicleMath, WheelIntegrationMatchesTheReference)
{
    using State = scene_vehicle_car::SSimulationWheel::SRealTimeState;
    optimized_cpu_test::MxcsrGuard guard;
    DeterministicExecutionScope scope;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float period = SceneVehicleCarDynamics::WheelSpinAnglePeriod;
    std::vector<State> states;
    // Resetting the state first gives the fields not listed here a starting value before the five
    // inputs are set over it.
    const auto add = [&states](float spin, float angularSpeed, GmVec3 normal, float steer, float target) {
        State state;
        state.ResetSimulationState();
        state.wheelSpinAngle = spin;
        state.wheelAngularSpeed = angularSpeed;
        state.accumulatedContactNormal = normal;
        state.currentVisualSteerAngle = steer;
        state.targetVisualSteerAngle = target;
        states.push_back(state);
    };
    // The step below is 0.01, so a speed of 200 stands for a turn of 2. From one short of the
    // period that crosses its end, and in the next case a turn of -2 from 0.5 crosses zero.
    add(period - 1.0f, 200.0f, {0.0f, 2.0f, 0.0f}, 0.0f, 0.015f);
    add(0.5f, -200.0f, {1e-6f, 0.0f, 0.0f}, 0.02f, -0.3f);
    add(0.0f, 0.0f, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
    add(3.0f * period, 1e30f, {nan, 1.0f, 0.0f}, nan, 0.1f);
    add(-period, 5.0f, {1e20f, -1e20f, 1e20f}, 0.1f, nan);
    add(1.0f, 10.0f, {0.0f, 0.0f, 1.0f}, 0.0f, 0.0f);
    std::mt19937 random(47);
    std::uniform_real_distribution<float> component(-3.0f, 3.0f);
    // Starting angles reach two periods to either side, so the wrapping is also tried on spins
    // that begin outside the period.
    std::uniform_real_distribution<float> spin(-2.0f * period, 2.0f * period);
    for (int i = 0; i < 2000; ++i) {
        add(spin(random), component(random) * 400.0f, {component(random), component(random), component(random)},
            component(random), component(random));
    }
    for (const State& original : states) {
        for (const unsigned mxcsr : kPresetMxcsrs) {
            // The integration changes the state in place, so each form gets its own fresh copy for
            // each preset.
            State expected = original;
            State actual = original;
            const unsigned expectedFlags =
                FlagsLeftBy(mxcsr, [&] { scene_vehicle_car::IntegrateWheelRealTimeState(expected, 0.01f); });
            const unsigned actualFlags = FlagsLeftBy(mxcsr, [&] {
                scene_vehicle_car::IntegrateWheelRealTimeState<math::NativeArithmetic>(actual, 0.01f);
            });
            // Comparing the whole object shows a field that only one of the forms writes, and lets
            // NaN fields match by their bits.
            ASSERT_EQ(std::memcmp(&actual, &expected, sizeof(State)), 0) << original.wheelSpinAngle;
            ASSERT_EQ(actualFlags, expectedFlags);
        }
    }
}

CFuncKeysReal Curve(std::vector<CFuncKeysReal::Key> keys, CFuncKeysReal::ERealInterp interpolation)
{
    CFuncKeysReal curve;
    curve.SetKeys(keys, interpolation);
    return curve;
}

// Takes the curve's own GetValue as the expected result and holds both forms of EvaluateCurve to
// it, then compares the key search on its own. The key sets include none, one, and two keys so
// close that the value climbs by 4 within about a millionth.
TEST(OptimizedCpuNativeVehicleMath, CurveRulesMatchTheReferenceSearch)
{
    optimized_cpu_test::MxcsrGuard guard;
    DeterministicExecutionScope scope;
    const std::vector<std::vector<CFuncKeysReal::Key>> keySets = {
        {},
        {{3.0f, 2.5f}},
        {{0.0f, 1.0f}, {50.0f, 0.8f}, {100.0f, 0.55f}, {400.0f, 0.1f}},
        {{0.1f, 3.0f}, {0.35f, -2.0f}, {0.7f, 0.25f}, {1.3f, 9.0f}},
        {{1.0f, 1.0f}, {1.000001f, 5.0f}, {2.0f, 3.0f}},
        // Out of order: the forward scan wraps from the last key to the first.
        {{0.0f, 1.0f}, {500.0f, 2.0f}, {100.0f, 3.0f}, {800.0f, 4.0f}, {20.0f, 5.0f}},
    };
    // Some probes hit a key exactly, such as 0.35, 1.3 and 50, where the choice of interval
    // matters most. Others lie far outside the keys on either side.
    std::vector<float> probes = {0.0f, -0.0f, 0.35f, 1.3f, 50.0f, 60.0f, 450.0f, 1e9f, -1e9f,
                                 std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    std::mt19937 random(2);
    std::uniform_real_distribution<float> spread(-20.0f, 900.0f);
    for (int i = 0; i < 400; ++i) {
        probes.push_back(spread(random));
    }
    for (const auto& keys : keySets) {
        for (const auto mode : {CFuncKeysReal::Linear, CFuncKeysReal::Constant}) {
            const CFuncKeysReal curve = Curve(keys, mode);
            for (const float x : probes) {
                for (const unsigned mxcsr : kPresetMxcsrs) {
                    SCOPED_TRACE(testing::Message() << keys.size() << " keys, mode " << mode << ", x " << x);
                    float expected = 0.0f;
                    float native = 0.0f;
                    float reference = 0.0f;
                    const unsigned expectedFlags = FlagsLeftBy(mxcsr, [&] { expected = curve.GetValue(x); });
                    const unsigned nativeFlags =
                        FlagsLeftBy(mxcsr, [&] { native = Access::EvaluateCurve<true>(curve, x); });
                    const unsigned referenceFlags =
                        FlagsLeftBy(mxcsr, [&] { reference = Access::EvaluateCurve<false>(curve, x); });
                    ASSERT_EQ(Bits(native), Bits(expected));
                    ASSERT_EQ(Bits(reference), Bits(expected));
                    ASSERT_EQ(nativeFlags, expectedFlags);
                    ASSERT_EQ(referenceFlags, expectedFlags);
                    // The key index is an input as well as a result: the search starts from it.
                    // Each possible start is tried, and one past the last key as well, because the
                    // answer on unordered keys can depend on where the scan begins. Both searches
                    // get the same start.
                    for (u32 start = 0; start < keys.size() + 1; ++start) {
                        u32 key = start;
                        u32 next = 0;
                        curve.GetBoundingIndices(x, key, next);
                        u32 nativeKey = start;
                        u32 nativeNext = 0;
                        Access::GetBoundingIndices<true>(curve, x, nativeKey, nativeNext);
                        ASSERT_EQ(nativeKey, key);
                        ASSERT_EQ(nativeNext, next);
                    }
                }
            }
        }
    }
    // NaN on two or more keys ends the scan at the second key.
    const CFuncKeysReal constant = Curve({{0.0f, 1.0f}, {1.0f, 2.0f}, {2.0f, 3.0f}}, CFuncKeysReal::Constant);
    // In constant mode the value of that second key comes back, here 2.0. The linear mode below
    // computes with the NaN position itself, so its result is NaN.
    EXPECT_EQ(Access::EvaluateCurve<true>(constant, std::numeric_limits<float>::quiet_NaN()), 2.0f);
    const CFuncKeysReal linear = Curve({{0.0f, 1.0f}, {1.0f, 2.0f}, {2.0f, 3.0f}}, CFuncKeysReal::Linear);
    EXPECT_TRUE(std::isnan(Access::EvaluateCurve<true>(linear, std::numeric_limits<float>::quiet_NaN())));
}

TEST(OptimizedCpuNativeVehicleMath, TuningLookupsMatchTheTuningAccessors)
{
    optimized_cpu_test::MxcsrGuard guard;
    DeterministicExecutionScope scope;
    // Two storages per curve: one behind the reference tuning, one behind the
    // compiled lookups, since the linear speed curves switch their mode.
    std::vector<CFuncKeysReal> storage;
    // Twelve is two tunings times six curves. With that room reserved, push_back never
    // reallocates, and the curves bound earlier keep their addresses while the later ones are
    // added.
    storage.reserve(12);
    const std::vector<CFuncKeysReal::Key> keys = {{0.0f, 1.0f}, {36.0f, 0.7f}, {100.0f, 0.4f}, {300.0f, 0.2f}};
    CSceneVehicleCarTuning expectedTuning;
    CSceneVehicleCarTuning nativeTuning;
    for (CSceneVehicleCarTuning* tuning : {&expectedTuning, &nativeTuning}) {
        for (CSceneVehicleTuningCurve* curve :
             {&tuning->maxSideFrictionFromSpeedCurve, &tuning->slipResponse.accelFromSpeedCurve,
              &tuning->rolloverLateralFromSpeedCurve, &tuning->rolloverLateralCoefFromAngleCurve,
              &tuning->steering.driveTorqueFromSpeedCurve, &tuning->steering.slowDownFromSpeedCurve}) {
            storage.push_back(Curve(keys, CFuncKeysReal::Linear));
            curve->Bind(storage.back());
        }
    }
    // For lookups that convert to km/h, 10 lands on the key at 36, while 27.7 becomes about 99.7
    // and 83.33 about 299.99, each just below a key. The negative speed and 1e7 fall outside the
    // keys.
    std::vector<float> speeds = {0.0f, -0.0f, 10.0f, 1.0f, 27.7f, std::bit_cast<float>(1u), 83.33f, -5.0f, 1e7f,
                                 std::numeric_limits<float>::quiet_NaN()};
    std::mt19937 random(8);
    std::uniform_real_distribution<float> spread(-10.0f, 120.0f);
    for (int i = 0; i < 300; ++i) {
        speeds.push_back(spread(random));
    }
    // Plain function pointers suffice because the lambdas in the table capture nothing. Each row
    // pairs a tuning accessor with the native lookup that has to reproduce it.
    struct Lookup {
        const char* name;
        float (*reference)(const CSceneVehicleCarTuning&, float);
        float (*native)(const CSceneVehicleCarTuning&, float);
    };
    const Lookup lookups[] = {
        {"max side friction", [](const CSceneVehicleCarTuning& t, float s) { return t.GetMaxSideFrictionFromSpeed(s); },
         &Access::MaxSideFrictionFromSpeed<true>},
        {"accel", [](const CSceneVehicleCarTuning& t, float s) { return t.GetAccelFromSpeed(s); },
         &Access::AccelFromSpeed<true>},
        {"rollover lateral", [](const CSceneVehicleCarTuning& t, float s) { return t.GetRolloverLateralFromSpeed(s); },
         &Access::RolloverLateralFromSpeed<true>},
        {"rollover coefficient",
         [](const CSceneVehicleCarTuning& t, float s) { return t.GetRolloverLateralCoefFromAngle(s); },
         &Access::RolloverLateralCoefficientFromAngle<true>},
        {"steer drive torque", [](const CSceneVehicleCarTuning& t, float s) { return t.GetSteerDriveTorqueFromSpeed(s); },
         &Access::SteerDriveTorqueFromSpeed<true>},
        {"steer slow down", [](const CSceneVehicleCarTuning& t, float s) { return t.GetSteerSlowDownFromSpeed(s); },
         &Access::SteerSlowDownFromSpeed<true>},
    };
    for (const Lookup& lookup : lookups) {
        for (const float speed : speeds) {
            for (const unsigned mxcsr : kPresetMxcsrs) {
                SCOPED_TRACE(testing::Message() << lookup.name << " at " << speed);
                float expected = 0.0f;
                float actual = 0.0f;
                const unsigned expectedFlags = FlagsLeftBy(mxcsr, [&] { expected = lookup.reference(expectedTuning, speed); });
                // Each side works on its own tuning. With a shared one, the reference call would
                // already have switched the curve's mode, and a native lookup that failed to
                // switch it would go unnoticed.
                const unsigned actualFlags = FlagsLeftBy(mxcsr, [&] { actual = lookup.native(nativeTuning, speed); });
                ASSERT_EQ(Bits(actual), Bits(expected));
                ASSERT_EQ(actualFlags, expectedFlags);
            }
        }
    }
    // The linear speed curves stay constant afterwards, on both sides.
    EXPECT_EQ(nativeTuning.slipResponse.accelFromSpeedCurve.Value().Interpolation(), CFuncKeysReal::Constant);
    // The side friction lookup must leave its curve alone, so the Linear mode set when it was
    // bound is still there after all the lookups.
    EXPECT_EQ(nativeTuning.maxSideFrictionFromSpeedCurve.Value().Interpolation(), CFuncKeysReal::Linear);
    // With no curve bound there is nothing to evaluate, and the native lookup has to return the
    // same default as the accessor.
    CSceneVehicleCarTuning unbound;
    EXPECT_EQ(Access::MaxSideFrictionFromSpeed<true>(unbound, 10.0f), unbound.GetMaxSideFrictionFromSpeed(10.0f));
}

}  // namespace optimized_cpu_native_vehicle_math_test
