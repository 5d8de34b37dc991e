/*
 * Checks the default values of the vehicle definitions and the rules that decide when their parts
 * count as complete. Floats are compared by bit pattern where the exact value matters. The
 * collision model, wheel set, source and solid are filled step by step or spoiled one field at a
 * time, and the completeness queries are asked in between.
 */
#include "engine/game/vehicle_definition/ReplayVehicleSolidDefinition.h"
#include "engine/game/vehicle_definition/ReplayVehicleSourceDefinition.h"
#include "engine/game/vehicle_definition/ReplayVehicleTuningDefinition.h"
#include "engine/game/vehicle_definition/VehicleWheelSetDefinition.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace vehicle_definition_test {

// Comparing bits is stricter than comparing floats: it tells 0.0 from -0.0 and catches a
// difference in the last place.
u32 Bits(float value) { return std::bit_cast<u32>(value); }

TEST(DefaultVehicleTuning, NamedDefaultsHaveTheirExactEncodings)
{
    const ReplayVehicleTuningDefinition t = MakeDefaultVehicleTuningDefinition();
    EXPECT_EQ(Bits(t.contactResponse.pointImpulseAngularYScale), 0x3F800000u);
    EXPECT_EQ(Bits(t.contactResponse.specialContactImpulseMagnitude), 0x41200000u);
    // As a float this is the value nearest to 0.1, which has no exact binary form; a default
    // computed with slightly different rounding would fail here.
    EXPECT_EQ(Bits(t.contactResponse.specialSolidFeedbackValue), 0x3DCCCCCDu);
    EXPECT_EQ(Bits(t.bodyAirResponse.solidPhysicalResponseCoefB), 0x3E99999Au);
    // The arctangent of 1 is a quarter of pi, about 0.7853982. It is computed in double and then
    // narrowed, and the next line fixes the same result as a literal so that both must agree.
    EXPECT_EQ(Bits(t.radiusSteering.steerAngleLimit), Bits(static_cast<float>(std::atan(1.0))));
    EXPECT_EQ(Bits(t.radiusSteering.steerAngleLimit), 0x3F490FDBu);
    EXPECT_EQ(Bits(t.slipResponse.slippingAccelScale), 0x3F800000u);
    EXPECT_EQ(Bits(t.gearedDrive.driveSideFrictionSlipBlend), 0x3F800000u);
    EXPECT_EQ(Bits(t.gearedDrive.burnout.tangentAngularDamping), 0x3F000000u);
    EXPECT_EQ(Bits(t.gearedDrive.input.engineInputMaximum), 0x3F4CCCCDu);
}

TEST(DefaultVehicleTuning, EverythingElseIsZeroEmptyOrAbsent)
{
    const ReplayVehicleTuningDefinition t = MakeDefaultVehicleTuningDefinition();
    EXPECT_EQ(Bits(t.engineSpeedNorm), 0u);
    EXPECT_EQ(t.handlingModel, ReplayVehicleHandlingModel::Standard);
    EXPECT_EQ(t.contactResponse.singleMaterial, EPlugSurfaceMaterialId_Concrete);
    EXPECT_EQ(Bits(t.contactResponse.pointImpulseAngularScale), 0u);
    EXPECT_EQ(Bits(t.gearedDrive.sideFrictionSlipBlend), 0u);
    EXPECT_FALSE(t.slipResponse.slipSlowdownEnabled);
    EXPECT_TRUE(t.gearedDrive.transmission.gearSpeedRatio.empty());
    EXPECT_TRUE(t.gearedDrive.transmission.rpmWanted.empty());
    EXPECT_FALSE(t.curves.lateralContactSlowDownFromSpeed.has_value());
    EXPECT_FALSE(t.curves.vehicleDefault30To100.has_value());

    // A plainly constructed definition holds zero where MakeDefaultVehicleTuningDefinition gives
    // 1.0 and 0.8. The named defaults come from that function, so code that constructs the type
    // directly doesn't get them.
    const ReplayVehicleTuningDefinition zero;
    EXPECT_EQ(Bits(zero.contactResponse.pointImpulseAngularYScale), 0u);
    EXPECT_EQ(Bits(zero.gearedDrive.input.engineInputMaximum), 0u);
}

