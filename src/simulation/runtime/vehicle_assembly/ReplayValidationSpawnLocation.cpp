/*
 * Turns a spawn's rotation by a tiny yaw derived from a validation seed, leaving its position
 * alone.
 */
#include "simulation/runtime/vehicle_assembly/ReplayValidationSpawnLocation.h"

#include "engine/core/binary32/Binary32.h"

#include <bit>

namespace replay_validation_spawn_location_detail {

constexpr u32 SeedPeriod = 100000;
// One unit in the last place below the double of binary32 0.1.
constexpr double YawDegreesRange = std::bit_cast<double>(0x3FB999999FFFFFFFull);
constexpr float Pi = 3.1415927410125732f;

}  // namespace replay_validation_spawn_location_detail

GmIso4 BuildReplayValidationSpawnLocation(const GmIso4& location, u32 validationSeed)
{
    using namespace replay_validation_spawn_location_detail;
    if (validationSeed == 0) {
        return location;
    }
    // The remainder over the period lies in [0, 1), so the offset is centred on zero. Seed 25000
    // gives 0.25 - 0.5 = -0.25, about -0.025 degrees; seed 100000 leaves remainder 0 and still
    // turns by about -0.05.
    const double normalized = static_cast<double>(validationSeed % SeedPeriod) / static_cast<double>(SeedPeriod);
    const float yawDegrees = Binary32::FromDouble((normalized - 0.5) * YawDegreesRange);
    const float yawRadians = Binary32::FromDouble(static_cast<double>(yawDegrees * Pi) / 180.0);
    GmMat3 yaw;
    yaw.SetIdentity();
    yaw.RotateY(yawRadians);
    GmIso4 turned = location;
    turned.rotation.LeftMult(yaw);
    return turned;
}
