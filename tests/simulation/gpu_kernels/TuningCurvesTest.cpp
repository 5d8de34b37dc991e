/*
 * Checks the kernels' curve lookups bit for bit against the engine's curve class and the tuning
 * accessors built on it. A curve is held in two forms that must carry the same keys and mode: Fill
 * writes both with awkward key spacing, and Argument picks lookup positions where a search is most
 * likely to go wrong. Further tests cover the unit conversions around a lookup, the step-like
 * speed read, and the synthetic car's real curves as they arrive in the GPU configuration.
 */
#include "simulation/gpu_kernels/TuningCurves.h"

#include "engine/core/binary32/Binary32.h"
#include "engine/core/funckeys/CFuncKeysReal.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"
#include "simulation/gpu_kernels/KernelTestDraws.h"
#include "simulation/runtime/gpu/BuildCudaHostStaticConfiguration.h"
#include "support/installed_game/SyntheticReplayRun.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tuning_curves_test {

using gpu_kernels_test::SameBits;

using namespace vantorel::simulation;
namespace kernels = vantorel::simulation::gpu_kernels;

// A curve both as the engine holds it and as the GPU configuration does.
struct TwinCurve {
    CFuncKeysReal reference;
    std::vector<CudaTuningCurveKey> keys;
    // This must match the mode given to reference.SetKeys, since View passes it on as the kernel's
    // interpolation mode.
    bool constant = false;

    // The view borrows the storage of keys, so it must be taken again after the keys change. The
    // tests call it afresh for each lookup.
    kernels::TuningCurveView View() const
    {
        return {keys.data(), static_cast<u32>(keys.size()), constant};
    }
};

using gpu_kernels_test::Draw;

// Keys in order, with spans shorter than the tolerance, repeated positions,
// and now and then keys out of order.
void Fill(TwinCurve& curve, Draw& draw)
{
    // The count runs from 0 to 6, so empty and single-key curves are drawn too.
    const u32 count = draw.Below(7);
    std::vector<CFuncKeysReal::Key> keys;
    float position = draw.Uniform(-50.0f, 50.0f);
    for (u32 i = 0; i < count; ++i) {
        keys.push_back({position, draw.Uniform(-10.0f, 10.0f)});
        const u32 kind = draw.Below(6);
        // Kind 0 repeats the position, 1 steps by less than the tolerance, 2 steps back, and the
        // rest step forward. Near 10 neighbouring floats lie about 1e-6 apart, so the tiny step
        // makes a distinct key; past 128 they lie about 1.5e-5 apart, and it rounds away into
        // another repeat.
        position += kind == 0 ? 0.0f : kind == 1 ? 4.0e-6f : kind == 2 ? -draw.Uniform(0.0f, 20.0f) : draw.Uniform(0.0f, 40.0f);
    }
    curve.constant = draw.Chance(0.3);
    curve.reference.SetKeys(keys, curve.constant ? CFuncKeysReal::Constant : CFuncKeysReal::Linear);
    curve.keys.clear();
    for (const CFuncKeysReal::Key& key : keys) {
        // The keys are copied from the very floats given to the reference, so the two forms can't
        // differ by rounding.
        curve.keys.push_back({key.x, key.value});
    }
}

// Arguments on and around the keys' tolerance windows, between keys, far
// outside, and the non-finite ones.
float Argument(const TwinCurve& curve, Draw& draw)
{
    // Kinds 0 to 3 also index the offsets below. On an empty curve they have no key to aim at and
    // fall through to the default case, a subnormal or negative zero.
    const u32 kind = draw.Below(8);
    if (!curve.keys.empty() && kind < 4) {
        const float key = curve.keys[draw.Below(static_cast<u32>(curve.keys.size()))].position;
        const float offsets[] = {0.0f, 1.0e-5f, -1.0e-5f, draw.Uniform(-2.0e-5f, 2.0e-5f)};
        const float x = key + offsets[kind];
        // Half of the positions are moved to the adjacent float up or down, which catches a
        // comparison that is strict on one side and not on the other.
        return draw.Chance(0.5) ? x : std::nextafter(x, draw.Chance(0.5) ? 1.0e9f : -1.0e9f);
    }
    switch (kind) {
    case 4: return draw.Uniform(-100.0f, 100.0f);
    case 5: return draw.Uniform(-1.0e7f, 1.0e7f);
    case 6: return draw.Chance(0.5) ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::quiet_NaN();
    default: return draw.Chance(0.5) ? std::numeric_limits<float>::denorm_min() : -0.0f;
    }
}