TEST(VehicleInitialParameters, Defaults)
{
    const VehicleInitialParameters p;
    EXPECT_EQ(Bits(p.linearSpeedCap), 0x438AE38Eu);
    EXPECT_EQ(Bits(p.reverseGearSpeedThreshold), Bits(10.0f));
    EXPECT_EQ(Bits(p.waterBoxLocal.halfExtents.x), Bits(-1.0f));
    EXPECT_EQ(Bits(p.waterBoxLocal.center.y), 0u);
}

VehicleCollisionShapeDefinition Shape(u32 surfaceType)
{
    VehicleCollisionShapeDefinition shape;
    shape.surfaceType = surfaceType;
    return shape;
}

TEST(VehicleCollisionModel, CompleteWithABodyAndFourWheels)
{
    VehicleCollisionModelDefinition model;
    EXPECT_FALSE(model.IsComplete());
    ASSERT_TRUE(model.AddBodyShape(Shape(1), std::nullopt));
    // The parent 0 is the index of the body shape added just before. The differing surface types
    // let the lookup below prove which shape it returned.
    ASSERT_TRUE(model.SetWheelShape(VehicleCollisionRole::FrontLeftWheel, Shape(2), 0u));
    ASSERT_TRUE(model.SetWheelShape(VehicleCollisionRole::FrontRightWheel, Shape(3), 0u));
    ASSERT_TRUE(model.SetWheelShape(VehicleCollisionRole::RearLeftWheel, Shape(4), 0u));
    EXPECT_FALSE(model.IsComplete());
    ASSERT_TRUE(model.SetWheelShape(VehicleCollisionRole::RearRightWheel, Shape(5), 0u));
    EXPECT_TRUE(model.IsComplete());

    ASSERT_NE(model.Shape(VehicleCollisionRole::RearLeftWheel), nullptr);
    EXPECT_EQ(model.Shape(VehicleCollisionRole::RearLeftWheel)->surfaceType, 4u);
    // A body shape was added, yet asking for it by role gives null; it is reached through
    // ShapesInArchiveOrder, where it makes up the fifth entry with the four wheels.
    EXPECT_EQ(model.Shape(VehicleCollisionRole::BodyMain), nullptr);
    EXPECT_EQ(model.ShapesInArchiveOrder().size(), 5u);
}

TEST(VehicleCollisionModel, RejectsNonWheelRolesAndSecondShapes)
{
    VehicleCollisionModelDefinition model;
    EXPECT_FALSE(model.SetWheelShape(VehicleCollisionRole::BodyMain, Shape(1), std::nullopt));
    EXPECT_TRUE(model.SetWheelShape(VehicleCollisionRole::FrontLeftWheel, Shape(1), std::nullopt));
    // A second shape for the same wheel is refused instead of replacing the first, and refused
    // calls leave no entry behind, hence the single shape below.
    EXPECT_FALSE(model.SetWheelShape(VehicleCollisionRole::FrontLeftWheel, Shape(2), std::nullopt));
    EXPECT_EQ(model.ShapesInArchiveOrder().size(), 1u);
}

TEST(VehicleCollisionModel, ParentsMustPrecedeTheirChildrenAndABodyMustExist)
{
    // The wheels go in first and take indexes 0 to 3, so the body becomes index 4. The result of
    // AddBodyShape is ignored: whether a bad parent is refused there or noticed later, the model
    // must not end up complete.
    const auto build = [](std::optional<u32> bodyParent, bool withBody) {
        VehicleCollisionModelDefinition model;
        for (VehicleCollisionRole role : {VehicleCollisionRole::FrontLeftWheel, VehicleCollisionRole::FrontRightWheel,
                                          VehicleCollisionRole::RearLeftWheel, VehicleCollisionRole::RearRightWheel}) {
            model.SetWheelShape(role, Shape(1), std::nullopt);
        }
        if (withBody) {
            model.AddBodyShape(Shape(1), bodyParent);
        }
        return model.IsComplete();
    };
    EXPECT_TRUE(build(std::nullopt, true));
    // Index 3 is the last wheel, already present when the body is added. Index 4 would be the
    // body's own and 9 doesn't exist, so both fail below.
    EXPECT_TRUE(build(3u, true));
    EXPECT_FALSE(build(4u, true));  // itself
    EXPECT_FALSE(build(9u, true));
    EXPECT_FALSE(build(std::nullopt, false));
}

