/*
 * Checks how wheel surface bindings grow, get marked, are cloned and reset, and are moved onto
 * collision shapes, using a car built from a synthetic bundle. Each test binds wheels by index
 * through BeginWheelFromReplayState, then reports surface moves and looks at the bindings and at
 * the wheels' surface handlers. The movedByUpdateSurface flag ties the parts together: it decides
 * whether further updates are wanted and whether a shape's box is recentred, and runtime clones
 * carry it. A handler first points at the local tree its binding owns; BindCollisionShapes later
 * points it at a shape of the model.
 */
#include "simulation/runtime/vehicle_assembly/ReplayVehicleWheelSurfaces.h"

#include "engine/game/vehicle_definition/VehiclePhysicsDefinitionBuilders.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/vehicle/CSceneVehicleStruct.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "simulation/runtime/vehicle_assembly/ReplayVehicleAssembly.h"
#include "simulation/runtime/vehicle_assembly/ReplayVehicleCollisionModel.h"

#include "support/math/GmBits.h"
#include "support/vehicle/SyntheticVehicleBundle.h"

#include <gtest/gtest.h>

namespace replay_vehicle_wheel_surfaces_test {

// Wheels, vehicle struct and collision model all come from one bundle, so the collision roles in
// the wheel definitions name shapes the model really holds. The definitions are kept because
// BindCollisionShapes needs them again after the wheels are installed.
struct Car {
    CSceneVehicleCar car;
    CSceneVehicleStruct vehicleStruct;
    VehicleWheelSetDefinition wheels;
    ReplayVehicleCollisionModel model;

