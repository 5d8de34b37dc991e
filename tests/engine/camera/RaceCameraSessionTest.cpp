/*
 * Tests the public camera interface from settings to finished frames. An EnvironmentConfig goes
 * through RaceCameraEnvironmentFactory::Create into a RaceCameraEnvironment, a RaceCameraSession
 * is built from that for one profile, and Evaluate turns a car state and a segment query into a
 * transform and lens. The tests cover how settings are chosen and shared, which requests are
 * refused, and what the session adds around its controller: normalised rotations, resets on a new
 * target id and exceptions passed on to the caller.
 */
#include "engine/camera/RaceCameraEnvironmentFactory.h"
#include "vantorel/camera/RaceCamera.h"

#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace race_camera_session_test {

using namespace vantorel::camera;
using detail::EnvironmentConfig;
using detail::RaceCameraEnvironmentFactory;
using gm_test::Bits;

// Expects the constructor call to throw std::invalid_argument with the text.
template <typename Make>
void ExpectInvalidArgument(Make&& make, const std::string& text)
{
    // Just std::invalid_argument is caught. An exception of another type leaves this helper and
    // fails the test in the framework, and a call that returns normally is reported by
    // ADD_FAILURE.
    try {
        make();
        ADD_FAILURE() << "no exception, expected " << text;
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(std::string(error.what()), text);
    }
}

// The field of view serves as a label: it comes back unchanged in the lens, so a test can tell
// which settings a session was built from.
detail::RaceConfig RaceWithFieldOfView(float degrees)
{
    detail::RaceConfig config;
    config.common.baseFieldOfView = degrees;
    return config;
}

detail::Race2Config Race2WithFieldOfView(float degrees)
{
    detail::Race2Config config;
    config.common.baseFieldOfView = degrees;
    return config;
}

// The id stays the same from call to call, so successive frames count as one target and don't
// cause a reset.
RaceCameraVehicleState Car(u32 timeMs)
{
    RaceCameraVehicleState car;
    car.targetId = 1;
    car.timeMs = timeMs;
    return car;
}

RaceCameraOutput EvaluateOnce(RaceCameraSession& session, u32 timeMs)
{
    // The second member is an empty segment query, so these frames run without any scene to test
    // against.
    return session.Evaluate({Car(timeMs), {}});
}

TEST(RaceCameraProfile, InfoRowsAndTheFallbackRow)
{
    EXPECT_EQ(ProfileInfo(RaceCameraProfile::Race2).classId, 0x24086000u);
    EXPECT_EQ(ProfileInfo(RaceCameraProfile::Race2).className, "CGameControlCameraZirezOvoriRace2");
    EXPECT_EQ(ProfileInfo(RaceCameraProfile::Race3).variantIndex, 2u);
    EXPECT_FALSE(ProfileInfo(RaceCameraProfile::Race).variantIndex.has_value());
    // The value 7 matches no named profile. The lookup must still return a usable row, and that
    // row is the one for Race.
    const RaceCameraProfileInfo& fallback = ProfileInfo(static_cast<RaceCameraProfile>(7));
    EXPECT_EQ(fallback.profile, RaceCameraProfile::Race);
    EXPECT_EQ(fallback.classId, 0x24085000u);
}

// Asking an empty environment for names or counts is allowed and gives empty answers. Building a
// session from it, or reading its config through the factory, throws instead.
TEST(RaceCameraEnvironment, AnEmptyEnvironmentHasNothingAndMakesNoSession)
{
    const RaceCameraEnvironment empty;
    for (const RaceCameraProfile profile :
         {RaceCameraProfile::Race, RaceCameraProfile::Race2, RaceCameraProfile::Race3}) {
        EXPECT_FALSE(empty.HasProfile(profile));
        EXPECT_EQ(empty.ResourceCount(profile), 0u);
        EXPECT_TRUE(empty.ResourceName(profile, 0).empty());
    }
    EXPECT_TRUE(empty.SourceName().empty());
    ExpectInvalidArgument([&] { RaceCameraSession session(empty, RaceCameraProfile::Race); },
                          "race camera environment is empty");
    ExpectInvalidArgument([&] { RaceCameraEnvironmentFactory::Config(empty); }, "race camera environment is empty");
}

TEST(RaceCameraEnvironment, DefaultSettingsWithoutResourcesBecomeOneResource)
{
    EnvironmentConfig config;
    config.sourceName = "Speed.pak";
    // Just the default settings are given, with no resource list. The environment then reports one
    // resource, named after sourceName, so index 0 is valid and index 1 gives an empty name.
    config.race2 = detail::Race2Config{};
    const RaceCameraEnvironment environment = RaceCameraEnvironmentFactory::Create(config);
    EXPECT_TRUE(environment.HasProfile(RaceCameraProfile::Race2));
    EXPECT_FALSE(environment.HasProfile(RaceCameraProfile::Race));
    EXPECT_EQ(environment.ResourceCount(RaceCameraProfile::Race2), 1u);
    EXPECT_EQ(environment.ResourceName(RaceCameraProfile::Race2, 0), "Speed.pak");
    EXPECT_TRUE(environment.ResourceName(RaceCameraProfile::Race2, 1).empty());
    EXPECT_EQ(environment.SourceName(), "Speed.pak");
    // A value outside the named profiles is answered like a profile that isn't there, without the
    // fallback to Race that ProfileInfo uses.
    EXPECT_FALSE(environment.HasProfile(static_cast<RaceCameraProfile>(3)));
    EXPECT_EQ(environment.ResourceCount(static_cast<RaceCameraProfile>(3)), 0u);
}