VehicleWheelSetDefinition CanonicalWheelSet()
{
    VehicleWheelSetDefinition set;
    // The order is front left, front right, rear right, rear left, going round the car. Both
    // arrays must keep it in step, since each wheel takes its surface and role from the same
    // index.
    const VehicleWheelSurfaceId ids[] = {VehicleWheelSurfaceId::FrontLeft, VehicleWheelSurfaceId::FrontRight,
                                         VehicleWheelSurfaceId::RearRight, VehicleWheelSurfaceId::RearLeft};
    const VehicleCollisionRole roles[] = {VehicleCollisionRole::FrontLeftWheel, VehicleCollisionRole::FrontRightWheel,
                                          VehicleCollisionRole::RearRightWheel, VehicleCollisionRole::RearLeftWheel};
    for (u32 i = 0; i < 4; ++i) {
        set.wheels[i].surfaceId = ids[i];
        set.wheels[i].collisionRole = roles[i];
        set.wheels[i].rollingRadius = 0.35f;
        set.wheels[i].restSurfacePose.SetIdentity();
    }
    set.restDamperAbsorb = 0.1f;
    return set;
}

TEST(VehicleWheelSet, CompleteOnlyInCanonicalOrderWithFiniteValues)
{
    EXPECT_TRUE(CanonicalWheelSet().IsComplete());

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each variant starts from a fresh canonical set and spoils one thing, so a failing
    // expectation points straight at the rule concerned.
    VehicleWheelSetDefinition swapped = CanonicalWheelSet();
    // The swap moves whole wheels, so surface id and role still agree within each one. It is the
    // position in the array that makes the set incomplete.
    std::swap(swapped.wheels[2], swapped.wheels[3]);
    EXPECT_FALSE(swapped.IsComplete());

    VehicleWheelSetDefinition role = CanonicalWheelSet();
    role.wheels[1].collisionRole = VehicleCollisionRole::BodyMain;
    EXPECT_FALSE(role.IsComplete());

    VehicleWheelSetDefinition damper = CanonicalWheelSet();
    damper.restDamperAbsorb = nan;
    EXPECT_FALSE(damper.IsComplete());

    VehicleWheelSetDefinition radius = CanonicalWheelSet();
    // Infinity is refused just like NaN, so the test is for finite values and not merely for being
    // a number.
    radius.wheels[0].rollingRadius = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(radius.IsComplete());

    VehicleWheelSetDefinition point = CanonicalWheelSet();
    point.wheels[3].forceApplicationPoint.y = nan;
    EXPECT_FALSE(point.IsComplete());

    VehicleWheelSetDefinition pose = CanonicalWheelSet();
    // One bad component deep in the rotation is enough, so the pose is checked down to its matrix
    // and not just the plain fields.
    pose.wheels[2].restSurfacePose.rotation.basisZ.x = nan;
    EXPECT_FALSE(pose.IsComplete());
}

TEST(VehicleSourceAndSolid, CompletenessOfTheOptionalParts)
{
    ReplayVehicleSourceDefinition source;
    EXPECT_FALSE(source.HasCompleteWheelContactSettings());
    for (auto& settings : source.wheelContactSettings) {
        // Default settings are enough: the query asks whether the optional entries are present,
        // not what they hold.
        settings = VehicleWheelContactSettings{};
    }
    EXPECT_TRUE(source.HasCompleteWheelContactSettings());

    ReplayVehicleSolidDefinition solid;
    for (u32 i = 0; i < 3; ++i) {
        solid.wheels[i] = VehicleWheelDefinition{};
    }
    // Three of the four wheels are present, so a partly filled set doesn't count.
    EXPECT_FALSE(solid.HasCompleteWheelSet());
    solid.wheels[3] = VehicleWheelDefinition{};
    EXPECT_TRUE(solid.HasCompleteWheelSet());
    // A full set of wheels alone doesn't complete the solid.
    EXPECT_FALSE(solid.IsComplete());
    // A default wheel has the body's role, not a wheel role, and HasCompleteWheelSet accepted it
    // above. That query therefore says nothing about whether the roles have been filled in.
    EXPECT_EQ(solid.wheels[0]->collisionRole, VehicleCollisionRole::BodyMain);
}

}  // namespace vehicle_definition_test
