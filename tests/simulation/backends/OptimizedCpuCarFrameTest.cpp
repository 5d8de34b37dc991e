/*
 * Compares the packed arithmetic of OptimizedCpuCarFrame and OptimizedCpuCarImpulseForms with the
 * scalar engine code, in result bits and in floating-point status flags. Source makes random
 * states and vectors from a fixed seed. Each trial builds a frame from one state and runs both
 * forms on the same inputs from every preset control word. The first test covers single changes of
 * frame, the second a whole contact impulse in which inertia and pose both come from the packed
 * forms.
 */
#include "simulation/backends/optimized/OptimizedCpuCarFrame.h"

#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmVec3.h"
#include "engine/physics/collision/CHmsPhysicalContact.h"
#include "engine/physics/collision/SHmsPhysicalCollision.h"
#include "engine/solid/CPlugPhysicalParameters.h"
#include "engine/vehicle/car/CarImpulseSpeeds.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuningGroups.h"
#include "simulation/optimized_cpu/StatusFlagHarness.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace optimized_cpu_car_frame_test {

using optimized_cpu_test::FlagsLeftBy;
using optimized_cpu_test::kPresetMxcsrs;

// The same bits, or NaN in both: which of two NaNs a sum passes on follows
// the operand order the compiler picks, for the scalar form as for the
// packed one.
bool SameFloat(float a, float b)
{
    // Comparing bits keeps 0.0 and -0.0 apart, which == would not. Only a NaN differs from itself,
    // so the second half accepts two NaNs with different sign or payload, such as 0x7FC00000 and
    // 0xFFC00000.
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) || (a != a && b != b);
}

bool SameVector(const GmVec3& a, const GmVec3& b)
{
    return SameFloat(a.x, b.x) && SameFloat(a.y, b.y) && SameFloat(a.z, b.z);
}

// Unit-range rotations and plausible vectors, with awkward encodings
// (signed zeros, subnormals, the range's edges, infinities, NaNs) dropped
// into every other trial.
class Source {
public:
    explicit Source(std::uint32_t seed) : random_(seed), awkward_(optimized_cpu_test::AdversarialFloatEncodings()) {}

    // Writes count consecutive floats, so a caller may pass the first member of a vector or
    // matrix. With withAwkward set, count has to be at least 1, because the position is drawn from
    // 0 to count - 1.
    void Fill(float* values, std::size_t count, float range, bool withAwkward)
    {
        std::uniform_real_distribution<float> plausible(-range, range);
        for (std::size_t i = 0; i < count; ++i) {
            values[i] = plausible(random_);
        }
        if (withAwkward) {
            std::uniform_int_distribution<std::size_t> where(0, count - 1);
            std::uniform_int_distribution<std::size_t> which(0, awkward_.size() - 1);
            // One value per call is replaced, and the rest stay plausible. A result that goes
            // wrong can then be traced to one odd input in that vector or matrix.
            values[where(random_)] = std::bit_cast<float>(awkward_[which(random_)]);
        }
    }

    CHmsDyna::CHmsStateDyna State(bool withAwkward)
    {
        CHmsDyna::CHmsStateDyna state;
        // Nine floats starting at basisX.x cover the three basis vectors in turn. The entries are
        // drawn independently, so the matrix is not a true rotation; that is enough here, as both
        // forms only have to do the same arithmetic. An awkward state gets one odd value each in
        // rotation, position and inertia.
        Fill(&state.rotation.basisX.x, 9, 1.0f, withAwkward);
        Fill(&state.position.x, 3, 3000.0f, withAwkward);
        Fill(&state.inverseInertiaWorld.basisX.x, 9, 2.0f, withAwkward);
        return state;
    }

    GmVec3 Vec(bool withAwkward)
    {
        GmVec3 v;
        Fill(&v.x, 3, 100.0f, withAwkward);
        return v;
    }

private:
    std::mt19937 random_;
    std::vector<std::uint32_t> awkward_;
};

// What a change of frame gives: one vector, or the contact's normal and point.
struct Changed {
    GmVec3 first;
    GmVec3 second;
};