TEST(RaceCameraEnvironment, WithoutDefaultsTheLastResourceIsTheDefault)
{
    EnvironmentConfig config;
    // Three different fields of view make the choice visible: without an index the session gets 70
    // from C, the last entry, and index 0 gets 50 from A.
    config.race2Resources = {{"A", Race2WithFieldOfView(50.0f)},
                             {"B", Race2WithFieldOfView(60.0f)},
                             {"C", Race2WithFieldOfView(70.0f)}};
    const RaceCameraEnvironment environment = RaceCameraEnvironmentFactory::Create(config);
    EXPECT_EQ(environment.ResourceCount(RaceCameraProfile::Race2), 3u);
    EXPECT_EQ(environment.ResourceName(RaceCameraProfile::Race2, 1), "B");

    RaceCameraSession byDefault(environment, RaceCameraProfile::Race2);
    EXPECT_EQ(EvaluateOnce(byDefault, 0).lens.fieldOfViewDegrees, 70.0f);
    RaceCameraSession byIndex(environment, RaceCameraProfile::Race2, 0);
    EXPECT_EQ(EvaluateOnce(byIndex, 0).lens.fieldOfViewDegrees, 50.0f);
    EXPECT_EQ(byIndex.Profile(), RaceCameraProfile::Race2);
}

TEST(RaceCameraEnvironment, CopiesShareTheSettingsAndMovesEmpty)
{
    EnvironmentConfig config;
    config.sourceName = "Alpine.pak";
    config.raceResources = {{"Race", RaceWithFieldOfView(80.0f)}};
    RaceCameraEnvironment environment = RaceCameraEnvironmentFactory::Create(config);
    const RaceCameraEnvironment copy = environment;
    // Compares the addresses of the text, not its characters, so a copy that duplicated the
    // settings would fail here even though the names matched.
    EXPECT_EQ(copy.SourceName().data(), environment.SourceName().data());
    const RaceCameraEnvironment moved = std::move(environment);
    // A moved-from environment is expected to be empty, as if default constructed, and can still
    // be queried.
    EXPECT_FALSE(environment.HasProfile(RaceCameraProfile::Race));  // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(moved.HasProfile(RaceCameraProfile::Race));
    // A session keeps its own settings.
    RaceCameraSession session(moved, RaceCameraProfile::Race);
    EXPECT_EQ(EvaluateOnce(session, 0).lens.fieldOfViewDegrees, 80.0f);
}

// A missing profile, an index past the end and a value that is no profile are refused with the
// same message. With one Race resource just index 0 exists, so index 1 is already too large.
TEST(RaceCameraSession, UnavailableProfilesAndIndicesAreRefused)
{
    EnvironmentConfig config;
    config.raceResources = {{"Race", RaceWithFieldOfView(80.0f)}};
    const RaceCameraEnvironment environment = RaceCameraEnvironmentFactory::Create(config);
    ExpectInvalidArgument([&] { RaceCameraSession session(environment, RaceCameraProfile::Race3); },
                          "unsupported race camera profile");
    ExpectInvalidArgument([&] { RaceCameraSession session(environment, RaceCameraProfile::Race, 1); },
                          "unsupported race camera profile");
    ExpectInvalidArgument([&] { RaceCameraSession session(environment, static_cast<RaceCameraProfile>(9)); },
                          "unsupported race camera profile");
}

RaceCameraEnvironment RaceOnlyEnvironment()
{
    EnvironmentConfig config;
    config.race = detail::RaceConfig{};
    return RaceCameraEnvironmentFactory::Create(config);
}

float QuaternionLengthSquared(const Quaternion& q)
{
    return q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
}

