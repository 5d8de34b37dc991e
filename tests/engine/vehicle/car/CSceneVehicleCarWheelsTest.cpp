/*
 * Checks how a car gets its wheels from a definition and a solid, how tuning reaches the body's
 * mass layout and surface materials, and how wheel contacts, suspension and spin behave step by
 * step. CarBuiltFromSolid goes through the real wheel building, CarWithWheels gives ready wheels
 * without a body, and CarOnBody adds a body that takes forces and mass. Many expected values
 * repeat the engine's arithmetic in the same order and are compared bit for bit, so regrouping a
 * sum on either side can break a test.
 */
#include "engine/core/func/GmFunc.h"
#include "engine/core/math/GmBoxInertia.h"
#include "engine/game/vehicle_definition/VehicleWheelRestBounds.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/CPlugSurfaceMaterialLibrary.h"
#include "engine/solid/CPlugSolid.h"
#include "engine/vehicle/CSceneVehicleStruct.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"

#include "engine/vehicle/car/CarFixture.h"
#include "engine/vehicle/car/CarOnBody.h"
#include "support/math/GmBits.h"
#include "support/physics/CollisionSolids.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <bit>

namespace c_scene_vehicle_car_wheels_test {

using car_test::CarOnBody;
using car_test::CarWithWheels;
using car_test::ExposedCar;
using gm_test::Bits;
using gm_test::ExpectSameBits;
using Car = CSceneVehicleCar;
using Wheel = CSceneVehicleCar::SSimulationWheel;

// A solid whose wheel trees (ids 1 to 4, but for the one skipped) carry
// spheres of radius 0.4 with one material each, under a named root moved up
// by 0.1.
CMwNodRef<CPlugSolid> WheeledSolid(const CMwNodRef<CPlugMaterial>& material, u32 skipped = 4)
{
    std::vector<std::unique_ptr<CPlugTree>> wheels;
    for (u32 i = 0; i < 4; ++i) {
        // The index counts from 0 while the plug ids count from 1, so skipping 3 leaves out id 4.
        // The default of 4 is never reached by the loop and skips nothing.
        if (i == skipped) {
            continue;
        }
        // Indexes 0 and 3 lie at negative x, and 0 and 1 at the front. Index 2, for example, lands
        // at (0.8, 0.4, -1.25) relative to the root.
        std::unique_ptr<CPlugTree> wheel = physicstest::PlacedCollisionNode(
            physics_support::Translation(i == 0 || i == 3 ? -0.8f : 0.8f, 0.4f, i < 2 ? 1.5f : -1.25f),
            physicstest::Owned(physics_support::Sphere(0.4f)), material.Get());
        wheel->SetPlugId(CMwId::CreateFromNumber(i + 1));
        wheels.push_back(std::move(wheel));
    }
    // The root's own shift of 0.1 separates two frames: a wheel at 0.4 under the root sits at 0.5
    // in the solid. Without it, the force point and the rest point could not be told apart by
    // their height.
    std::unique_ptr<CPlugTree> root = physicstest::PlacedCollisionNode(physics_support::Translation(0.0f, 0.1f, 0.0f),
                                                                       nullptr, nullptr, std::move(wheels));
    root->SetPlugId(CMwId::CreateFromLocalName("Body"));
    return physicstest::SolidOwning(std::move(root));
}

// Fills the caller's definition in place and returns the same object, so the call can be nested in
// another. The order of the ids must match the tree order of WheeledSolid: front left, front
// right, rear right, rear left. The ids wrap after four, so a larger count stays inside the table.
CSceneVehicleStruct& FourWheelDefinition(CSceneVehicleStruct& definition, u32 count = 4)
{
    definition.SetSimulationWheelCount(count);
    const VehicleWheelSurfaceId ids[] = {VehicleWheelSurfaceId::FrontLeft, VehicleWheelSurfaceId::FrontRight,
                                         VehicleWheelSurfaceId::RearRight, VehicleWheelSurfaceId::RearLeft};
    for (u32 i = 0; i < count; ++i) {
        CSceneVehicleStruct::SSimulationWheel& wheel = definition.SimulationWheelAt(i);
        wheel.surfaceId = ids[i % 4];
        wheel.axle = i < 2 ? VehicleWheelAxle::Front : VehicleWheelAxle::Rear;
        // One wheel alone carries the flag, so a copy that mixed up the wheels would show in the
        // test.
        wheel.killsLateralSpeedOnContact = i == 3;
    }
    return definition;
}

// A car whose wheels are built from a definition of that many wheels and a
// wheeled solid lacking the skipped tree.
struct CarBuiltFromSolid {
    // Attaches the body first, then binds the definition, then hands over the solid; the wheels
    // are ready to inspect once the constructor returns. A definition count other than four or a
    // skipped tree gives the incomplete cases.
    explicit CarBuiltFromSolid(u32 definitionWheelCount = 4, u32 skippedTree = 4)
        : solid(WheeledSolid(physicstest::OwnMaterial(EPlugSurfaceMaterialId_Concrete), skippedTree))
    {
        car->AttachPhysicsItem(body.item);
        car->BindVehicleStruct(FourWheelDefinition(*definition, definitionWheelCount));
        car->SetSolid(solid.Get());
    }
    // Runs before the members are destroyed, so the car lets go of the item while the body still
    // exists.
    ~CarBuiltFromSolid() { car->DetachPhysicsItem(); }

