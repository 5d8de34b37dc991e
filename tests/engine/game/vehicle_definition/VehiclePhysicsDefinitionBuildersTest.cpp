/*
 * Checks the two builders that turn a vehicle's parsed sources into a wheel set and into rigid
 * body parameters. Three fixtures make a complete solid, contact settings and tuning; a positive
 * test per builder compares the result with them, mostly by float encoding rather than by value.
 * The refusal tests start from the same complete fixtures, spoil one thing per case and expect an
 * empty optional. A change to a fixture value therefore reaches the positive tests, whose expected
 * numbers are worked out by hand.
 */
#include "engine/game/vehicle_definition/VehiclePhysicsDefinitionBuilders.h"

#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace vehicle_physics_definition_builders_test {

using gm_test::Bits;
using gm_test::ExpectSameBits;

// The two non-finite values the refusal cases put into otherwise good fields. NaN compares false
// with everything, so a plain range check written as a rejection can let it through.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Slot order goes round the car: front left, front right, rear right, rear left. The fixtures rely
// on it, with i < 2 meaning front and slots 0 and 3 meaning left.
constexpr VehicleWheelSurfaceId kSurfaceIds[] = {VehicleWheelSurfaceId::FrontLeft, VehicleWheelSurfaceId::FrontRight,
                                                 VehicleWheelSurfaceId::RearRight, VehicleWheelSurfaceId::RearLeft};
constexpr VehicleCollisionRole kRoles[] = {VehicleCollisionRole::FrontLeftWheel, VehicleCollisionRole::FrontRightWheel,
                                           VehicleCollisionRole::RearRightWheel, VehicleCollisionRole::RearLeftWheel};

// Four wheels as the solid reader leaves them: canonical ids and roles, the
// default grip, all resting at y 0.5 with radius 0.25.
ReplayVehicleSolidDefinition FourWheelSolid()
{
    ReplayVehicleSolidDefinition solid;
    for (u32 i = 0; i < 4; ++i) {
        VehicleWheelDefinition wheel;
        wheel.surfaceId = kSurfaceIds[i];
        wheel.collisionRole = kRoles[i];
        wheel.rollingRadius = 0.25f;
        wheel.restSurfacePose.SetIdentity();
        // Left wheels sit at x -0.75 and right ones at 0.75, front at z 1.5 and rear at -1. The
        // uneven z values put the middle of the wheelbase at 0.25, not 0, so a centre of mass that
        // ignores the wheels shows up.
        wheel.restSurfacePose.translation = {i == 0 || i == 3 ? -0.75f : 0.75f, 0.5f, i < 2 ? 1.5f : -1.0f};
        wheel.forceApplicationPoint = wheel.restSurfacePose.translation;
        wheel.initialSurfacePoint = wheel.restSurfacePose.translation;
        solid.wheels[i] = wheel;
    }
    return solid;
}

// Front wheels steer; only the rear left one kills side speed.
ReplayVehicleSourceDefinition ContactSettings()
{
    ReplayVehicleSourceDefinition source;
    for (u32 i = 0; i < 4; ++i) {
        // One flagged wheel out of four makes the settings asymmetric, so a setting applied to the
        // wrong wheel is noticed.
        source.wheelContactSettings[i] =
            VehicleWheelContactSettings{kSurfaceIds[i], i == 3, i < 2 ? VehicleWheelAxle::Front : VehicleWheelAxle::Rear};
    }
    return source;
}

// Defaults with the fields under test overwritten. The values differ from one another, so a
// builder that reads the wrong field gives a visibly wrong result.
ReplayVehicleTuningDefinition BodyTuning()
{
    ReplayVehicleTuningDefinition tuning = MakeDefaultVehicleTuningDefinition();
    ReplayVehicleTuningBodyAirResponse& body = tuning.bodyAirResponse;
    body.solidPhysicalMass = 1200.0f;
    body.solidInertiaMass = 3.0f;
    body.solidInertiaBoxSize = {1.0f, 0.5f, 2.0f};
    body.solidCenterZHalfExtentScale = 0.25f;
    body.solidCenterYOffset = 0.125f;
    body.solidPhysicalResponseCoefB = 0.7f;
    body.groundedSolidFeedback1 = 1.5f;
    tuning.suspension.wheelRestDamperAbsorb = 0.1f;
    return tuning;
}