TEST(TuningCurves, EveryModeAndStartKeyEqualsTheReferenceLookupBitForBit)
{
    Draw draw{std::mt19937(59)};
    TwinCurve curve;
    for (int c = 0; c < 3000; ++c) {
        Fill(curve, draw);
        for (int i = 0; i < 8; ++i) {
            const float x = Argument(curve, draw);
            ASSERT_TRUE(SameBits(kernels::CurveValue(curve.View(), x), curve.reference.GetValue(x)))
                << "curve " << c << " at " << x;

            float constant = 0.0f;
            u32 key = 0;
            u32 next = 0;
            float blend = 0.0f;
            // The reference reports its result through output arguments. Only the constant-mode
            // value is compared here; key, next and blend just receive the rest.
            curve.reference.GetRealAt(x, constant, key, next, blend, CFuncKeysReal::Constant, true);
            ASSERT_TRUE(SameBits(kernels::CurveValueConstant(curve.View(), x), constant)) << "curve " << c;

            // A search from a later key finds a span the first key's search
            // may not, where two windows overlap.
            const u32 start = draw.Below(9);
            u32 referenceKey = start;
            // The output starts as the argument, so a reference search that leaves it untouched
            // yields x, to be compared with the kernel's returned value.
            float referenceOut = x;
            curve.reference.GetValue(x, referenceOut, referenceKey);
            u32 kernelKey = start;
            const float kernelOut = kernels::CurveValueOrArgument(curve.View(), x, kernelKey);
            ASSERT_TRUE(SameBits(kernelOut, referenceOut)) << "curve " << c << " from key " << start;
            // The two sides mark a search without a key differently, so the engine's invalid index
            // is translated before the comparison.
            ASSERT_EQ(kernelKey, referenceKey == InvalidEngineIndex ? kernels::NoCurveKey : referenceKey);
        }
    }
}

TEST(TuningCurves, SpeedReadsMatchTheTuningAccessors)
{
    Draw draw{std::mt19937(7)};
    TwinCurve curve;
    CSceneVehicleCarTuning tuning;
    for (int c = 0; c < 1000; ++c) {
        Fill(curve, draw);
        // The two accessors convert at opposite ends: the first turns a speed into km/h before the
        // lookup, the second turns the looked-up value into metres per second after it.
        tuning.maxSideFrictionFromSpeedCurve.Bind(curve.reference);
        tuning.gearedDrive.burnout.lateralSpeedFromRadiusCurve.Bind(curve.reference);
        for (int i = 0; i < 8; ++i) {
            // Speeds whose km/h lands on or next to a key, and subnormal ones.
            const float x = Argument(curve, draw);
            // The division is done in double and rounded once, so that the speed converts back to
            // x or close to it: 36 becomes 10 m/s. The other draws use x itself as the speed,
            // which keeps the extreme values in play.
            const float speed = draw.Chance(0.7) ? Binary32::FromDouble(static_cast<double>(x) / 3.6) : x;
            ASSERT_TRUE(SameBits(kernels::SpeedCurveValue(curve.View(), speed),
                                 tuning.GetMaxSideFrictionFromSpeed(speed)))
                << "curve " << c << " at " << speed;
            ASSERT_TRUE(SameBits(kernels::MetresPerSecond(kernels::CurveValue(curve.View(), x)),
                                 tuning.M6GetLateralSpeedFromBurnoutRadius(x)));
        }
    }
}

