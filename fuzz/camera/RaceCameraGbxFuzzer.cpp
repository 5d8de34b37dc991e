/*
 * Parses the input as a race camera file and checks both outcomes. A rejection must carry a known
 * message and leave the config without a profile. An accepted file must leave the message empty
 * and fill exactly one of the three profiles, which is then driven through a short simulated ride.
 * A broken check aborts the process, which the fuzzer reports as a crash.
 */
#include "engine/camera/EnvironmentConfig.h"
#include "engine/camera/RaceCameraEnvironmentFactory.h"
#include "format/camera/RaceCameraGbx.h"
#include "vantorel/camera/RaceCameraSession.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using vantorel::camera::RaceCameraProfile;
using vantorel::camera::detail::CurveKey;
using vantorel::camera::detail::EnvironmentConfig;

namespace {

// Calls abort itself rather than using assert, so the checks stay active in builds that define
// NDEBUG.
void Require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// The rejection texts the harness accepts, compared exactly, so a new or reworded parser error has
// to be entered here too. The array size must match the list: a spare slot would be an empty
// string and let a rejection without a message pass.
constexpr std::array<std::string_view, 19> Messages = {
    "invalid camera GBX input",
    "camera GBX header or reference table is invalid",
    "GBX is not a supported ZirezOvori race camera",
    "camera GBX is missing the consolidated common chunk",
    "camera GBX is missing the target chunk",
    "Race camera GBX is missing its class chunk",
    "Race2 camera GBX is missing its class chunks",
    "Race2 camera GBX contains an invalid smoother",
    "Race2 camera GBX has a truncated spring tail",
    "Race3 camera GBX is missing its class chunks",
    "Race3 camera GBX contains an invalid smoother",
    "camera GBX is missing a serialized curve",
    "camera GBX contains an invalid curve root",
    "camera GBX curve is missing its value chunk",
    "camera GBX curve has a truncated value count",
    "camera GBX curve has an invalid value array",
    "camera GBX curve has truncated key metadata",
    "camera GBX curve key/value counts differ",
    "camera GBX curve key array is malformed",
};

// An accepted curve holds 1 to 128 keys; this is checked before the ride evaluates the camera.
void RequireCurve(const std::vector<CurveKey>& keys)
{
    Require(!keys.empty() && keys.size() <= 128);
}

// A decoded camera must follow a car through a few frames of every kind.
void Drive(const EnvironmentConfig& config, RaceCameraProfile profile)
{
    vantorel::camera::RaceCameraSession session(vantorel::camera::detail::RaceCameraEnvironmentFactory::Create(config),
                                                profile);
    vantorel::camera::RaceCameraVehicleState car;
    car.targetId = 1;
    session.Reset(car);
    // Answers every segment with a hit at 0.5, so collision handling can run without a scene.
    const vantorel::camera::SegmentCollisionQuery ground =
        [](const vantorel::camera::RaceCameraSegment&) -> std::optional<vantorel::camera::RaceCameraSegmentHit> {
        return vantorel::camera::RaceCameraSegmentHit{0.5f};
    };
    // The frames are 40 ms apart and end at 920 ms. Speed climbs from -40 to 121 in steps of 7 and
    // changes sign between frames 5 (-5) and 6 (2), so the ride covers reverse, near rest and
    // forward. The different modulo periods mix steering, pedals, burning and gear changes.
    for (std::uint32_t frame = 0; frame < 24; ++frame) {
        car.timeMs = frame * 40;
        car.signedSpeed = static_cast<float>(frame) * 7.0f - 40.0f;
        car.steering = frame % 3 == 0 ? 0.8f : -0.3f;
        car.accelerate = frame % 2 == 0 ? 1.0f : 0.0f;
        car.brake = frame % 5 == 0 ? 1.0f : 0.0f;
        car.turbo = frame > 12 ? 1.0f : 0.0f;
        car.burning = frame % 7 == 3;
        car.gearChanged = frame % 4 == 1;
        car.cameraFlightTransition = frame > 16 ? 1.0f : 0.0f;
        car.linearSpeed = {0.0f, -3.0f, car.signedSpeed};
        // All four wheels lose contact from frame 8 on; turbo follows at frame 13 and the flight
        // transition at frame 17, so the last frames combine all three.
        car.wheelContact = {frame < 8, frame < 8, frame < 8, frame < 8};
        car.wheelHasSurface = car.wheelContact;
        session.Evaluate({car, ground});
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnvironmentConfig config;
    config.sourceName = "Fuzz.pak";
    std::string message;
    if (!DodoFormat::ParseRaceCameraGbx(data, size, &config, &message)) {
        Require(std::find(Messages.begin(), Messages.end(), message) != Messages.end());
        // A failed parse must not leave a profile behind, and the source name set by the caller
        // must survive it.
        Require(!config.race && !config.race2 && !config.race3 && config.sourceName == "Fuzz.pak");
        return 0;
    }
    Require(message.empty());
    Require((config.race ? 1 : 0) + (config.race2 ? 1 : 0) + (config.race3 ? 1 : 0) == 1);
    if (config.race) {
        Drive(config, RaceCameraProfile::Race);
    }
    if (config.race2) {
        RequireCurve(config.race2->flyingLookCurve);
        RequireCurve(config.race2->yawFromSpeedCurve);
        RequireCurve(config.race2->rollFromSpeedCurve);
        Drive(config, RaceCameraProfile::Race2);
    }
    if (config.race3) {
        RequireCurve(config.race3->speedModulationCurve);
        RequireCurve(config.race3->flyingLookCurve);
        RequireCurve(config.race3->flyingDownCurve);
        Drive(config, RaceCameraProfile::Race3);
    }
    return 0;
}