    // Declared ahead of the car, and so destroyed after the fixture's reference to it is gone.
    physicstest::RigidBody body;
    CMwNodRef<ExposedCar> car = MakeMwNod<ExposedCar>();
    CMwNodRef<CSceneVehicleStruct> definition = MakeMwNod<CSceneVehicleStruct>();
    CMwNodRef<CPlugSolid> solid;
};

TEST(CSceneVehicleCarWheels, TheSolidGivesEachWheelItsTreeRadiusAndForcePoint)
{
    CarBuiltFromSolid built;
    const ExposedCar& car = *built.car;
    ASSERT_EQ(car.WheelGetCount(), 4u);
    for (u32 i = 0; i < 4; ++i) {
        const Wheel& wheel = car.WheelAt(i);
        ASSERT_NE(wheel.surfaceHandler.Tree(), nullptr) << i;
        // The tree is matched to its wheel by plug id, which is the wheel's index plus one.
        EXPECT_EQ(wheel.surfaceHandler.Tree()->PlugId(), CMwId::CreateFromNumber(i + 1));
        EXPECT_EQ(wheel.rollingRadius, 0.4f);
        EXPECT_EQ(wheel.axle, i < 2 ? VehicleWheelAxle::Front : VehicleWheelAxle::Rear);
        EXPECT_EQ(wheel.killsLateralSpeedOnContact, i == 3);
        // The force acts at the tree's place in the whole solid.
        EXPECT_EQ(wheel.forceApplicationPoint.y, 0.4f + 0.1f);
        // The rest point is measured under the root, so the root's 0.1 is absent here though it is
        // part of the force point above.
        EXPECT_EQ(wheel.surfaceHandler.RestPoint().y, 0.4f);
    }
    EXPECT_EQ(car.GetWheelFromSurfaceTree(car.WheelAt(2).surfaceHandler.Tree()), 2u);
}

TEST(CSceneVehicleCarWheels, ADefinitionWithoutFourWheelsBuildsNone)
{
    // Three valid wheels in the definition still give a count of zero, not three: the car takes
    // the full set or none.
    CarBuiltFromSolid built(3);
    EXPECT_EQ(built.car->WheelGetCount(), 0u);
}

TEST(CSceneVehicleCarWheels, AWheelWithoutTreeKeepsItsRadiusAndActsAtTheOrigin)
{
    // The definition still lists four wheels, but the solid has no tree with id 4, so the last
    // wheel is built without a shape to read from.
    CarBuiltFromSolid built(4, 3);
    const ExposedCar& car = *built.car;
    ASSERT_EQ(car.WheelGetCount(), 4u);
    EXPECT_EQ(car.WheelAt(3).surfaceHandler.Tree(), nullptr);
    // No sphere supplies the 0.4 here, so the radius is the one the wheel had before the solid was
    // read.
    EXPECT_EQ(car.WheelAt(3).rollingRadius, 1.0f);
    ExpectSameBits(car.WheelAt(3).forceApplicationPoint, GmVec3::Zero());
    // A null tree matches the first wheel without one.
    EXPECT_EQ(car.GetWheelFromSurfaceTree(nullptr), 3u);
}

TEST(CSceneVehicleCarWheels, TheTuningSetsTheBodysMassLayout)
{
    CarOnBody fixture;
    CSceneVehicleCarTuningBodyAirResponse& body = fixture.tuning.bodyAirResponse;
    body.solidPhysicalMass = 900.0f;
    body.solidInertiaMass = 3.0f;
    body.solidInertiaBoxSize = {1.0f, 0.5f, 2.0f};
    body.solidCenterZHalfExtentScale = 0.25f;
    body.solidCenterYOffset = 0.3f;
    body.solidPhysicalResponseCoefB = 0.7f;
    body.groundedSolidFeedback1 = 1.5f;
    fixture.tuning.steering.slowDownScale = 0.6f;
    fixture.tuning.gearedDrive.input.engineInputMaximum = 0.9f;
    // Carries the edited settings over to the body's parameters and to the car's own state. Both
    // are read back below, so the edits have to come before this call.
    fixture.car->UpdateParamsFromTuning();

    const CPlugPhysicalParameters& parameters = fixture.Solid().Physical().Parameters();
    EXPECT_EQ(parameters.mass, 900.0f);
    EXPECT_EQ(parameters.vehicleContactFeedbackScale, 1.5f);
    EXPECT_EQ(parameters.linearFluidFriction, 0.0f);
    EXPECT_EQ(parameters.physicalResponseCoefA, 0.0f);
    EXPECT_EQ(parameters.physicalResponseCoefB, 0.7f);
    // Wheels at x +-0.8, y 0.35, z 1.4 and -1.2, radius 0.35.
    const float halfZ = (1.4f - -1.2f) * 0.5f;
    // The y is the mean of wheel height minus radius, here 0, plus the offset 0.3. The z is the
    // middle of the axles, (1.4 - 1.2) / 2 = 0.1, plus a quarter of the half span 1.3, which gives
    // 0.425. The chain of zeros keeps the order of the engine's sum.
    ExpectSameBits(parameters.localCenterOfMass,
                   {0.0f, (1.0f / 4.0f) * ((((0.35f - 0.35f) + 0.0f) + 0.0f) + 0.0f) + 0.3f,
                    (1.4f + -1.2f) * 0.5f + 0.25f * halfZ});
    // Inverse inertia of a solid box, 12 / (m * (b² + c²)). The box size in the tuning is in half
    // extents, so (1, 0.5, 2) becomes edges of 2, 1 and 4. With mass 3 the factor is 4, giving
    // about 4/17 for x, 4/20 for y and 4/5 for z.
    const float k = (1.0f / 3.0f) * 12.0f;
    EXPECT_EQ(Bits(parameters.impulseInertia.basisX.x), Bits(k / (1.0f * 1.0f + 4.0f * 4.0f)));
    EXPECT_EQ(Bits(parameters.impulseInertia.basisY.y), Bits(k / (4.0f * 4.0f + 2.0f * 2.0f)));
    EXPECT_EQ(Bits(parameters.impulseInertia.basisZ.z), Bits(k / (2.0f * 2.0f + 1.0f * 1.0f)));
    EXPECT_EQ(parameters.impulseInertia.basisX.y, 0.0f);

    const Car::RuntimeClone state = fixture.car->CaptureRuntimeClone();
    // The span is the full distance between the axles, twice the half extent: 2.6.
    EXPECT_EQ(state.gearedDrive.wheelLongitudinalSpan, halfZ + halfZ);
    EXPECT_EQ(state.gearedDrive.activeSteerSlowDownScale, 0.6f);
    EXPECT_EQ(state.engine.engineInputMax, 0.9f);
}

TEST(CSceneVehicleCarWheels, TheBodyLayoutIsTheSharedOneBitForBit)
{
    CarOnBody fixture;
    // Gives the wheels unequal heights and radii, from 0.3 and 0.33 up to 0.33 and 0.345. The
    // terms of the mean are then no longer zero, and a different order of adding could show in the
    // last bits.
    for (u32 i = 0; i < 4; ++i) {
        GmIso4 rest = fixture.car->WheelAt(i).surfaceHandler.RestPose();
        rest.translation.y = 0.3f + 0.01f * static_cast<float>(i);
        fixture.car->WheelAt(i).surfaceHandler.SetRestPose(rest);
        fixture.car->WheelAt(i).rollingRadius = 0.33f + 0.005f * static_cast<float>(i);
    }
    const CSceneVehicleCarTuningBodyAirResponse& body = fixture.tuning.bodyAirResponse;
    fixture.car->UpdateParamsFromTuning();

    VehicleWheelRestBounds bounds;
    // The wheels are added in index order; float sums depend on the order, and the results are
    // compared by bits.
    for (u32 i = 0; i < 4; ++i) {
        bounds.Add(fixture.car->WheelAt(i).surfaceHandler.RestPoint(), fixture.car->WheelAt(i).rollingRadius);
    }
    const CPlugPhysicalParameters& parameters = fixture.Solid().Physical().Parameters();
    ExpectSameBits(parameters.localCenterOfMass,
                   bounds.CenterOfMass(body.solidCenterZHalfExtentScale, body.solidCenterYOffset));
    ExpectSameBits(parameters.impulseInertia, GmBoxInverseInertia(body.solidInertiaMass, body.solidInertiaBoxSize));
}

TEST(CSceneVehicleCarWheels, ASingleMaterialWheelTakesTheTuningsMaterial)
{
    CarOnBody fixture;
    const CMwNodRef<CPlugMaterial> own = physicstest::OwnMaterial(EPlugSurfaceMaterialId_Concrete);
    const CMwNodRef<CPlugSurface> single = MakeMwNod<CPlugSurface>();
    single->AttachSingleMaterial(own.Get());
    const CMwNodRef<CPlugSurface> pair = MakeMwNod<CPlugSurface>();
    // Two slots make this surface a multi-material one, even though only the first is given a
    // material.
    pair->SetMaterialCount(2);
    pair->SetMaterialAt(0, own.Get());
    fixture.trees[0]->SetSurface(single.Get());
    fixture.trees[1]->SetSurface(pair.Get());

    // The Count value names no material and works as "leave the wheel's own material alone".
    fixture.tuning.contactResponse.singleMaterial = EPlugSurfaceMaterialId_Count;
    fixture.car->UpdateParamsFromTuning();
    EXPECT_EQ(single->MaterialAt(0), own.Get());

    fixture.tuning.contactResponse.singleMaterial = EPlugSurfaceMaterialId_Rubber;
    fixture.car->UpdateParamsFromTuning();
    // The replacement is the library's shared default for the id, compared by pointer. The
    // two-slot surface below keeps its own material under the same tuning.
    EXPECT_EQ(single->MaterialAt(0), PlugSurfaceMaterials().Default(EPlugSurfaceMaterialId_Rubber));
    EXPECT_EQ(pair->MaterialAt(0), own.Get());
}

TEST(CSceneVehicleCarWheels, QueriesReadTheContactingWheels)
{
    CarWithWheels fixture;
    ExposedCar& car = *fixture.car;
    EXPECT_EQ(car.IsGroundContact(), 0);
    EXPECT_EQ(car.AreAllWheelsAirborne(), 1);
    // With no wheel touching, the answer is 0: the query needs at least one contact and does not
    // hold for an empty set.
    EXPECT_EQ(car.IsAllWheelGroundContactId(EPlugSurfaceMaterialId_Dirt), 0);

    Wheel::SRealTimeState& second = car.WheelAt(1).realTimeState;
    second.contactPresent = true;
    second.contactMaterial = EPlugSurfaceMaterialId_Dirt;
    second.peerZAxisInCarLocal = {0.0f, 0.0f, -1.0f};
    second.peerCorpusId = CHmsCorpusId::FromValue(7);
    EXPECT_EQ(car.IsGroundContact(), 1);
    EXPECT_EQ(car.AreAllWheelsAirborne(), 0);
    // Three wheels are still in the air. The query compares the touching wheels and ignores the
    // others.
    EXPECT_EQ(car.IsAllWheelGroundContactId(EPlugSurfaceMaterialId_Dirt), 1);

    // The starting values 9 and 3 act as markers: a failed lookup must leave both outputs as they
    // were, and a successful one must overwrite both.
    GmVec3 axis{9.0f, 9.0f, 9.0f};
    CHmsCorpusId id = CHmsCorpusId::FromValue(3);
    EXPECT_EQ(car.IsGroundContactId(EPlugSurfaceMaterialId_Turbo, axis, id), 0);
    EXPECT_EQ(axis.x, 9.0f);
    EXPECT_EQ(id.Value(), 3u);
    EXPECT_EQ(car.IsGroundContactId(EPlugSurfaceMaterialId_Dirt, axis, id), 1);
    ExpectSameBits(axis, {0.0f, 0.0f, -1.0f});
    EXPECT_EQ(id.Value(), 7u);

    // Wheel 3 now touches without having been given dirt, so one mismatch among the touching
    // wheels is enough to turn the answer to 0.
    car.WheelAt(3).realTimeState.contactPresent = true;
    EXPECT_EQ(car.IsAllWheelGroundContactId(EPlugSurfaceMaterialId_Dirt), 0);
    // The fixture bound a tree to each of its four wheels, so a null tree matches none of them.
    EXPECT_EQ(car.GetWheelFromSurfaceTree(nullptr), Car::NoWheel);
}

TEST(CSceneVehicleCarWheels, TheTopSpeedOfTwoHundredIsExact)
{
    CarWithWheels fixture;
    // The setting is in metres per second and GetMaxSpeed answers in kilometres per hour. Dividing
    // by 3.6 rounds to 55.555557, and the way back has to land on 200 exactly.
    fixture.tuning.engineSpeedNorm = 200.0f / 3.6f;
    EXPECT_EQ(Bits(fixture.tuning.engineSpeedNorm), Bits(55.555557f));
    EXPECT_EQ(Bits(fixture.car->GetMaxSpeed()), Bits(200.0f));
}

TEST(CSceneVehicleCarSuspension, FollowingAtRestChangesNothing)
{
    CarWithWheels fixture;
    fixture.tuning.wheelForceMode = CSceneVehicleCarWheelForceMode_FollowAbsorb;
    fixture.tuning.suspension.wheelRestDamperAbsorb = 0.1f;
    Wheel& wheel = fixture.car->WheelAt(0);
    wheel.realTimeState.damperAbsorb = 0.1f;
    // A leftover speed that must not survive: in this mode the velocity is worked out from the
    // change in absorb, which is zero at rest.
    wheel.realTimeState.damperVelocity = 3.0f;
    fixture.car->WheelIntegrate(wheel, 0.01f);
    EXPECT_EQ(wheel.realTimeState.damperAbsorb, 0.1f);
    EXPECT_EQ(Bits(wheel.realTimeState.damperVelocity), Bits(0.0f));
    // A larger absorb lowers the wheel from its rest height: 0.35 - 0.1 = 0.25. The handler's
    // point and the bound tree must both move.
    EXPECT_EQ(wheel.surfaceHandler.CurrentPoint().y, 0.35f - 0.1f);
    EXPECT_EQ(fixture.trees[0]->LocalIso().translation.y, 0.35f - 0.1f);
}

TEST(CSceneVehicleCarSuspension, FollowingSwallowsThePushOutAndMeasuresFromTheOldAbsorb)
{
    CarWithWheels fixture;
    fixture.tuning.wheelForceMode = CSceneVehicleCarWheelForceMode_FollowAbsorbWithImpulse;
    fixture.tuning.suspension.wheelRestDamperAbsorb = 0.1f;
    fixture.tuning.suspension.wheelAbsorbFollowCoef = 5.0f;
    Wheel& wheel = fixture.car->WheelAt(0);
    wheel.realTimeState.damperAbsorb = 0.1f;
    wheel.realTimeState.maxReplacementY = 0.04f;
    fixture.car->WheelIntegrate(wheel, 0.01f);
    // The push-out is taken off at once: 0.1 - 0.04 = 0.06. The wheel then moves back toward rest
    // by 0.04 * 0.01 * 5 = 0.002, ending at 0.062.
    const float base = 0.1f - 0.04f;
    const float target = ((0.1f - base) * 0.01f) * 5.0f + base;
    EXPECT_EQ(Bits(wheel.realTimeState.damperAbsorb), Bits(target));
    // Measured from the absorb before the push-out, (0.062 - 0.1) / 0.01 = -3.8. Measuring from
    // the 0.06 base would give +0.2 instead.
    EXPECT_EQ(Bits(wheel.realTimeState.damperVelocity), Bits((target - 0.1f) / 0.01f));
    // The push-out is used up by the step; left in place, it would be taken off again on the next
    // one.
    EXPECT_EQ(wheel.realTimeState.maxReplacementY, 0.0f);
    EXPECT_EQ(Bits(wheel.surfaceHandler.CurrentPoint().y), Bits(0.35f + -target));
}

TEST(CSceneVehicleCarSuspension, ADirectSpringStartsFromTheCompressedValue)
{
    CarWithWheels fixture;
    fixture.tuning.wheelForceMode = CSceneVehicleCarWheelForceMode_DirectSpring;
    CSceneVehicleCarTuningSuspension& suspension = fixture.tuning.suspension;
    suspension.wheelRestDamperAbsorb = 0.1f;
    suspension.wheelSpringCoef = 400.0f;
    suspension.wheelDamperCoef = 20.0f;
    Wheel& wheel = fixture.car->WheelAt(0);
    wheel.realTimeState.damperAbsorb = 0.12f;
    wheel.realTimeState.damperVelocity = 0.5f;
    wheel.realTimeState.maxReplacementY = 0.05f;
    fixture.car->WheelIntegrate(wheel, 0.01f);

    // The spring sees the wheel after the push-out, at 0.07. Acceleration is 0.03 * 400 - 20 * 0.5
    // = 2, so the speed becomes 0.52. The position then uses this new speed, not the old 0.5: 0.07
    // + 0.0052 = 0.0752.
    const float compressed = 0.12f - 0.05f;
    const float acceleration = (0.1f - compressed) * 400.0f - 20.0f * 0.5f;
    const float velocity = acceleration * 0.01f + 0.5f;
    const float absorb = 0.01f * velocity + compressed;
    EXPECT_EQ(Bits(wheel.realTimeState.damperVelocity), Bits(velocity));
    EXPECT_EQ(Bits(wheel.realTimeState.damperAbsorb), Bits(absorb));
    EXPECT_EQ(wheel.realTimeState.maxReplacementY, 0.0f);
    EXPECT_EQ(Bits(fixture.trees[0]->LocalIso().translation.y), Bits(0.35f + -absorb));
}

TEST(CSceneVehicleCarSuspension, SpringForcesActOnlyForAContactingWheel)
{
    CarOnBody fixture;
    CSceneVehicleCarTuningSuspension& suspension = fixture.tuning.suspension;
    suspension.wheelRestDamperAbsorb = 0.2f;
    suspension.wheelSpringCoef = 100.0f;
    suspension.wheelStaticSpringScale = 0.5f;
    suspension.wheelDamperCoef = 10.0f;
    Wheel& wheel = fixture.car->WheelAt(0);
    wheel.realTimeState.damperAbsorb = 0.1f;
    wheel.realTimeState.damperVelocity = 0.25f;
    wheel.forceApplicationPoint = {1.0f, 0.0f, 0.0f};

    // The wheel is off its rest absorb but has no contact, so the spring must add nothing.
    fixture.car->WheelAddForceToVehicle(wheel);
    GmVec3 savedForce;
    GmVec3 savedImpulse;
    fixture.car->SaveAndClearAccumulatedFeedback(savedForce, savedImpulse);
    ExpectSameBits(savedForce, GmVec3::Zero());

    struct Case {
        CSceneVehicleCarWheelForceMode mode;
        float force;
    };
    wheel.realTimeState.contactPresent = true;
    // The direct spring uses the static scale and no damper here: 0.1 * 50 = 5. Both follow modes
    // use the full spring less the damper: 0.1 * 100 - 10 * 0.25 = 7.5. The value 3, which matches
    // none of these modes, gives no force.
    for (const Case& c : {Case{CSceneVehicleCarWheelForceMode_DirectSpring, (0.2f - 0.1f) * (100.0f * 0.5f)},
                          Case{CSceneVehicleCarWheelForceMode_FollowAbsorb, (0.2f - 0.1f) * 100.0f - 10.0f * 0.25f},
                          Case{CSceneVehicleCarWheelForceMode_FollowAbsorbWithImpulse,
                               (0.2f - 0.1f) * 100.0f - 10.0f * 0.25f},
                          Case{static_cast<CSceneVehicleCarWheelForceMode>(3), 0.0f}}) {
        fixture.tuning.wheelForceMode = c.mode;
        // Starts the mode from zero force and torque, so the body's reading below is this mode's
        // share alone. The car's own feedback is cleared by the save call.
        fixture.body.dyna.SetForce(GmVec3::Zero());
        fixture.body.dyna.SetTorque(GmVec3::Zero());
        fixture.car->WheelAddForceToVehicle(wheel);
        fixture.car->SaveAndClearAccumulatedFeedback(savedForce, savedImpulse);
        ExpectSameBits(savedForce, {0.0f, c.force, 0.0f});
        // The same force must reach both the car's saved feedback and the rigid body.
        EXPECT_EQ(Bits(fixture.body.dyna.GetForce().y), Bits(c.force)) << c.mode;
    }
}

TEST(CSceneVehicleCarWheelSpin, TheSpinAngleWrapsIntoItsPeriod)
{
    Wheel::SRealTimeState state;
    state.ResetSimulationState();
    // Starts 1 short of the period and turns by 200 * 0.01 = 2, so the angle passes the end and
    // comes out near 1.
    state.wheelSpinAngle = SceneVehicleMath::WheelSpinAnglePeriod - 1.0f;
    state.wheelAngularSpeed = 200.0f;
    state.Integrate(0.01f);
    EXPECT_GE(state.wheelSpinAngle, 0.0f);
    EXPECT_LT(state.wheelSpinAngle, SceneVehicleMath::WheelSpinAnglePeriod);
    EXPECT_EQ(Bits(state.wheelSpinAngle),
              Bits(GmFunc::Mod(200.0f * 0.01f + (SceneVehicleMath::WheelSpinAnglePeriod - 1.0f), 0.0f,
                               SceneVehicleMath::WheelSpinAnglePeriod)));
    EXPECT_EQ(SceneVehicleMath::WheelSpinAnglePeriod, 1608.4954833984375f);
}

TEST(CSceneVehicleCarWheelSpin, TheContactNormalIsNormalisedIntoTheContactFrame)
{
    Wheel::SRealTimeState state;
    state.ResetSimulationState();
    state.accumulatedContactNormal = {0.0f, 2.0f, 0.0f};
    state.targetVisualSteerAngle = 0.015f;
    state.Integrate(0.01f);
    ExpectSameBits(state.accumulatedContactNormal, {0.0f, 1.0f, 0.0f});
    GmMat3 frame;
    // The zero is written with a minus because the frames are compared by bits, where the sign of
    // a zero counts.
    frame.SetUpVandDOV({0.0f, 1.0f, 0.0f}, {0.0f, -0.0f, 1.0f});
    ExpectSameBits(state.contactFrame, frame);
    // One radian per second, never past the target.
    EXPECT_EQ(state.currentVisualSteerAngle, 0.01f);
    state.Integrate(0.01f);
    // A full second step would reach 0.02; the angle stops at the target instead.
    EXPECT_EQ(state.currentVisualSteerAngle, 0.015f);
}

TEST(CSceneVehicleCarWheelSpin, ABrakedWheelInTheAirSpinsDownToRest)
{
    CarWithWheels fixture;
    ExposedCar& car = *fixture.car;
    car.ApplyControlInput({0.0f, 1.0f, 0.0f});
    Wheel& wheel = car.WheelAt(2);
    wheel.realTimeState.wheelAngularSpeed = 50.0f;
    float expected = 50.0f;
    // The brake takes off 100 per second, 1 per step, so 50 is used up after about 50 steps. The
    // remaining steps show that the wheel stays at rest and does not start turning backwards.
    for (int step = 0; step < 60; ++step) {
        car.WheelUpdateSpeedFromVehicleSpeed(wheel, 0.0f, 0.01f);
        expected = -100.0f * 0.01f + expected;
        if (expected < 0.0f) {
            expected = 0.0f;
        }
        ASSERT_EQ(Bits(wheel.realTimeState.wheelAngularSpeed), Bits(expected)) << step;
    }
    EXPECT_EQ(wheel.realTimeState.wheelAngularSpeed, 0.0f);
}

TEST(CSceneVehicleCarWheelSpin, TheWheelFollowsTheGroundThePedalOrCoasts)
{
    CarWithWheels fixture;
    ExposedCar& car = *fixture.car;
    Wheel& wheel = car.WheelAt(0);

    wheel.realTimeState.contactPresent = true;
    car.WheelUpdateSpeedFromVehicleSpeed(wheel, 7.0f, 0.01f);
    // On the ground the wheel rolls without slip: speed over radius, 7 / 0.35 = 20.
    EXPECT_EQ(wheel.realTimeState.wheelAngularSpeed, 7.0f / 0.35f);

    wheel.realTimeState.contactPresent = false;
    car.ApplyControlInput({0.5f, 0.0f, 0.0f});
    // In the air with half throttle, one step raises 99.5 to 100, although the vehicle speed
    // passed in is 0.
    wheel.realTimeState.wheelAngularSpeed = 99.5f;
    car.WheelUpdateSpeedFromVehicleSpeed(wheel, 0.0f, 0.01f);
    EXPECT_EQ(wheel.realTimeState.wheelAngularSpeed, 100.0f);

    car.VehicleFreeWheelingSet(1);
    car.WheelUpdateSpeedFromVehicleSpeed(wheel, 0.0f, 0.01f);
    // Free-wheeling wins over the throttle, which is still at 0.5, and the speed decays by a
    // factor. The product is formed in double and rounded to float once; a float product could
    // differ in the last bit.
    EXPECT_EQ(Bits(wheel.realTimeState.wheelAngularSpeed), Bits(static_cast<float>(100.0 * 0.9950000047683716)));
}

}  // namespace c_scene_vehicle_car_wheels_test