TEST(TuningCurves, ALinearSpeedReadIsAStepFunctionFromTheFirstRead)
{
    TwinCurve curve;
    const CFuncKeysReal::Key keys[] = {{0.0f, 0.0f}, {100.0f, 10.0f}};
    curve.reference.SetKeys(keys, CFuncKeysReal::Linear);
    curve.keys = {{0.0f, 0.0f}, {100.0f, 10.0f}};
    CSceneVehicleCarTuning tuning;
    tuning.slipResponse.accelFromSpeedCurve.Bind(curve.reference);

    const float speed = 10.0f;  // 36 km/h, between the keys
    EXPECT_NE(kernels::SpeedCurveValue(curve.View(), speed), 0.0f);
    // Interpolating at 36 between the keys (0, 0) and (100, 10) gives 3.6. This read holds the
    // lower key's value instead, hence exactly 0, although the curve is marked linear.
    EXPECT_EQ(kernels::LinearSpeedCurveValue(curve.View(), speed), 0.0f);
    EXPECT_TRUE(SameBits(kernels::LinearSpeedCurveValue(curve.View(), speed), tuning.GetAccelFromSpeed(speed)));
}

// The synthetic car's own curves, read from the configuration the GPU gets,
// against the engine curves the run installs from the same definition.
TEST(TuningCurves, TheSyntheticCarsCurvesReadFromItsGpuConfigurationEqualTheEngineCurves)
{
    const auto game = gametest::SyntheticInstalledGame::Create();
    std::string failure;
    auto run = gametest::PrepareReplayRun(*game, gametest::SyntheticReplayBytes(gametest::SmallCircuit()), &failure);
    ASSERT_TRUE(run.has_value()) << failure;
    CudaHostStaticConfiguration configuration;
    ASSERT_EQ(BuildCudaHostStaticConfiguration(run->definition, &configuration),
              CudaStaticConfigurationBuildResult::Success);

    Draw draw{std::mt19937(3)};
    int curvesWithKeys = 0;
    for (u32 id = 0; id < CudaTuningCurveCount; ++id) {
        // The slot table and the kernel's curve ids must share one order, since the same id picks
        // the definition's curve here and the configuration's curve below.
        const auto& slot = run->definition.vehicle.tuning.curves.*ReplayVehicleTuningCurveSlots[id];
        const kernels::TuningCurveView view =
            kernels::CurveOf(configuration.tuning, configuration.curveKeys.data(), static_cast<CudaTuningCurveId>(id));
        if (!slot) {
            // A curve the definition lacks has to reach the kernels as a view with no keys.
            EXPECT_EQ(view.keyCount, 0u);
            continue;
        }
        TwinCurve curve;
        std::vector<CFuncKeysReal::Key> keys;
        for (const ReplayTuningCurveKey& key : slot->keys) {
            keys.push_back({key.position, key.value});
            // This twin's keys only steer Argument towards the real key positions. The kernel
            // reads the configuration's own view, so a mistake in building the configuration would
            // show.
            curve.keys.push_back({key.position, key.value});
        }
        curve.reference.SetKeys(keys, slot->interpolation == ReplayTuningCurveInterpolation::Constant
                                          ? CFuncKeysReal::Constant
                                          : CFuncKeysReal::Linear);
        curvesWithKeys += keys.empty() ? 0 : 1;
        for (int i = 0; i < 200; ++i) {
            const float x = Argument(curve, draw);
            ASSERT_TRUE(SameBits(kernels::CurveValue(view, x), curve.reference.GetValue(x))) << "curve " << id;
        }
    }
    // Without a few curves that really have keys, the loop could pass while comparing nothing but
    // absent or empty ones.
    EXPECT_GT(curvesWithKeys, 3);
}

}  // namespace tuning_curves_test