TEST(RaceCameraSession, TheRotationIsNormalisedOnTheWayInAndOut)
{
    const RaceCameraEnvironment environment = RaceOnlyEnvironment();
    // Half a turn about world up, at unit length and at length 2.
    RaceCameraVehicleState unit = Car(0);
    unit.transform.rotation = {0.0f, 0.0f, 1.0f, 0.0f};
    RaceCameraVehicleState doubled = unit;
    // Dividing by the length 2 gives exactly the unit quaternion above, so both sessions must
    // agree to the bit and not just within a tolerance.
    doubled.transform.rotation = {0.0f, 0.0f, 2.0f, 0.0f};

    RaceCameraSession a(environment, RaceCameraProfile::Race);
    RaceCameraSession b(environment, RaceCameraProfile::Race);
    a.Reset(unit);
    b.Reset(doubled);
    const RaceCameraOutput outA = a.Evaluate({unit, {}});
    const RaceCameraOutput outB = b.Evaluate({doubled, {}});
    // The loops go through the members by pointer and compare encodings, which also tells 0 from
    // -0.
    for (const auto member : {&Vector3::x, &Vector3::y, &Vector3::z}) {
        EXPECT_EQ(Bits(outA.transform.position.*member), Bits(outB.transform.position.*member));
    }
    for (const auto member : {&Quaternion::w, &Quaternion::x, &Quaternion::y, &Quaternion::z}) {
        EXPECT_EQ(Bits(outA.transform.rotation.*member), Bits(outB.transform.rotation.*member));
    }
    EXPECT_NEAR(QuaternionLengthSquared(outA.transform.rotation), 1.0f, 1e-6f);
    // The car heads -Z, so the camera sits 5 m along +Z at height 3.
    EXPECT_NEAR(outA.transform.position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(outA.transform.position.y, 3.0f, 1e-5f);
    EXPECT_NEAR(outA.transform.position.z, 5.0f, 1e-5f);
}

TEST(RaceCameraSession, ANewTargetIdResetsAndTheUnsetIdNeverDoes)
{
    const RaceCameraEnvironment environment = RaceOnlyEnvironment();
    RaceCameraVehicleState car = Car(0);
    car.targetId = 0;
    car.transform.position = {10.0f, 0.0f, 0.0f};
    // Reset is left out on purpose. Id 0 is an ordinary id that this session hasn't seen, so the
    // first Evaluate places the camera straight behind the car at x = 10, z = -5.
    RaceCameraSession fresh(environment, RaceCameraProfile::Race);
    const RaceCameraOutput reset = fresh.Evaluate({car, {}});
    EXPECT_EQ(reset.transform.position.x, 10.0f);
    EXPECT_EQ(reset.transform.position.z, -5.0f);

    // The unset id: the camera runs on from its constructed pose at the origin.
    car.targetId = 0xFFFFFFFFu;
    // Needs a session of its own, since the one above has already moved its camera to the car.
    // Here the camera starts at the origin, 10 m from the car along x, and is pulled to 5 m from
    // it, so x = 10 - 5 = 5 and z stays 0.
    RaceCameraSession unset(environment, RaceCameraProfile::Race);
    const RaceCameraOutput kept = unset.Evaluate({car, {}});
    // Pulled in from the origin to the maximum distance.
    EXPECT_EQ(kept.transform.position.x, 5.0f);
    EXPECT_EQ(kept.transform.position.z, 0.0f);
}

TEST(RaceCameraSession, TheLensCarriesTheControllersValues)
{
    EnvironmentConfig config;
    config.race3 = detail::Race3Config{};
    // Set explicitly so that the check of parameter2 below depends on a value given in this test.
    config.race3->common.lensParameter2 = 1.0f;
    const RaceCameraEnvironment environment = RaceCameraEnvironmentFactory::Create(config);
    RaceCameraSession session(environment, RaceCameraProfile::Race3);
    session.Reset(Car(0));
    const RaceCameraLens lens = EvaluateOnce(session, 0).lens;
    EXPECT_EQ(lens.fieldOfViewDegrees, 75.0f);
    EXPECT_NEAR(lens.parameter1, 5.009f, 1e-3f);
    EXPECT_EQ(lens.parameter2, 1.0f);
    EXPECT_EQ(lens.nearClipDistance, -1.0f);
    EXPECT_EQ(lens.farClipDistance, -1.0f);

    // The session can be moved, and the new object still answers for the profile it was built
    // with.
    RaceCameraSession moved = std::move(session);
    EXPECT_EQ(moved.Profile(), RaceCameraProfile::Race3);
}

TEST(RaceCameraSession, ExceptionsOfTheSegmentQueryPassThrough)
{
    EnvironmentConfig config;
    config.race3 = detail::Race3Config{};
    // The environment is a temporary that is gone after this statement. The session goes on
    // working because it keeps its own settings.
    RaceCameraSession session(RaceCameraEnvironmentFactory::Create(config), RaceCameraProfile::Race3);
    RaceCameraVehicleState car = Car(0);
    // With no wheel on a surface the Race3 camera tests the ground, which is what makes it call
    // the query. With wheels down the throwing query might not be reached and the test would prove
    // nothing.
    car.wheelHasSurface = {false, false, false, false};
    session.Reset(car);
    // The return type has to be written out: the body just throws, so the lambda would otherwise
    // return void and not fit a query that yields an optional hit.
    const SegmentCollisionQuery failing = [](const RaceCameraSegment&) -> std::optional<RaceCameraSegmentHit> {
        throw std::runtime_error("scene gone");
    };
    EXPECT_THROW(session.Evaluate({car, failing}), std::runtime_error);
}

}  // namespace race_camera_session_test
