/*
 * Checks that the native binary32 dynamics steps leave the same body state and the same
 * floating-point status flags as the reference CHmsDyna steps. Source draws a random body, two
 * CHmsDyna objects are restored from that one clone, each takes its step under the same MXCSR
 * preset, and FirstDifference compares the resulting states. The first test covers the step before
 * collision over the dynamic types and both time steps, the second the step after collision over
 * varied lists of pending replacements. Both compare floats by their bits, so a change in the last
 * place or in a zero's sign fails.
 */
#include "simulation/backends/optimized/OptimizedCpuDynaIntegration.h"

#include "engine/core/binary32/Binary32.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "simulation/optimized_cpu/StatusFlagHarness.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace optimized_cpu_dyna_integration_test {

using optimized_cpu_test::FlagsLeftBy;
using optimized_cpu_test::kPresetMxcsrs;
using State = CHmsDyna::CHmsStateDyna;

// The same bits, or NaN in both: which of two NaNs an operation passes on
// follows the operand order the compiler picks, for either form.
bool SameFloat(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) || (a != a && b != b);
}

// Every float of the state: the fields before the flag, then the last vector.
std::string FirstDifference(const State& a, const State& b)
{
    // The state is read as a flat float array, so this count holds only while rotationQuat.w is
    // the first member and nothing but floats comes before the flag. A field of another type added
    // there would be compared as float bits.
    constexpr std::size_t leading = offsetof(State, tweakedLinearSpeedValid) / sizeof(float);
    const float* fa = &a.rotationQuat.w;
    const float* fb = &b.rotationQuat.w;
    for (std::size_t i = 0; i < leading; ++i) {
        if (!SameFloat(fa[i], fb[i])) {
            return "float " + std::to_string(i);
        }
    }
    // The flag breaks the run of floats, so it and the vector behind it are compared by name. The
    // vector counts even when both flags are false.
    if (a.tweakedLinearSpeedValid != b.tweakedLinearSpeedValid
        || !SameFloat(a.tweakedLinearSpeed.x, b.tweakedLinearSpeed.x)
        || !SameFloat(a.tweakedLinearSpeed.y, b.tweakedLinearSpeed.y)
        || !SameFloat(a.tweakedLinearSpeed.z, b.tweakedLinearSpeed.z)) {
        return "tweaked speed";
    }
    // Empty means equal, which is what the tests compare against; otherwise the text names the
    // first mismatch.
    return {};
}

// Plausible bodies, with an awkward encoding (signed zeros, subnormals, the
// range's edges, infinities, NaNs) dropped into every other trial.
class Source {
public:
    explicit Source(std::uint32_t seed) : random_(seed), awkward_(optimized_cpu_test::AdversarialFloatEncodings()) {}

    void Fill(float* values, std::size_t count, float range)
    {
        std::uniform_real_distribution<float> plausible(-range, range);
        for (std::size_t i = 0; i < count; ++i) {
            values[i] = plausible(random_);
        }
    }

    void Spoil(float* values, std::size_t count)
    {
        // Both bounds are inclusive and unsigned, so count has to be at least 1: a count of 0
        // would wrap to a huge upper index.
        std::uniform_int_distribution<std::size_t> where(0, count - 1);
        std::uniform_int_distribution<std::size_t> which(0, awkward_.size() - 1);
        values[where(random_)] = std::bit_cast<float>(awkward_[which(random_)]);
    }

    CHmsDyna::RuntimeClone Body(CHmsDyna::EDynamicType type, std::optional<float> limit, bool spinning,
                                bool withAwkward)
    {
        CHmsDyna::RuntimeClone clone;
        clone.dynamicType = type;
        clone.maxAngularSpeed = limit;
        clone.isDynamicActive = true;
        // One entry is left pending so that the step before collision has something to clear; the
        // test of the later step replaces this list with its own.
        clone.pendingCollisionReplacements = {{0.1f, 0.0f, 0.0f}};
        CHmsDynaParams& params = clone.dynaParams;
        params.mass = std::uniform_real_distribution<float>(100.0f, 2000.0f)(random_);
        Fill(&params.bodyInertiaLike.basisX.x, 9, 0.01f);
        Fill(&params.localCenterOfMass.x, 3, 1.0f);
        State& state = clone.currentState;
        Fill(&state.rotationQuat.w, 4, 1.0f);
        // The matrix is built from the normalized quaternion, so the two describe the same
        // rotation until an awkward value lands in one of them.
        state.rotationQuat.Normalize();
        state.rotation.Set(state.rotationQuat);
        Fill(&state.position.x, 3, 3000.0f);
        Fill(&state.linearSpeed.x, 3, 100.0f);
        Fill(&state.linearCorrectionSpeed.x, 3, 1.0f);
        // A range of 0 pins both ends of the distribution to zero, which is how a still body gets
        // its angular speed.
        Fill(&state.angularSpeed.x, 3, spinning ? 10.0f : 0.0f);
        Fill(&state.force.x, 3, 50000.0f);
        Fill(&state.torque.x, 3, 5000.0f);
        Fill(&state.inverseInertiaWorld.basisX.x, 9, 0.01f);
        // Spoiling comes last, since an earlier awkward value could be overwritten by a later Fill
        // or spread through the whole quaternion by Normalize.
        if (withAwkward) {
            // Anywhere among the floats the integration reads.
            Spoil(&state.rotationQuat.w, offsetof(State, tweakedLinearSpeedValid) / sizeof(float));
        }
        return clone;
    }

private:
    std::mt19937 random_;
    std::vector<std::uint32_t> awkward_;
};