// The solid fixture never sets the axle or the side speed flag, so the values checked below have
// to come from the contact settings, while poses, radius and points must pass through from the
// solid unchanged.
TEST(BuildVehicleWheelSetDefinition, TakesTheGripFromThePackAndTheRestAbsorbFromTheTuning)
{
    const ReplayVehicleSolidDefinition solid = FourWheelSolid();
    const std::optional<VehicleWheelSetDefinition> set =
        BuildVehicleWheelSetDefinition(solid, BodyTuning(), ContactSettings());
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ(Bits(set->restDamperAbsorb), Bits(0.1f));
    for (u32 i = 0; i < 4; ++i) {
        const VehicleWheelDefinition& wheel = set->wheels[i];
        EXPECT_EQ(wheel.axle, i < 2 ? VehicleWheelAxle::Front : VehicleWheelAxle::Rear) << i;
        EXPECT_EQ(wheel.killsLateralSpeedOnContact, i == 3) << i;
        EXPECT_EQ(wheel.surfaceId, kSurfaceIds[i]);
        EXPECT_EQ(wheel.collisionRole, kRoles[i]);
        EXPECT_EQ(Bits(wheel.rollingRadius), Bits(0.25f));
        ExpectSameBits(wheel.restSurfacePose, solid.wheels[i]->restSurfacePose);
        ExpectSameBits(wheel.forceApplicationPoint, solid.wheels[i]->forceApplicationPoint);
        ExpectSameBits(wheel.initialSurfacePoint, solid.wheels[i]->initialSurfacePoint);
    }
}

using Solid = ReplayVehicleSolidDefinition;
using Tuning = ReplayVehicleTuningDefinition;
using Source = ReplayVehicleSourceDefinition;

// One refusal case: the text printed when it fails, and the change that breaks the sources. A case
// gets all three sources but normally touches one.
struct Spoiled {
    std::string what;
    std::function<void(Solid&, Tuning&, Source&)> spoil;
};

// A complete vehicle's sources with one thing spoiled.
struct SpoiledSources {
    // Member initializers run before the constructor body, even though the members are declared
    // below it, so the change is applied to complete sources.
    explicit SpoiledSources(const Spoiled& spoiled) { spoiled.spoil(solid, tuning, source); }

    Solid solid = FourWheelSolid();
    Tuning tuning = BodyTuning();
    Source source = ContactSettings();
};

// Besides absent entries and non-finite numbers, the builder must refuse identities that disagree:
// each slot has one surface id and one role, and the setting in that slot must name the same
// surface.
TEST(BuildVehicleWheelSetDefinition, RefusesWhatCannotMakeFourCanonicalWheels)
{
    const std::vector<Spoiled> cases{
        {"a missing wheel", [](Solid& s, Tuning&, Source&) { s.wheels[2].reset(); }},
        {"a missing contact setting", [](Solid&, Tuning&, Source& c) { c.wheelContactSettings[1].reset(); }},
        {"a NaN rest absorb", [](Solid&, Tuning& t, Source&) { t.suspension.wheelRestDamperAbsorb = kNaN; }},
        {"an infinite rest absorb",
         [](Solid&, Tuning& t, Source&) { t.suspension.wheelRestDamperAbsorb = -kInfinity; }},
        {"a setting for another surface",
         [](Solid&, Tuning&, Source& c) { c.wheelContactSettings[0]->surfaceId = VehicleWheelSurfaceId::FrontRight; }},
        // Setting and wheel agree, but not with the slot.
        {"rear wheels swapped",
         [](Solid& s, Tuning&, Source& c) {
             // Swapping both arrays keeps each setting matched to its wheel. Slot 2 then holds the
             // rear left wheel and its own setting, so only a comparison with the fixed slot order
             // can refuse it.
             std::swap(s.wheels[2], s.wheels[3]);
             std::swap(c.wheelContactSettings[2], c.wheelContactSettings[3]);
         }},
        {"a wheel without its role",
         [](Solid& s, Tuning&, Source&) { s.wheels[1]->collisionRole = VehicleCollisionRole::BodyMain; }},
        {"an infinite radius", [](Solid& s, Tuning&, Source&) { s.wheels[0]->rollingRadius = kInfinity; }},
    };
    for (const Spoiled& c : cases) {
        const SpoiledSources s(c);
        EXPECT_FALSE(BuildVehicleWheelSetDefinition(s.solid, s.tuning, s.source).has_value()) << c.what;
    }
}

