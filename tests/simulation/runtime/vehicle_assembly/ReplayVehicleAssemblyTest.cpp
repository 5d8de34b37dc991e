/*
 * Checks the pieces that turn a vehicle definition into live engine objects: collision roles,
 * wheels, tuning curves, materials and the collision tree. The tests build a definition, mostly
 * from the synthetic bundle, install it into a bare car, tuning or vehicle struct, and read the
 * engine side back. Several install twice, or into objects with stale state, because an install
 * has to replace what was there before. Others compare addresses, since the engine objects refer
 * to curves, bitmaps and shapes held by the installers.
 */
#include "simulation/runtime/vehicle_assembly/ReplayVehicleAssembly.h"
#include "simulation/runtime/vehicle_assembly/ReplayVehicleCollisionModel.h"
#include "simulation/runtime/vehicle_assembly/ReplayVehicleMaterials.h"
#include "simulation/runtime/vehicle_assembly/ReplayVehicleTuningInstallation.h"

#include "engine/game/vehicle_definition/VehiclePhysicsDefinitionBuilders.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/GmSurfBox.h"
#include "engine/physics/surface/GmSurfSphere.h"
#include "engine/rendering/material/CPlugMaterial.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/vehicle/CSceneVehicleStruct.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

#include "support/math/GmBits.h"
#include "support/vehicle/SyntheticVehicleBundle.h"

#include <gtest/gtest.h>

#include <array>