// Each change of frame the car's walk makes, against the scalar form it
// stands for, bit for bit and flag for flag from a clean and an inexact
// status word.
TEST(OptimizedCpuCarFrame, EveryChangeOfFrameGivesTheScalarBitsAndFlags)
{
    using State = CHmsDyna::CHmsStateDyna;
    // Both functions of a case get the same v and w. The scalar one works from the state and the
    // packed one from the frame built out of it; conversions of a single vector ignore w.
    struct Case {
        std::string name;
        std::function<Changed(const State&, const GmVec3&, const GmVec3&)> scalar;
        std::function<Changed(const OptimizedCpuCarFrame&, const GmVec3&, const GmVec3&)> packed;
    };
    const std::vector<Case> cases = {
        {"to local",
         [](const State& state, const GmVec3& v, const GmVec3&) {
             // MultTranspose works in place, so the input is copied first and v stays unchanged
             // for the runs that follow.
             GmVec3 out = v;
             out.MultTranspose(state.rotation);
             return Changed{out, {}};
         },
         [](const OptimizedCpuCarFrame& frame, const GmVec3& v, const GmVec3&) {
             Changed out;
             frame.ToLocal(v, out.first);
             return out;
         }},
        {"to world, side A",
         [](const State& state, const GmVec3& v, const GmVec3&) {
             GmVec3 out = v;
             out.LocalToWorldMat3SideAForSolveImpulse(state.rotation);
             return Changed{out, {}};
         },
         [](const OptimizedCpuCarFrame& frame, const GmVec3& v, const GmVec3&) {
             Changed out;
             frame.ToWorldSideA(v, out.first);
             return out;
         }},
        {"impulse pose, rotated and placed",
         [](const State& state, const GmVec3& v, const GmVec3& w) {
             const scene_vehicle_car::StateImpulsePose pose{state};
             return Changed{pose.Rotated(v), pose.Placed(w)};
         },
         [](const OptimizedCpuCarFrame& frame, const GmVec3& v, const GmVec3& w) {
             return Changed{frame.Rotated(v), frame.Placed(w)};
         }},
        {"impulse pose, world inverse inertia",
         [](const State& state, const GmVec3& v, const GmVec3&) {
             return Changed{scene_vehicle_car::StateImpulsePose{state}.InverseInertiaApplied(v), {}};
         },
         [](const OptimizedCpuCarFrame& frame, const GmVec3& v, const GmVec3&) {
             return Changed{frame.InverseInertiaApplied(v), {}};
         }},
        {"contact normal and point",
         [](const State& state, const GmVec3& normal, const GmVec3& point) {
             SHmsPhysicalCollision collision;
             collision.impulseNormal = normal;
             collision.contactPoint = point;
             Changed out;
             CHmsPhysicalContact::LocalGeometryIn(state.rotation, state.position, collision, out.first, out.second);
             return out;
         },
         [](const OptimizedCpuCarFrame& frame, const GmVec3& normal, const GmVec3& point) {
             Changed out;
             frame.LocalGeometry(normal, point, out.first, out.second);
             return out;
         }},
    };
    Source source(11);
    for (int trial = 0; trial < 4000; ++trial) {
        // Even trials use plain numbers and odd ones awkward encodings, 2000 of each. The plain
        // half shows agreement on ordinary values, where an early NaN cannot hide a difference in
        // later steps.
        const bool awkward = trial % 2 == 1;
        const State state = source.State(awkward);
        // The frame is built outside the measured calls, so the flags compared belong to the
        // change of frame alone and not to loading the state.
        const OptimizedCpuCarFrame frame(state);
        const GmVec3 v = source.Vec(awkward);
        const GmVec3 w = source.Vec(awkward);
        for (const Case& c : cases) {
            // Status flags are sticky: once set, they stay set until cleared. A clean start shows
            // which flags an operation raises, and a start with inexact already set shows that the
            // packed form leaves earlier flags as the scalar form does.
            for (const unsigned mxcsr : kPresetMxcsrs) {
                Changed expected;
                Changed actual;
                const unsigned expectedFlags = FlagsLeftBy(mxcsr, [&] { expected = c.scalar(state, v, w); });
                const unsigned actualFlags = FlagsLeftBy(mxcsr, [&] { actual = c.packed(frame, v, w); });
                ASSERT_TRUE(SameVector(expected.first, actual.first)) << c.name << ", trial " << trial;
                ASSERT_TRUE(SameVector(expected.second, actual.second)) << c.name << ", trial " << trial;
                ASSERT_EQ(expectedFlags, actualFlags) << c.name << ", trial " << trial;
            }
        }
    }
}