// Mass, step distance and force scale are copied from the tuning, while the centre of mass and the
// inverse inertia are computed.
TEST(BuildVehicleDynaDefinition, LaysTheBodyOutFromTheWheelsAndTheTuning)
{
    const std::optional<ReplayDynaParameters> parameters = BuildVehicleDynaDefinition(BodyTuning(), FourWheelSolid());
    ASSERT_TRUE(parameters.has_value());
    EXPECT_EQ(Bits(parameters->mass), Bits(1200.0f));
    // Encoding 0 is positive zero only; negative zero has its sign bit set and would fail here.
    EXPECT_EQ(Bits(parameters->linearDampingScale), 0u);
    EXPECT_EQ(Bits(parameters->angularDampingScale), 0u);
    EXPECT_EQ(Bits(parameters->maxStepDistance), Bits(0.7f));
    EXPECT_EQ(Bits(parameters->forceScale), Bits(1.5f));
    // Wheels level at 0.5 with radius 0.25: the mean bottom 0.25, raised by
    // 0.125; z between 1.5 and -1 moved by a quarter of the half length.
    ExpectSameBits(parameters->localCenterOfMass, {0.0f, 0.375f, 0.25f + 0.25f * 1.25f});
    // Inverse inertia of a solid box is 12 / (mass * (b*b + c*c)). With inertia mass 3 the common
    // factor is about 4. It is written as reciprocal first, then times 12, because the comparison
    // is by bits and another order may round differently.
    const float k = (1.0f / 3.0f) * 12.0f;
    GmMat3 inertia;
    // The tuning's box (1, 0.5, 2) is doubled to sides 2, 1 and 4. The sums of squares are 17, 20
    // and 5, giving about 0.235, 0.2 and 0.8 on the diagonal.
    inertia.SetDiagonal(k / (1.0f * 1.0f + 4.0f * 4.0f), k / (4.0f * 4.0f + 2.0f * 2.0f),
                        k / (2.0f * 2.0f + 1.0f * 1.0f));
    ExpectSameBits(parameters->inverseBodyInertia, inertia);
}

TEST(BuildVehicleDynaDefinition, RefusesAMissingWheelAZeroInertiaMassAndValuesThatAreNotFinite)
{
    // The last case is finite and not zero, yet its reciprocal is about 1e38, and twelve times
    // that exceeds the largest float, about 3.4e38. Checking the inputs alone would miss it, so
    // the result has to be checked too. Negative zero equals zero in a comparison, though its bits
    // differ.
    const std::vector<Spoiled> cases{
        {"a missing wheel", [](Solid& s, Tuning&, Source&) { s.wheels[3].reset(); }},
        {"a zero inertia mass", [](Solid&, Tuning& t, Source&) { t.bodyAirResponse.solidInertiaMass = 0.0f; }},
        {"a negative zero inertia mass",
         [](Solid&, Tuning& t, Source&) { t.bodyAirResponse.solidInertiaMass = -0.0f; }},
        // An infinite mass or box would give a finite but empty inertia.
        {"an infinite inertia mass",
         [](Solid&, Tuning& t, Source&) { t.bodyAirResponse.solidInertiaMass = kInfinity; }},
        {"an infinite inertia box",
         [](Solid&, Tuning& t, Source&) { t.bodyAirResponse.solidInertiaBoxSize.z = kInfinity; }},
        {"a NaN mass", [](Solid&, Tuning& t, Source&) { t.bodyAirResponse.solidPhysicalMass = kNaN; }},
        {"a NaN centre offset", [](Solid&, Tuning& t, Source&) { t.bodyAirResponse.solidCenterYOffset = kNaN; }},
        {"a NaN step distance",
         [](Solid&, Tuning& t, Source&) { t.bodyAirResponse.solidPhysicalResponseCoefB = kNaN; }},
        {"an infinite force scale",
         [](Solid&, Tuning& t, Source&) { t.bodyAirResponse.groundedSolidFeedback1 = kInfinity; }},
        {"a NaN rest height", [](Solid& s, Tuning&, Source&) { s.wheels[1]->restSurfacePose.translation.y = kNaN; }},
        {"an infinite radius", [](Solid& s, Tuning&, Source&) { s.wheels[2]->rollingRadius = kInfinity; }},
        {"an inertia that overflows",
         [](Solid&, Tuning& t, Source&) { t.bodyAirResponse.solidInertiaMass = 1.0e-38f; }},
    };
    for (const Spoiled& c : cases) {
        const SpoiledSources s(c);
        EXPECT_FALSE(BuildVehicleDynaDefinition(s.tuning, s.solid).has_value()) << c.what;
    }
}

}  // namespace vehicle_physics_definition_builders_test
