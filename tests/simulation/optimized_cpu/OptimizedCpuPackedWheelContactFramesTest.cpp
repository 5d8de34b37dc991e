/*
 * Checks that standing four wheel contact frames on their normals in one packed call equals doing
 * it wheel by wheel with the scalar function. WheelsWith prepares four distinguishable wheels,
 * both forms work on copies of them under each preset MXCSR value, and ExpectSameBits compares
 * each wheel afterwards. The flags are compared once for all four wheels, since the packed call
 * leaves a single set.
 */
#include "simulation/optimized_cpu/OptimizedCpuPackedWheelContactFrames.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/vehicle/car/CarWheelIntegration.h"
#include "simulation/optimized_cpu/StatusFlagHarness.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace optimized_cpu_packed_wheel_contact_frames_test {

using dodo::simulation::DeterministicExecutionScope;
using optimized_cpu_test::FlagsLeftBy;
using optimized_cpu_test::kPresetMxcsrs;
using State = scene_vehicle_car::SSimulationWheel::SRealTimeState;
using Wheels = std::array<State, 4>;

constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Each wheel its own normal, a frame and a spin angle of its own, so a value
// landing in another wheel's lane, a frame written where it should be kept
// or a neighbouring field touched shows.
Wheels WheelsWith(const std::array<GmVec3, 4>& normals)
{
    Wheels wheels;
    for (std::size_t w = 0; w < 4; ++w) {
        wheels[w].accumulatedContactNormal = normals[w];
        // The factor runs from 1 to 4, so the second wheel, for example, starts with the frame
        // rows (2, 0.5, -2), (0.5, 2, 3) and (-1, 4, 0.125) and a spin angle of 1.5.
        const float k = static_cast<float>(w + 1);
        wheels[w].contactFrame = {{k, 0.5f, -k}, {0.25f * k, k, 3.0f}, {-1.0f, 2.0f * k, 0.125f}};
        wheels[w].wheelSpinAngle = 0.75f * k;
    }
    return wheels;
}

// Packs the compared fields into 13 words: nine for the frame, three for the normal from word 9,
// and the spin angle in word 12. As integers, equal NaNs match and zeros of different sign do not.
// The spin angle serves as a witness for writes past the frame.
void ExpectSameBits(const State& actual, const State& expected)
{
    const auto bits = [](const State& s) {
        std::array<std::uint32_t, 13> out{};
        std::memcpy(out.data(), &s.contactFrame, sizeof(GmMat3));
        std::memcpy(out.data() + 9, &s.accumulatedContactNormal, sizeof(GmVec3));
        std::memcpy(out.data() + 12, &s.wheelSpinAngle, sizeof(float));
        return out;
    };
    EXPECT_EQ(bits(actual), bits(expected));
}

struct FrameCase {
    const char* name;
    std::array<GmVec3, 4> normals;
};

TEST(OptimizedCpuPackedWheelContactFrames, MatchesTheReferenceWheelByWheelInBitsAndFlags)
{
    optimized_cpu_test::MxcsrGuard guard;
    DeterministicExecutionScope scope;
    // The encoding 0x400 is 1024 times the smallest subnormal, or 2^-139, so a preset that treats
    // subnormals as zero can change the outcome.
    const float tiny = std::bit_cast<float>(0x00000400u);
    // The unusual wheel sits in a different place from case to case: first for the infinite
    // normal, second for the missing contact, third for the normal along x and last for the NaN.
    // The ordinary wheels beside it must come out as if they were alone.
    const std::vector<FrameCase> cases = {
        {"four ground contacts",
         {GmVec3{0.01f, 0.99f, -0.02f}, GmVec3{-0.03f, 1.0f, 0.05f}, GmVec3{0.2f, 0.97f, 0.1f},
          GmVec3{0.0f, 2.0f, 0.0f}}},
        {"summed normals of several contacts",
         {GmVec3{0.3f, 2.7f, 0.4f}, GmVec3{-1.1f, 3.9f, 0.0f}, GmVec3{0.0f, 0.5f, -0.5f},
          GmVec3{5.0f, 12.0f, -0.75f}}},
        {"one wheel without contact",
         {GmVec3{0.01f, 0.99f, -0.02f}, GmVec3{}, GmVec3{0.2f, 0.97f, 0.1f}, GmVec3{0.0f, 1.0f, 0.0f}}},
        {"one normal just too short",
         {GmVec3{0.0f, 1.0f, 0.0f}, GmVec3{0.0f, 0.0f, 1.0e-5f}, GmVec3{0.0f, 1.0f, 0.0f},
          GmVec3{0.0f, 1.0f, 0.0f}}},
        {"one normal along x, with no side",
         {GmVec3{0.0f, 1.0f, 0.0f}, GmVec3{0.0f, 1.0f, 0.1f}, GmVec3{-3.0f, 0.0f, 0.0f},
          GmVec3{0.0f, 1.0f, 0.0f}}},
        {"a NaN normal", {GmVec3{0.0f, 1.0f, 0.0f}, GmVec3{0.0f, 1.0f, 0.0f}, GmVec3{0.0f, 1.0f, 0.0f},
                          GmVec3{0.0f, NaN, 0.0f}}},
        {"an infinite normal", {GmVec3{0.0f, Inf, 0.0f}, GmVec3{0.0f, 1.0f, 0.0f}, GmVec3{0.0f, 1.0f, 0.0f},
                                GmVec3{0.0f, 1.0f, 0.0f}}},
        {"subnormal components", {GmVec3{tiny, 1.0f, -tiny}, GmVec3{0.0f, 1.0f, tiny}, GmVec3{0.5f, -tiny, 0.5f},
                                  GmVec3{-0.0f, 1.0f, -0.0f}}},
        {"huge components", {GmVec3{3.0e38f, 3.0e38f, 0.0f}, GmVec3{0.0f, 1.0e20f, 1.0e20f},
                             GmVec3{0.0f, 1.0f, 0.0f}, GmVec3{0.0f, 1.0f, 0.0f}}},
    };
    for (const FrameCase& c : cases) {
        for (const unsigned mxcsr : kPresetMxcsrs) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << std::hex << mxcsr);
            Wheels expected = WheelsWith(c.normals);
            Wheels actual = expected;
            // MXCSR exception flags are sticky, so one measurement around the loop collects the
            // union over the four scalar calls. The packed call must leave exactly that union,
            // with nothing extra from a wheel whose frame is kept.
            const unsigned expectedFlags = FlagsLeftBy(mxcsr, [&] {
                for (State& state : expected) {
                    scene_vehicle_car::StandWheelContactFrameOnNormal(state);
                }
            });
            const unsigned actualFlags = FlagsLeftBy(mxcsr, [&] {
                vantorel::simulation::StandFourWheelContactFramesOnNormals(actual[0], actual[1], actual[2],
                                                                           actual[3]);
            });
            // The checks here do not abort the test, so a mismatch in one wheel still lets the
            // others and the flags be reported, which helps to tell a swapped lane from a wrong
            // formula.
            for (std::size_t w = 0; w < 4; ++w) {
                SCOPED_TRACE(testing::Message() << "wheel " << w);
                ExpectSameBits(actual[w], expected[w]);
            }
            EXPECT_EQ(actualFlags, expectedFlags);
        }
    }
}

}  // namespace optimized_cpu_packed_wheel_contact_frames_test
