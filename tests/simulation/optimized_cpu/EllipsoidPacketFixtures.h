/*
 * Supplies random input for the packet and the environment its tests run in. The fixture
 * establishes deterministic execution and skips the test when the packet is unavailable.
 * RandomLanes draws shapes, placements and enabled flags from the caller's generator, and
 * LaneSet::Bind then turns them into lanes that point at the set's own surfaces and contact
 * buffers.
 */
#pragma once

#include "simulation/optimized_cpu/OptimizedCpuEllipsoidMeshPacket.h"

#include "engine/core/binary32/Binary32.h"
#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/physics/collision/LocatedGmSurf.h"
#include "simulation/optimized_cpu/StatusFlagHarness.h"
#include "support/physics/CollisionList.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

// Lanes of ellipsoids for the 8-lane packet, and the native setting it
// runs in.
namespace optimized_cpu_test {

using physics_support::CollisionList;
using physics_support::Located;

inline constexpr std::size_t kWidth = OptimizedCpuPreparedEllipsoidMeshPacket::Width;

// The native path's setting; the packet needs AVX2 and skips without it.
class EllipsoidMeshPacket : public testing::Test {
protected:
    // A failed scope is an error, while a missing packet only skips the test. The scope is checked
    // first, so its failure is not hidden by a skip.
    void SetUp() override
    {
        ASSERT_TRUE(scope_.Established());
        if (!OptimizedCpuEllipsoidMeshPacketAvailable()) {
            GTEST_SKIP() << "no AVX2 on this machine";
        }
    }
    // Turns the packet back on after a test that disabled it, so the switch does not leak into
    // later tests.
    void TearDown() override { SetOptimizedCpuEllipsoidMeshPacketDisabledForTesting(false); }

    // Members are destroyed in reverse order, so the guard goes first and the scope outlives the
    // other two.
    dodo::simulation::DeterministicExecutionScope scope_;
    Binary32::NativeSqrtScope nativeRoots_;
    MxcsrGuard guard_;
};

// A rotation from a random quaternion, rounded as binary32 so it is only
// nearly orthonormal: the packet must follow the scalar arithmetic anyway.
inline GmIso4 RandomPlacement(std::mt19937& random, const GmVec3& low, const GmVec3& high)
{
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    float w = gauss(random);
    float x = gauss(random);
    float y = gauss(random);
    float z = gauss(random);
    const float length = std::sqrt(w * w + x * x + y * y + z * z);
    w /= length;
    x /= length;
    y /= length;
    z /= length;
    GmIso4 t;
    // The standard matrix of a unit quaternion, one basis vector per line: w = 1 with the rest
    // zero gives the identity, and w = z = 0.7071 turns basisX to about {0, 1, 0}.
    t.rotation.basisX = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)};
    t.rotation.basisY = {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)};
    t.rotation.basisZ = {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)};
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    t.translation = {low.x + (high.x - low.x) * u(random), low.y + (high.y - low.y) * u(random),
                     low.z + (high.z - low.z) * u(random)};
    return t;
}

// Eight ellipsoids placed over one mesh, with their lanes.
struct LaneSet {
    std::array<GmSurfEllipsoid, kWidth> shapes;
    std::array<GmIso4, kWidth> placements;
    std::array<LocatedGmSurf, kWidth> located;
    std::array<CollisionList, kWidth> buffers;
    std::array<OptimizedCpuEllipsoidMeshPacketLane, kWidth> lanes;

    // Points the lanes at this object's own arrays, so call it again on a copy of a set or after
    // changing a placement.
    void Bind()
    {
        for (std::size_t i = 0; i < kWidth; ++i) {
            // Passes the old enabled flag back in, so rebuilding the surface does not lose it.
            located[i] = Located(shapes[i], placements[i], located[i].enabled);
            lanes[i] = {&located[i], &buffers[i]};
        }
    }
};

inline LaneSet RandomLanes(std::mt19937& random, const GmVec3& low, const GmVec3& high)
{
    std::uniform_real_distribution<float> size(0.05f, 1.2f);
    std::uniform_int_distribution<int> material(0, 3);
    LaneSet set;
    for (std::size_t i = 0; i < kWidth; ++i) {
        set.shapes[i] = physics_support::Ellipsoid({size(random), size(random), size(random)},
                                                   static_cast<u16>(material(random)));
        set.placements[i] = RandomPlacement(random, low, high);
        // About one lane in six is disabled, which mixes active and idle lanes in one packet. Set
        // before Bind, which carries the flag over.
        set.located[i].enabled = random() % 6 != 0;
    }
    set.Bind();
    return set;
}

}  // namespace optimized_cpu_test
