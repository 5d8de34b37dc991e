/*
 * Pins the small yaw that a validation seed adds to a spawn. The tests pass one yawed spawn
 * through the builder and compare the result bit for bit where nothing may change, and in degrees
 * where a turn is expected.
 */
#include "simulation/runtime/vehicle_assembly/ReplayValidationSpawnLocation.h"

#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace replay_validation_spawn_location_test {

GmIso4 Spawn()
{
    GmIso4 spawn;
    spawn.SetIdentity();
    spawn.rotation.RotateY(0.7f);
    spawn.translation = {12.5f, 9.0f, -3.25f};
    return spawn;
}

// The yaw, in degrees, that turns the spawn's rotation into the result's.
double YawDegreesBetween(const GmIso4& from, const GmIso4& to)
{
    // The difference is not wrapped at half a turn, which is enough for turns of a fraction of a
    // degree from a yaw of 0.7 radians.
    const auto heading = [](const GmMat3& m) { return std::atan2(double(m.basisX.z), double(m.basisX.x)); };
    return (heading(from.rotation) - heading(to.rotation)) * 180.0 / 3.141592653589793;
}

TEST(ReplayValidationSpawnLocation, TheRangeFactorIsOneUlpBelowTheDoubleOfBinary32Tenth)
{
    EXPECT_EQ(std::bit_cast<u64>(static_cast<double>(0.1f)), 0x3FB99999A0000000ull);
    EXPECT_EQ(std::bit_cast<u64>(std::nextafter(static_cast<double>(0.1f), 0.0)), 0x3FB999999FFFFFFFull);
}

TEST(ReplayValidationSpawnLocation, SeedZeroAndTheMidpointLeaveTheSpawnAsItIs)
{
    // Zero is a special case: on the straight line that the other tested seeds follow, it would
    // turn the spawn by -0.05 degrees.
    for (u32 seed : {0u, 50000u, 150000u}) {
        const GmIso4 result = BuildReplayValidationSpawnLocation(Spawn(), seed);
        gm_test::ExpectSameBits(result.rotation, Spawn().rotation);
        gm_test::ExpectSameBits(result.translation, Spawn().translation);
    }
}

TEST(ReplayValidationSpawnLocation, TheYawDependsOnlyOnTheSeedModuloTheirPeriod)
{
    const GmIso4 one = BuildReplayValidationSpawnLocation(Spawn(), 1);
    const GmIso4 again = BuildReplayValidationSpawnLocation(Spawn(), 100001);
    gm_test::ExpectSameBits(one.rotation, again.rotation);
    gm_test::ExpectSameBits(one.translation, Spawn().translation);
    // The yaw is linear over a period of 100000 seeds: (75000 / 100000 - 0.5) * 0.1 gives 0.025
    // degrees, and seed 1 gives about -0.05.
    EXPECT_NEAR(YawDegreesBetween(Spawn(), one), -0.05, 1.0e-3);
    EXPECT_NEAR(YawDegreesBetween(Spawn(), BuildReplayValidationSpawnLocation(Spawn(), 99999)), 0.05, 1.0e-3);
    EXPECT_NEAR(YawDegreesBetween(Spawn(), BuildReplayValidationSpawnLocation(Spawn(), 75000)), 0.025, 1.0e-3);
}

}  // namespace replay_validation_spawn_location_test