// A whole contact impulse, its inertia and pose taken from the walk's lanes,
// against the scalar steps on the records: the speeds it leaves, bit for bit
// and flag for flag.
TEST(OptimizedCpuCarFrame, TheContactImpulseInLanesGivesTheScalarBitsAndFlags)
{
    Source source(29);
    CSceneVehicleCarTuningContactResponse response;
    // Low limits against speeds of up to 100 per component, so that limited results can turn up
    // among the trials and not just unlimited ones. The growth limit is a square: 400 stands for
    // 20.
    response.pointImpulseAngularSpeedMax = 3.0f;
    response.pointImpulseLinearSpeedGrowthLimitSq = 400.0f;
    response.pointImpulseAngularYScale = 0.5f;
    for (int trial = 0; trial < 3000; ++trial) {
        const bool awkward = trial % 2 == 1;
        CHmsDyna::CHmsStateDyna state = source.State(awkward);
        state.linearSpeed = source.Vec(awkward);
        // Angular speed, normal and both centres of mass stay plain in every trial. Odd values
        // enter through the state, the inertia, the speed and the point.
        state.angularSpeed = source.Vec(false);
        CPlugPhysicalParameters solid;
        solid.mass = 1200.0f;
        source.Fill(&solid.impulseInertia.basisX.x, 9, 0.01f, awkward);
        solid.localCenterOfMass = source.Vec(false);
        CHmsDynaParams params;
        // The impulse is computed from solid and the resulting speeds from params, so both must
        // carry the same mass of 1200.
        params.mass = solid.mass;
        const GmVec3 speed = source.Vec(awkward);
        const GmVec3 normal = source.Vec(false);
        const GmVec3 point = source.Vec(awkward);
        const GmVec3 worldCom = source.Vec(false);
        const OptimizedCpuCarFrame frame(state);
        // The forms are made once per trial from the frame and the solid, outside the measured
        // calls, and serve every preset control word.
        const OptimizedCpuCarImpulseForms forms(frame, solid);
        for (const unsigned mxcsr : kPresetMxcsrs) {
            GmVec3 expected[2];
            GmVec3 actual[2];
            const unsigned expectedFlags = FlagsLeftBy(mxcsr, [&] {
                // The scalar path takes two steps: the impulse from the solid's own inertia, then
                // the two speeds it leaves, written to expected[0] and expected[1]. The packed
                // path below keeps the same steps and arguments and swaps in only the inertia and
                // the pose.
                const GmVec3 impulse = scene_vehicle_car::ContactImpulse(solid, -0.5f, speed, normal, point);
                scene_vehicle_car::PointImpulseSpeedsAbout(state, params, worldCom, response, impulse, point,
                                                           expected[0], expected[1]);
            });
            const unsigned actualFlags = FlagsLeftBy(mxcsr, [&] {
                const GmVec3 impulse = scene_vehicle_car::ContactImpulseWith(solid, forms.Inertia(solid), -0.5f,
                                                                             speed, normal, point);
                scene_vehicle_car::PointImpulseSpeedsIn(forms.Pose(state), state, params, worldCom, response,
                                                        impulse, point, actual[0], actual[1]);
            });
            ASSERT_TRUE(SameVector(expected[0], actual[0])) << "trial " << trial;
            ASSERT_TRUE(SameVector(expected[1], actual[1])) << "trial " << trial;
            ASSERT_EQ(expectedFlags, actualFlags) << "trial " << trial;
        }
    }
}

}  // namespace optimized_cpu_car_frame_test