struct Case {
    const char* name;
    CHmsDyna::EDynamicType type;
    // Unspoiled angular components stay within 10 either way, so the starting speed is at most
    // about 17.3: a limit of 2 is within reach and one of 1000 is not.
    std::optional<float> limit;
    bool spinning;
};

// Each dynamic type, a turning and a still body, and an angular speed limit
// that cuts in and one that does not.
const Case kCases[] = {
    {"linear only", CHmsDyna::EDynamicType_LinearOnly, std::nullopt, true},
    {"frozen", CHmsDyna::EDynamicType_Frozen, std::nullopt, true},
    {"full, turning", CHmsDyna::EDynamicType_FullAngularDynamics, std::nullopt, true},
    {"full, still", CHmsDyna::EDynamicType_FullAngularDynamics, std::nullopt, false},
    {"full, limit cuts in", CHmsDyna::EDynamicType_FullAngularDynamics, 2.0f, true},
    {"full, limit above", CHmsDyna::EDynamicType_FullAngularDynamics, 1000.0f, true},
};

// The native form runs where the native ticks do: under the native
// square-root switch, which the reference's roots then follow too.
TEST(OptimizedCpuDynaIntegration, NativeFormGivesTheReferenceBitsAndFlags)
{
    const optimized_cpu_test::MxcsrGuard guard;
    const Binary32::NativeSqrtScope scope;
    // The seed is fixed and the one source serves all cases in turn, so a trial's body depends on
    // every draw before it. Reordering or removing a case changes the bodies of those that follow.
    Source source(0xD1A5u);
    for (const Case& c : kCases) {
        for (int trial = 0; trial < 400; ++trial) {
            const CHmsDyna::RuntimeClone body = source.Body(c.type, c.limit, c.spinning, trial % 2 == 1);
            // Parity picks the awkward bodies and the remainder by 3 the time step, so the two
            // mix: trial 0 is plain with 0.01, trial 1 awkward with the short step, trial 2 plain
            // with the short step and trial 3 awkward with 0.01.
            const float dt = trial % 3 == 0 ? 0.01f : 0.0033333334f;
            for (const unsigned mxcsr : kPresetMxcsrs) {
                // Each preset starts from new objects restored from the untouched clone, because a
                // step changes the state it runs on.
                CHmsDyna reference;
                CHmsDyna optimized;
                reference.RestoreRuntimeClone(body);
                optimized.RestoreRuntimeClone(body);
                const unsigned referenceFlags = FlagsLeftBy(mxcsr, [&] { reference.DoPreCollisionDynamic(dt); });
                const unsigned optimizedFlags =
                    FlagsLeftBy(mxcsr, [&] { DoPreCollisionDynamicOptimizedCpuNativeBinary32(optimized, dt); });
                ASSERT_EQ(FirstDifference(reference.CurrentState(), optimized.CurrentState()), "")
                    << c.name << ", trial " << trial;
                ASSERT_EQ(referenceFlags, optimizedFlags) << c.name << ", trial " << trial;
                ASSERT_TRUE(optimized.PendingCollisionReplacements().empty());
            }
        }
    }
}

// None, one, and several replacements that point the same way, oppose or
// are too short to keep, awkward encodings among them.
TEST(OptimizedCpuDynaIntegration, NativeStepAfterCollisionGivesTheReferenceBitsAndFlags)
{
    const optimized_cpu_test::MxcsrGuard guard;
    const Binary32::NativeSqrtScope scope;
    Source source(0x5EB1u);
    std::mt19937 random(7u);
    for (int trial = 0; trial < 2000; ++trial) {
        // The body itself stays free of awkward values here; they go into the replacements
        // instead.
        CHmsDyna::RuntimeClone body =
            source.Body(CHmsDyna::EDynamicType_FullAngularDynamics, std::nullopt, true, false);
        // Counts run from 0 to 5. Trial 8, for example, gets two replacements with components
        // within 0.004, so each is shorter than 0.007, while trial 9 gets three within 0.5 and
        // then has one component spoiled.
        const std::size_t count = static_cast<std::size_t>(trial % 6);
        const float range = trial % 4 == 0 ? 0.004f : 0.5f;
        body.pendingCollisionReplacements.assign(count, GmVec3{});
        for (GmVec3& replacement : body.pendingCollisionReplacements) {
            source.Fill(&replacement.x, 3, range);
        }
        // With an empty list there is nothing to index, and the remainder by count would divide by
        // zero.
        if (count > 0 && trial % 2 == 1) {
            source.Spoil(&body.pendingCollisionReplacements[random() % count].x, 3);
        }
        for (const unsigned mxcsr : kPresetMxcsrs) {
            CHmsDyna reference;
            CHmsDyna optimized;
            reference.RestoreRuntimeClone(body);
            optimized.RestoreRuntimeClone(body);
            const unsigned referenceFlags = FlagsLeftBy(mxcsr, [&] { reference.DoPostCollisionDynamic(); });
            const unsigned optimizedFlags =
                FlagsLeftBy(mxcsr, [&] { DoPostCollisionDynamicOptimizedCpuNativeBinary32(optimized); });
            ASSERT_EQ(FirstDifference(reference.CurrentState(), optimized.CurrentState()), "") << "trial " << trial;
            ASSERT_EQ(referenceFlags, optimizedFlags) << "trial " << trial;
        }
    }
}

}  // namespace optimized_cpu_dyna_integration_test