namespace replay_vehicle_assembly_test {

using gm_test::Bits;

TEST(VehicleCollisionRoles, DetectorOrderAndTheCanonicalWheels)
{
    for (u32 i = 0; i < VehicleCollisionRolesInDetectorOrder.size(); ++i) {
        EXPECT_EQ(VehicleCollisionRoleIndex(VehicleCollisionRolesInDetectorOrder[i]), i);
    }
    // The index is not a plain cast of the role: the value 9 comes back as 8.
    EXPECT_EQ(VehicleCollisionRoleIndex(static_cast<VehicleCollisionRole>(9)), 8u);
    // Detector order differs from wheel order: rear-left stands at 6 here but is wheel 3 below, so
    // an index from one order must not be used in the other.
    EXPECT_EQ(VehicleCollisionRolesInDetectorOrder[6], VehicleCollisionRole::RearLeftWheel);
    // Wheels 2 and 3 are rear-right then rear-left.
    const VehicleCollisionRole wheels[] = {VehicleCollisionRole::FrontLeftWheel, VehicleCollisionRole::FrontRightWheel,
                                           VehicleCollisionRole::RearRightWheel, VehicleCollisionRole::RearLeftWheel,
                                           VehicleCollisionRole::BodyMain};
    // The fifth pass asks for wheel 4, one past the last wheel, and gets the main body instead of
    // a wheel role. Callers that need a wheel must keep the index below 4.
    for (u32 i = 0; i < 5; ++i) {
        EXPECT_EQ(VehicleWheelCollisionRole(i), wheels[i]) << i;
    }
    EXPECT_FALSE(IsVehicleWheelCollisionRole(VehicleCollisionRole::BodyFront));
    EXPECT_TRUE(IsVehicleWheelCollisionRole(VehicleCollisionRole::RearRightWheel));
}

VehicleWheelSetDefinition WheelSet()
{
    // The bundle has to hold everything a wheel set needs, because the builder's result is
    // dereferenced right away.
    const DodoFormat::ReplayVehicleSourceBundle bundle = vehicletest::MakeSyntheticVehicleBundle();
    return *BuildVehicleWheelSetDefinition(bundle.solid, bundle.tuning, bundle.vehicle);
}

TEST(InstallReplayVehicleWheels, AlwaysFourWheelsAtRestBelowTheirRestPoints)
{
    const VehicleWheelSetDefinition definition = WheelSet();
    CSceneVehicleCar car;
    CSceneVehicleStruct vehicleStruct;
    // Two wheels, seven simulation wheels and a spinning first wheel are all wrong on purpose: the
    // install must set both counts to 4 and clear the speed, whatever the car held before.
    car.SetWheelCount(2);
    vehicleStruct.SetSimulationWheelCount(7);
    car.WheelAt(0).realTimeState.wheelAngularSpeed = 50.0f;
    InstallReplayVehicleWheels(definition, car, vehicleStruct);

    // The counts are asserted rather than expected because the loop below indexes four wheels on
    // both sides.
    ASSERT_EQ(car.WheelGetCount(), 4u);
    ASSERT_EQ(vehicleStruct.SimulationWheels().size(), 4u);
    for (u32 i = 0; i < 4; ++i) {
        const CSceneVehicleCar::SSimulationWheel& wheel = car.WheelAt(i);
        const VehicleWheelDefinition& source = definition.wheels[i];
        gm_test::ExpectSameBits(wheel.surfaceHandler.RestPoint(), source.restSurfacePose.translation);
        gm_test::ExpectSameBits(wheel.surfaceHandler.CurrentRotation(), wheel.surfaceHandler.RestRotation());
        // At rest the wheel hangs below its rest point by the resting damper travel, along y only.
        // The bits must match, so the expected value uses the same single subtraction as the
        // installed one.
        EXPECT_EQ(Bits(wheel.surfaceHandler.CurrentPoint().y),
                  Bits(source.restSurfacePose.translation.y - definition.restDamperAbsorb));
        EXPECT_EQ(Bits(wheel.surfaceHandler.CurrentPoint().x), Bits(source.restSurfacePose.translation.x));
        EXPECT_EQ(Bits(wheel.realTimeState.damperAbsorb), Bits(definition.restDamperAbsorb));
        EXPECT_EQ(wheel.realTimeState.wheelAngularSpeed, 0.0f);
        // One diagonal element of each matrix is enough to tell an identity basis from a zeroed
        // one.
        EXPECT_EQ(wheel.realTimeState.contactFrame.basisY.y, 1.0f);
        EXPECT_EQ(wheel.asyncState.visualRotation.basisZ.z, 1.0f);
        EXPECT_EQ(wheel.rollingRadius, source.rollingRadius);
        EXPECT_EQ(wheel.killsLateralSpeedOnContact, source.killsLateralSpeedOnContact);
        EXPECT_EQ(vehicleStruct.SimulationWheels()[i].axle, source.axle);
    }
}

// Gives each curve slot its own constant value, so that a curve wired to the wrong target shows up
// as a wrong number.
TEST(ReplayVehicleTuningInstallation, EachOfThe26CurvesReachesItsOwnTarget)
{
    ReplayVehicleTuningDefinition definition = MakeDefaultVehicleTuningDefinition();
    const auto& curves = ReplayVehicleTuningCurveSlots;
    for (u32 i = 0; i < curves.size(); ++i) {
        ReplayTuningCurveDefinition curve;
        curve.interpolation =
            i % 2 == 0 ? ReplayTuningCurveInterpolation::Constant : ReplayTuningCurveInterpolation::Linear;
        // Both keys carry the same value, so a read at 0 gives i + 1 under constant and linear
        // interpolation alike; slot 4, for example, reads 5. The wide key range keeps 0 well
        // inside it.
        curve.keys = {{-1.0e6f, static_cast<float>(i + 1)}, {1.0e6f, static_cast<float>(i + 1)}};
        // The slot table holds pointers to members, so index i here means the same curve as index
        // i in the installation.
        definition.curves.*curves[i] = curve;
    }
    CSceneVehicleCarTuning tuning;
    CSceneVehicleStruct vehicleStruct;
    ReplayVehicleTuningInstallation installation;
    installation.Install(definition, tuning, vehicleStruct);

    // These targets stand in slot order, and the loop below relies on it: a new slot in the middle
    // shifts the entries after it.
    const std::array<const CSceneVehicleTuningCurve*, 23> targets{
        &tuning.lateralContactSlowDownFromSpeedCurve,
        &tuning.maxSideFrictionFromSpeedCurve,
        &tuning.rolloverLateralFromSpeedCurve,
        &tuning.rolloverLateralCoefFromAngleCurve,
        &tuning.visual.wheelSteerAngleFromSpeedCurve,
        &tuning.steering.driveTorqueFromSpeedCurve,
        &tuning.steering.slowDownFromSpeedCurve,
        &tuning.suspension.damperAbsorbModulationCurve,
        &tuning.bodyAirResponse.airControlZScaleCurve,
        &tuning.radiusSteering.steerRadiusFromSpeedCurve,
        &tuning.radiusSteering.maxFrictionForceFromSpeedCurve,
        &tuning.slipResponse.accelFromSpeedCurve,
        &tuning.slipResponse.slippingAccelFromSpeedCurve,
        &tuning.gearedDrive.transmission.rearGearAccelFromSpeedCurve,
        &tuning.gearedDrive.burnout.rolloverLateralFromSpeedRatioCurve,
        &tuning.gearedDrive.burnout.radiusFromSpeedCurve,
        &tuning.gearedDrive.burnout.lateralSpeedFromRadiusCurve,
        &tuning.gearedDrive.burnout.donutRolloverFromSpeedCurve,
        &tuning.gearedDrive.burnout.rolloverFromSpeedCurve,
        &tuning.water.splashVerticalImpulseCurve,
        &tuning.water.splashHorizontalImpulseCurve,
        &tuning.water.frictionFromSpeedCurve,
        &tuning.feedback.surfaceCurve,
    };
    for (u32 i = 0; i < targets.size(); ++i) {
        // Bound has to be asserted first, since the lines after it read through the link.
        ASSERT_TRUE(targets[i]->IsBound()) << i;
        EXPECT_EQ(targets[i]->ValueAt(0.0f), static_cast<float>(i + 1)) << i;
        // The addresses are equal, so the tuning refers to the installation's own curve and holds
        // no copy. The installation must therefore stay alive and in place for as long as the
        // tuning is read.
        EXPECT_EQ(&targets[i]->Value(), &installation.Curves()[i]) << i;
        EXPECT_EQ(targets[i]->Value().Interpolation(), i % 2 == 0 ? CFuncKeysReal::Constant : CFuncKeysReal::Linear);
    }
    // The two ramps come in reverse: slot 23, with value 24, feeds ramp 1, and slot 24, with value
    // 25, feeds ramp 0. They belong to the vehicle struct, which is why they are not in the list
    // above.
    EXPECT_EQ(vehicleStruct.FeedbackRamp1At(0.0f), 24.0f);
    EXPECT_EQ(vehicleStruct.FeedbackRamp0At(0.0f), 25.0f);
    EXPECT_EQ(&vehicleStruct.FeedbackRamp0Curve(), &installation.Curves()[24]);
}

TEST(ReplayVehicleTuningInstallation, WithoutCurvesEveryLinkStaysUnbound)
{
    ReplayVehicleTuningDefinition definition = MakeDefaultVehicleTuningDefinition();
    // Plain values and the handling model must reach the tuning even when there is no curve to
    // install.
    definition.steering.slewRate = 7.5f;
    definition.slipResponse.slipSlowdownEnabled = true;
    definition.contactResponse.singleMaterial = EPlugSurfaceMaterialId_Dirt;
    definition.gearedDrive.transmission.gearSpeedRatio = {1.0f, 2.0f};
    definition.gearedDrive.burnout.exitSideFrictionScale = 3.25f;
    definition.handlingModel = ReplayVehicleHandlingModel::GearedDrive;
    CSceneVehicleCarTuning tuning;
    CSceneVehicleStruct vehicleStruct;
    ReplayVehicleTuningInstallation installation;
    // A first install with a curve, so the second must unbind it.
    ReplayVehicleTuningDefinition withCurve = definition;
    // A single key at 0 with value 1 is enough to bind the link.
    withCurve.curves.surfaceFeedback = ReplayTuningCurveDefinition{ReplayTuningCurveInterpolation::Linear, {{0, 1}}};
    installation.Install(withCurve, tuning, vehicleStruct);
    ASSERT_TRUE(tuning.feedback.surfaceCurve.IsBound());
    installation.Install(definition, tuning, vehicleStruct);

    EXPECT_FALSE(tuning.feedback.surfaceCurve.IsBound());
    EXPECT_FALSE(tuning.maxSideFrictionFromSpeedCurve.IsBound());
    EXPECT_FALSE(tuning.gearedDrive.burnout.rolloverFromSpeedCurve.IsBound());
    // A ramp without keys reads as 0.
    EXPECT_EQ(vehicleStruct.FeedbackRamp1At(0.0f), 0.0f);
    // The second install also empties the stored curves and puts them back to linear, so no key
    // from the first one is left.
    for (const CFuncKeysReal& curve : installation.Curves()) {
        EXPECT_EQ(curve.KeyCount(), 0u);
        EXPECT_EQ(curve.Interpolation(), CFuncKeysReal::Linear);
    }
    EXPECT_EQ(tuning.steering.slewRate, 7.5f);
    // The definition's flag is a bool, while the tuning stores it as the number 1.
    EXPECT_EQ(tuning.slipResponse.slipSlowdownEnabled, 1u);
    EXPECT_EQ(tuning.contactResponse.singleMaterial, EPlugSurfaceMaterialId_Dirt);
    EXPECT_EQ(tuning.gearedDrive.transmission.gearSpeedRatio, (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(tuning.gearedDrive.burnout.exitSideFrictionScale, 3.25f);
    EXPECT_EQ(tuning.handlingModel, CSceneVehicleCarHandlingModel_GearedDrive);
}

TEST(ReplayVehicleMaterials, ATextureOfTheWrongShapeLeavesTheMaterialsWithoutABitmap)
{
    const DodoFormat::ReplayVehicleSourceBundle bundle = vehicletest::MakeSyntheticVehicleBundle();
    CSceneVehicleCar car;
    ReplayVehicleMaterials materials;
    // With a well-formed texture one bitmap is made and shared: material 1 points at it, while
    // material 0 has none.
    materials.Install(car, *bundle.vehicle.materials);
    ASSERT_NE(materials.FakeContactBitmap(), nullptr);
    ASSERT_EQ(materials.Container().MaterialCount(), 2u);
    EXPECT_EQ(materials.Container().MaterialAt(0)->fakeContactBitmap, nullptr);
    EXPECT_EQ(materials.Container().MaterialAt(1)->fakeContactBitmap, materials.FakeContactBitmap());
    EXPECT_EQ(materials.Container().MaterialAt(1)->materialNaturalId, u32{EPlugSurfaceMaterialId_Dirt});
    EXPECT_EQ(materials.Container().MaterialAt(1)->blendableVals.y, 0.75f);
    EXPECT_EQ(materials.Container().MaterialAt(1)->feedbackScale, 0.25f);
    EXPECT_EQ(car.MaterialContainer(), &materials.Container());
    // The remap turns a surface material id into an index in the container, here dirt into entry
    // 1.
    EXPECT_EQ(car.MaterialRemapAt(EPlugSurfaceMaterialId_Dirt), 1u);

    VehicleMaterialSetDefinition oversized = *bundle.vehicle.materials;
    // One extra byte makes the pixel data disagree with the texture's size. Only the bitmap is
    // dropped for that; the materials and their other values are still installed.
    oversized.fakeContactTexture->rgbPixels.push_back(0);
    materials.Install(car, oversized);
    EXPECT_EQ(materials.FakeContactBitmap(), nullptr);
    // Still 2 and not 4: a second install replaces the materials instead of adding to them.
    ASSERT_EQ(materials.Container().MaterialCount(), 2u);
    EXPECT_EQ(materials.Container().MaterialAt(1)->fakeContactBitmap, nullptr);
    EXPECT_EQ(materials.Container().MaterialAt(1)->fakeContactPeriodZ, 3.0f);
}

// The expected tree is a root with one body under it and the four wheels under the body.
TEST(ReplayVehicleCollisionModel, BuildsOneTreeWithTheWheelShapes)
{
    const DodoFormat::ReplayVehicleSourceBundle bundle = vehicletest::MakeSyntheticVehicleBundle();
    ReplayVehicleCollisionModel model;
    ASSERT_TRUE(model.Build(bundle.solid.collisionModel));
    const CPlugTree* root = model.Tree();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->State().visible);
    EXPECT_TRUE(root->State().collisionEnabled);
    ASSERT_EQ(root->GetChildCount(), 1u);
    const CPlugTree* body = root->GetChild(0);
    ASSERT_EQ(body->GetChildCount(), 4u);
    const CPlugSurface* bodySurface = CPlugSurface::Of(body->Surface());
    ASSERT_NE(bodySurface, nullptr);
    EXPECT_TRUE(GmSurf::IsExactly<GmSurfBox>(bodySurface->Geometry()));
    // The root is visible but the body below it is not, so the flags have to be checked on each
    // node.
    EXPECT_FALSE(body->State().visible);
    EXPECT_EQ(bodySurface->MaterialCount(), 1u);
    EXPECT_EQ(bodySurface->MaterialAt(0)->SurfaceMaterialId(), EPlugSurfaceMaterialId_Metal);

    for (u32 i = 0; i < 4; ++i) {
        CPlugTree* wheel = model.Shape(VehicleWheelCollisionRole(i));
        ASSERT_NE(wheel, nullptr) << i;
        GmSurf* shape = CPlugSurface::Of(wheel->Surface())->Geometry();
        EXPECT_TRUE(GmSurf::IsExactly<GmSurfSphere>(shape));
        float radius = 0.0f;
        // The call returns 1 when the shape has a rolling radius and writes it to its argument,
        // which starts at 0 so that an untouched value would fail.
        EXPECT_EQ(shape->GetRollingRadius(radius), 1);
        EXPECT_EQ(radius, 0.4f);
    }
    // The body is in the tree, yet its role finds nothing here, as does the role value 8. Callers
    // must allow for null.
    EXPECT_EQ(model.Shape(VehicleCollisionRole::BodyMain), nullptr);
    EXPECT_EQ(model.Shape(static_cast<VehicleCollisionRole>(8)), nullptr);

    // Taken before the release, to compare with the lookup after it.
    CPlugTree* frontLeft = model.Shape(VehicleCollisionRole::FrontLeftWheel);
    // The caller now owns the tree and the model keeps only plain pointers into it. Shapes can
    // still be looked up, but they are valid only while the new owner keeps the tree.
    const std::unique_ptr<CPlugTree> released = model.ReleaseTree();
    EXPECT_EQ(released.get(), root);
    EXPECT_EQ(model.Tree(), nullptr);
    EXPECT_EQ(model.Shape(VehicleCollisionRole::FrontLeftWheel), frontLeft);
}

TEST(ReplayVehicleCollisionModel, BadEntriesLeaveNoTreeAndNoShapes)
{
    // Makes four wheels of surface type 0, which are good, and one body whose type and parent
    // vary, so that a failure comes from the body entry.
    const auto model = [](u32 bodyType, std::optional<u32> bodyParent) {
        VehicleCollisionModelDefinition definition;
        VehicleCollisionShapeDefinition wheel;
        wheel.surfaceType = 0;
        for (u32 i = 0; i < 4; ++i) {
            definition.SetWheelShape(VehicleWheelCollisionRole(i), wheel, std::nullopt);
        }
        VehicleCollisionShapeDefinition body;
        body.surfaceType = bodyType;
        definition.AddBodyShape(body, bodyParent);
        return definition;
    };
    ReplayVehicleCollisionModel built;
    // A body of type 1 builds with a parent index as well as without one.
    ASSERT_TRUE(built.Build(model(1, 2u)));
    EXPECT_NE(built.Shape(VehicleCollisionRole::RearLeftWheel), nullptr);

    for (const auto& [type, parent] : {std::pair<u32, std::optional<u32>>{5, std::nullopt}, {6, 4u}, {7, 0u}}) {
        ReplayVehicleCollisionModel failed;
        // A good build comes first so that the failing one has a tree and shapes to clear. If it
        // left them, callers would find the old vehicle's shapes after a failed build.
        ASSERT_TRUE(failed.Build(model(1, std::nullopt)));
        EXPECT_FALSE(failed.Build(model(type, parent))) << type;
        EXPECT_EQ(failed.Tree(), nullptr);
        EXPECT_EQ(failed.Shape(VehicleCollisionRole::FrontLeftWheel), nullptr);
    }
}

}  // namespace replay_vehicle_assembly_test