    Car()
    {
        const DodoFormat::ReplayVehicleSourceBundle bundle = vehicletest::MakeSyntheticVehicleBundle();
        wheels = *BuildVehicleWheelSetDefinition(bundle.solid, bundle.tuning, bundle.vehicle);
        InstallReplayVehicleWheels(wheels, car, vehicleStruct);
        // An ASSERT macro returns from the enclosing function and cannot be used in a constructor,
        // so a failed build is recorded here and the test carries on.
        EXPECT_TRUE(model.Build(bundle.solid.collisionModel));
    }
};

TEST(ReplayVehicleWheelSurfaces, BindingsGrowToTheWheelAsked)
{
    Car car;
    ReplayVehicleWheelSurfaces surfaces;
    // Asking for index 3 on an empty set creates four bindings at once. Slots 0 to 2 are
    // placeholders without a tree until their own wheel is begun.
    surfaces.BeginWheelFromReplayState(3, &car.car.WheelAt(3));
    ASSERT_EQ(surfaces.Bindings().size(), 4u);
    for (u32 i = 0; i < 3; ++i) {
        EXPECT_EQ(surfaces.Bindings()[i].ownedLocalTree, nullptr);
    }
    const CPlugTree* tree = surfaces.Bindings()[3].ownedLocalTree.get();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(car.car.WheelAt(3).surfaceHandler.Tree(), tree);
    // The new tree starts at the handler's current point, bit for bit. It carries a pose and
    // nothing more: collision and visibility are both off.
    gm_test::ExpectSameBits(tree->LocalIso().translation, car.car.WheelAt(3).surfaceHandler.CurrentPoint());
    EXPECT_FALSE(tree->State().collisionEnabled);
    EXPECT_FALSE(tree->State().visible);
}

TEST(ReplayVehicleWheelSurfaces, OnlyTheCarsOwnBoundWheelsAreMarked)
{
    Car car;
    Car other;
    ReplayVehicleWheelSurfaces surfaces;
    // Marking does not create bindings: with none present, even the car's own wheel leaves the set
    // empty.
    surfaces.MarkWheelSurfaceUpdated(&car.car, &car.car.WheelAt(1));
    EXPECT_TRUE(surfaces.Bindings().empty());
    for (u32 i = 0; i < 4; ++i) {
        surfaces.BeginWheelFromReplayState(i, &car.car.WheelAt(i));
    }
    // The other car's wheel has the same index, 1, but is a different object, so a match on index
    // alone would wrongly mark binding 1. A null car is accepted and marks nothing.
    surfaces.MarkWheelSurfaceUpdated(&car.car, &other.car.WheelAt(1));
    surfaces.MarkWheelSurfaceUpdated(nullptr, &car.car.WheelAt(1));
    for (const auto& binding : surfaces.Bindings()) {
        EXPECT_FALSE(binding.movedByUpdateSurface);
    }
    surfaces.OnWheelSurfaceUpdated(car.car, car.car.WheelAt(2));
    EXPECT_TRUE(surfaces.Bindings()[2].movedByUpdateSurface);
    EXPECT_FALSE(surfaces.Bindings()[1].movedByUpdateSurface);
    EXPECT_TRUE(surfaces.PreservesVehicleDynamics());
}

TEST(ReplayVehicleWheelSurfaces, EachWheelMarksItsOwnBindingOnly)
{
    Car car;
    const u32 count = car.car.WheelGetCount();
    ASSERT_EQ(count, 4u);
    for (u32 moved = 0; moved < count; ++moved) {
        // Flags stay set when a wheel is begun again, so each round needs a fresh object. With a
        // shared one, the round for wheel 1 would still find binding 0 marked from the round
        // before.
        ReplayVehicleWheelSurfaces surfaces;
        for (u32 i = 0; i < count; ++i) {
            surfaces.BeginWheelFromReplayState(i, &car.car.WheelAt(i));
        }
        surfaces.OnWheelSurfaceUpdated(car.car, car.car.WheelAt(moved));
        for (u32 i = 0; i < count; ++i) {
            EXPECT_EQ(surfaces.Bindings()[i].movedByUpdateSurface, i == moved) << moved << " " << i;
        }
    }
}

// Updates stop mattering once every bound wheel is marked, and matter again
// after a clone from before restores an unmarked wheel.
TEST(ReplayVehicleWheelSurfaces, UpdatesAreWantedUntilEveryBoundWheelIsMarked)
{
    Car car;
    ReplayVehicleWheelSurfaces surfaces;
    // Without bindings there is nothing left to mark, so no updates are wanted.
    EXPECT_FALSE(surfaces.WantsWheelSurfaceUpdates(car.car));
    // Beginning wheel 1 also creates slot 0. That slot has no tree yet but counts as unmarked,
    // which is why marking wheel 1 alone does not end the updates below.
    surfaces.BeginWheelFromReplayState(1, &car.car.WheelAt(1));
    EXPECT_TRUE(surfaces.WantsWheelSurfaceUpdates(car.car));
    surfaces.OnWheelSurfaceUpdated(car.car, car.car.WheelAt(1));
    EXPECT_TRUE(surfaces.WantsWheelSurfaceUpdates(car.car)) << "wheel 0 is bound and unmarked";
    surfaces.OnWheelSurfaceUpdated(car.car, car.car.WheelAt(0));
    EXPECT_FALSE(surfaces.WantsWheelSurfaceUpdates(car.car)) << "wheels past the bindings change nothing";

    // Binding the other two keeps the first two marked.
    for (u32 i = 0; i < 4; ++i) {
        surfaces.BeginWheelFromReplayState(i, &car.car.WheelAt(i));
    }
    // The clone holds the flags as marked, marked, unmarked, unmarked. Restoring it after all four
    // are marked unmarks wheels 2 and 3 again, so updates are wanted once more.
    const ReplayVehicleWheelSurfaces::RuntimeClone before = surfaces.CaptureRuntimeClone();
    EXPECT_TRUE(surfaces.WantsWheelSurfaceUpdates(car.car));
    surfaces.OnWheelSurfaceUpdated(car.car, car.car.WheelAt(3));
    EXPECT_TRUE(surfaces.WantsWheelSurfaceUpdates(car.car));
    surfaces.OnWheelSurfaceUpdated(car.car, car.car.WheelAt(2));
    EXPECT_FALSE(surfaces.WantsWheelSurfaceUpdates(car.car));
    ASSERT_TRUE(surfaces.CanRestoreRuntimeClone(before, car.car));
    surfaces.RestoreRuntimeClone(before, car.car);
    EXPECT_TRUE(surfaces.WantsWheelSurfaceUpdates(car.car));
}

// A binding past the car's wheels is never marked, and never asked about:
// marking the car's own wheels still ends the updates, and a restore that
// unmarks one brings them back.
TEST(ReplayVehicleWheelSurfaces, ABindingPastTheCarsWheelsDoesNotKeepUpdatesWanted)
{
    Car car;
    ReplayVehicleWheelSurfaces surfaces;
    for (u32 i = 0; i < 4; ++i) {
        surfaces.BeginWheelFromReplayState(i, &car.car.WheelAt(i));
    }
    const ReplayVehicleWheelSurfaces::RuntimeClone before = surfaces.CaptureRuntimeClone();
    for (u32 i = 0; i < 4; ++i) {
        surfaces.OnWheelSurfaceUpdated(car.car, car.car.WheelAt(i));
        // The second report for the same wheel must change nothing. An implementation that counted
        // reports instead of newly marked bindings would go wrong here, with eight reports for
        // four bindings.
        surfaces.OnWheelSurfaceUpdated(car.car, car.car.WheelAt(i));
    }
    EXPECT_FALSE(surfaces.WantsWheelSurfaceUpdates(car.car));
    // Index 5 grows the set to six, so slots 4 and 5 lie beyond the car's four wheels. Both are
    // unmarked, yet the answer stays false because slots without a wheel of the car are left out.
    surfaces.BeginWheelFromReplayState(5, &car.car.WheelAt(3));
    ASSERT_EQ(surfaces.Bindings().size(), 6u);
    EXPECT_FALSE(surfaces.WantsWheelSurfaceUpdates(car.car));

    // Drops the two extra slots along with the rest. The loop then builds four bindings again, the
    // number the clone was captured with.
    surfaces.Reset();
    for (u32 i = 0; i < 4; ++i) {
        surfaces.BeginWheelFromReplayState(i, &car.car.WheelAt(i));
        surfaces.OnWheelSurfaceUpdated(car.car, car.car.WheelAt(i));
    }
    EXPECT_FALSE(surfaces.WantsWheelSurfaceUpdates(car.car));
    surfaces.RestoreRuntimeClone(before, car.car);
    EXPECT_TRUE(surfaces.WantsWheelSurfaceUpdates(car.car));
    for (u32 i = 0; i < 4; ++i) {
        surfaces.OnWheelSurfaceUpdated(car.car, car.car.WheelAt(i));
    }
    EXPECT_FALSE(surfaces.WantsWheelSurfaceUpdates(car.car));
}

TEST(ReplayVehicleWheelSurfaces, AWheelPastTheBindingsGrowsNothing)
{
    Car car;
    ReplayVehicleWheelSurfaces surfaces;
    surfaces.BeginWheelFromReplayState(1, &car.car.WheelAt(1));
    // Wheel 3 does belong to this car, but only slots 0 and 1 exist. The update is dropped; it
    // neither adds slots nor marks one of the existing two.
    surfaces.OnWheelSurfaceUpdated(car.car, car.car.WheelAt(3));
    ASSERT_EQ(surfaces.Bindings().size(), 2u);
    EXPECT_FALSE(surfaces.Bindings()[0].movedByUpdateSurface);
    EXPECT_FALSE(surfaces.Bindings()[1].movedByUpdateSurface);

    // A car without wheels owns none of another car's.
    CSceneVehicleCar empty;
    surfaces.MarkWheelSurfaceUpdated(&empty, &car.car.WheelAt(1));
    EXPECT_FALSE(surfaces.Bindings()[1].movedByUpdateSurface);
}

TEST(ReplayVehicleWheelSurfaces, ShapeBoxesAreRecentredOnlyForUnmovedWheels)
{
    Car car;
    ReplayVehicleWheelSurfaces surfaces;
    for (u32 i = 0; i < 4; ++i) {
        surfaces.BeginWheelFromReplayState(i, &car.car.WheelAt(i));
    }
    surfaces.OnWheelSurfaceUpdated(car.car, car.car.WheelAt(1));
    // Taken by value before binding, because BindCollisionShapes changes boxes in place. The front
    // right wheel is wheel 1, the one just marked as moved.
    const GmBoxAligned movedBox = car.model.Shape(VehicleCollisionRole::FrontRightWheel)->Box();
    surfaces.BindCollisionShapes(car.model, car.wheels, car.car);

    for (u32 i = 0; i < 4; ++i) {
        CPlugTree* shape = car.model.Shape(VehicleWheelCollisionRole(i));
        EXPECT_EQ(car.car.WheelAt(i).surfaceHandler.Tree(), shape);
        // Marked or not, each wheel's handler now points at its shape, and the shape sits at the
        // handler's current point. The flag affects the box centre alone: an unmoved wheel's box
        // is centred on its force application point, while wheel 1 keeps the centre it had.
        gm_test::ExpectSameBits(shape->LocalIso().translation, car.car.WheelAt(i).surfaceHandler.CurrentPoint());
        if (i == 1) {
            gm_test::ExpectSameBits(shape->Box().center, movedBox.center);
        } else {
            gm_test::ExpectSameBits(shape->Box().center, car.car.WheelAt(i).forceApplicationPoint);
        }
    }
}

TEST(ReplayVehicleWheelSurfaces, AWheelWithoutAShapeStaysOnItsLocalTree)
{
    Car car;
    ReplayVehicleWheelSurfaces surfaces;
    for (u32 i = 0; i < 4; ++i) {
        surfaces.BeginWheelFromReplayState(i, &car.car.WheelAt(i));
    }
    VehicleWheelSetDefinition wheels = car.wheels;
    // The body role is not a wheel's role, so wheel 0 gets no shape and its handler stays on the
    // local tree. Wheel 1 is still bound, so one wheel without a shape does not stop the others.
    // The change is made on a copy of the definitions.
    wheels.wheels[0].collisionRole = VehicleCollisionRole::BodyMain;
    surfaces.BindCollisionShapes(car.model, wheels, car.car);
    EXPECT_EQ(car.car.WheelAt(0).surfaceHandler.Tree(), surfaces.Bindings()[0].ownedLocalTree.get());
    EXPECT_EQ(car.car.WheelAt(1).surfaceHandler.Tree(), car.model.Shape(VehicleCollisionRole::FrontRightWheel));
}

TEST(ReplayVehicleWheelSurfaces, ClonesNeedOneFlagPerBindingAndWheel)
{
    Car car;
    ReplayVehicleWheelSurfaces surfaces;
    const ReplayVehicleWheelSurfaces::RuntimeClone empty = surfaces.CaptureRuntimeClone();
    for (u32 i = 0; i < 4; ++i) {
        surfaces.BeginWheelFromReplayState(i, &car.car.WheelAt(i));
    }
    // A clone captured before any wheel was begun holds no flags, so it cannot fit four bindings
    // and is refused.
    EXPECT_FALSE(surfaces.CanRestoreRuntimeClone(empty, car.car));
    const ReplayVehicleWheelSurfaces::RuntimeClone before = surfaces.CaptureRuntimeClone();
    ASSERT_TRUE(surfaces.CanRestoreRuntimeClone(before, car.car));

    surfaces.OnWheelSurfaceUpdated(car.car, car.car.WheelAt(3));
    // The pose changes after the capture. The restore clears wheel 3's flag again, but the local
    // tree ends at this pose's zero translation.
    car.car.WheelAt(3).surfaceHandler.SetCurrentPose(GmIso4{});
    surfaces.RestoreRuntimeClone(before, car.car);
    EXPECT_FALSE(surfaces.Bindings()[3].movedByUpdateSurface);
    gm_test::ExpectSameBits(surfaces.Bindings()[3].ownedLocalTree->LocalIso().translation, GmVec3{});
}

TEST(ReplayVehicleWheelSurfaces, ResetWithTheCarClearsEveryBorrowedPointer)
{
    Car car;
    ReplayVehicleWheelSurfaces surfaces;
    for (u32 i = 0; i < 4; ++i) {
        surfaces.BeginWheelFromReplayState(i, &car.car.WheelAt(i));
        // Gives the wheels the assigned ids 3 to 6, so that the check after the reset has
        // something to see cleared.
        car.car.WheelAt(i).realTimeState.peerCorpusId = CHmsCorpusId::FromValue(i + 3);
    }
    // The bindings own the local trees the handlers point at. Passing the car lets the reset clear
    // those pointers too; otherwise they would outlive the trees. It also unassigns the peer ids.
    surfaces.Reset(&car.car);
    EXPECT_TRUE(surfaces.Bindings().empty());
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_EQ(car.car.WheelAt(i).surfaceHandler.Tree(), nullptr);
        EXPECT_FALSE(car.car.WheelAt(i).realTimeState.peerCorpusId.IsAssigned());
    }
}

}  // namespace replay_vehicle_wheel_surfaces_test
