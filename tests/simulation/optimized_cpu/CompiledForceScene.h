/*
 * Sets up cars whose forces can be computed by two routes and compared. The templates work on a
 * scene that has curves, a tuning, a car and a body: TuneInto fills a tuning and binds its curves,
 * BindFeedbackRamps and Flood add optional inputs, and StartDriving and TouchGround put the car in
 * motion and on the ground. RoutedCarScene is such a scene built around a plain car attached to a
 * physics item. The curves are stored in the scene and the tuning links to them, so the scene has
 * to outlive their use.
 */
#pragma once

#include "engine/core/funckeys/CFuncKeysReal.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/CPlugSurfaceGeom.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "engine/physics/water/WaterOccupancyGrid.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/solid/CPlugSolid.h"
#include "engine/vehicle/CSceneVehicleStruct.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

#include "engine/vehicle/car/HandlingScene.h"
#include "support/physics/RigidBodyScene.h"

#include <initializer_list>
#include <memory>
#include <vector>

// A car fully tuned for the lateral, slip-response or geared-drive model, with every
// curve the compiled model reads bound to keys of its own, so that a
// difference in any lookup shows in the forces.
namespace compiled_force_test {

using car_test::EditState;
using car_test::HandlingScene;
using Car = CSceneVehicleCar;

// What varies between test cases; the numbers TuneInto writes are otherwise fixed. The curve mode
// applies to all the curves TuneInto binds, while BindFeedbackRamps takes a mode of its own.
struct TuningChoice {
    CSceneVehicleCarHandlingModel model = CSceneVehicleCarHandlingModel_Lateral;
    CSceneVehicleCarWheelForceMode wheelForceMode = CSceneVehicleCarWheelForceMode_DirectSpring;
    CFuncKeysReal::ERealInterp curveMode = CFuncKeysReal::Linear;
};

// Puts a new curve in the scene's container and binds the link to that stored element, not to a
// local that would die on return. The container must leave earlier elements in place as it grows,
// as the deque in RoutedCarScene does when appended to. Calling this again for one link adds
// another curve and leaves the old one stored.
template <typename Scene>
void BindCurve(Scene& scene, CSceneVehicleTuningCurve& link,
                      std::initializer_list<CFuncKeysReal::Key> keys, CFuncKeysReal::ERealInterp mode)
{
    CFuncKeysReal& curve = scene.curves.emplace_back();
    const std::vector<CFuncKeysReal::Key> list(keys);
    curve.SetKeys(list, mode);
    link.Bind(curve);
}

// Into a tuning of the scene's own choosing, its curves kept by the scene.
template <typename Scene>
void TuneInto(Scene& scene, CSceneVehicleCarTuning& t, const TuningChoice& choice)
{
    // Fields not assigned below keep what the tuning held on entry, so start from a fresh tuning
    // when two scenes must match.
    const CFuncKeysReal::ERealInterp mode = choice.curveMode;
    t.handlingModel = choice.model;
    t.wheelForceMode = choice.wheelForceMode;
    t.engineSpeedNorm = 70.0f;
    t.lowSpeedFrictionMagnitude = 1.5f;
    t.lowSpeedLinearDamping = 0.05f;
    t.visual.wheelSpeedBase = 1.2f;
    t.visual.wheelSpeedScale = 0.1f;
    t.steering.slewRate = 4.0f;
    t.steering.assistFullSpeed = 25.0f;
    t.steering.slowDownScale = 0.03f;
    t.suspension.wheelSpringCoef = 40.0f;
    t.suspension.wheelDamperCoef = 3.0f;
    t.suspension.wheelRestDamperAbsorb = 0.2f;
    t.suspension.damperModulationMinAbsorb = 0.05f;
    t.suspension.damperModulationMaxAbsorb = 0.45f;
    t.bodyAirResponse.groundedSolidFeedback1 = 1.7f;
    t.bodyAirResponse.slopeAdherence1Min = 0.5f;
    t.bodyAirResponse.slopeAdherence1Max = 1.0f;
    t.bodyAirResponse.slopeAdherence2Min = 0.3f;
    t.bodyAirResponse.slopeAdherence2Max = 0.99f;
    t.slipResponse.longitudinalTorqueScale = 0.15f;
    t.slipResponse.slippingAccelScale = 1.25f;
    t.feedback.forceDivisor = 40.0f;
    // A reference, so the writes through g land in the tuning itself.
    CSceneVehicleCarGearedDriveTuning& g = t.gearedDrive;
    g.lateralForceScale = 28.0f;
    g.slippingSideFrictionScale = 0.7f;
    g.sideFrictionSlipBlend = 0.3f;
    g.driveSideFrictionSlipBlend = 0.4f;
    g.sideForceToDriveTorqueScale = 0.05f;
    g.slippingSteerTorqueScale = 0.6f;
    g.forwardAccelBase = 3.0f;
    g.forwardAccelSpeedCoef = 0.2f;
    g.forwardAccelCap = 9.0f;
    g.forwardAccelCapWhenSlipping = 6.0f;
    g.speedLimitForce = 12.0f;
    g.forceZScale = 0.25f;
    g.currentForceTorqueMin = 0.2f;
    g.currentTorqueXScale = 0.3f;
    g.currentTorqueZScale = 0.35f;
    g.lowSpeedBSlippingGripScale = 0.45f;
    // Written for the slip-response model alone. With another model these fields, slipRatioScale
    // of the geared-drive block among them, stay as they were on entry.
    if (choice.model == CSceneVehicleCarHandlingModel_SlipResponse) {
        // Small enough that the pitch torque is capped and the drive blends.
        t.slipResponse.rolloverTorqueCap = 4.0f;
        t.slipResponse.steeringMemoryTicks = 25;
        t.slipResponse.slipSlowdownEnabled = 1;
        t.slipResponse.slipSlowdownTicks = 15;
        g.slipRatioScale = 0.8f;
    }

    BindCurve(scene, t.maxSideFrictionFromSpeedCurve, {{0.0f, 40.0f}, {60.0f, 25.0f}, {200.0f, 12.0f}}, mode);
    BindCurve(scene, t.rolloverLateralFromSpeedCurve, {{0.0f, 0.1f}, {100.0f, 0.4f}}, mode);
    BindCurve(scene, t.rolloverLateralCoefFromAngleCurve, {{0.0f, 1.0f}, {1.0f, 0.3f}}, mode);
    BindCurve(scene, t.slipResponse.accelFromSpeedCurve, {{0.0f, 14.0f}, {80.0f, 9.0f}, {250.0f, 2.0f}}, mode);
    BindCurve(scene, t.slipResponse.slippingAccelFromSpeedCurve, {{0.0f, 6.0f}, {120.0f, 3.0f}}, mode);
    BindCurve(scene, t.steering.driveTorqueFromSpeedCurve, {{0.0f, 2.0f}, {90.0f, 5.0f}, {300.0f, 1.0f}}, mode);
    BindCurve(scene, t.steering.slowDownFromSpeedCurve, {{0.0f, 0.5f}, {150.0f, 1.5f}}, mode);
    BindCurve(scene, t.suspension.damperAbsorbModulationCurve, {{0.0f, 0.8f}, {1.0f, 1.2f}}, mode);
    BindCurve(scene, t.gearedDrive.burnout.rolloverLateralFromSpeedRatioCurve, {{0.0f, 0.0f}, {50.0f, 3.0f}}, mode);
    // The one curve here whose first key lies below zero, so inputs of either sign fall between
    // its keys.
    BindCurve(scene, t.gearedDrive.transmission.rearGearAccelFromSpeedCurve, {{-100.0f, 4.0f}, {100.0f, 7.0f}},
              mode);
    BindCurve(scene, t.gearedDrive.burnout.rolloverFromSpeedCurve, {{0.0f, 0.5f}, {60.0f, 2.5f}}, mode);
    BindCurve(scene, t.visual.wheelSteerAngleFromSpeedCurve, {{0.0f, 35.0f}, {200.0f, 8.0f}}, mode);
    BindCurve(scene, t.feedback.surfaceCurve, {{0.0f, 0.1f}, {10.0f, 0.6f}}, mode);
}

// Tunes the scene's own tuning; use TuneInto for a second tuning whose curves should still live in
// the same scene.
template <typename Scene>
void Tune(Scene& scene, const TuningChoice& choice)
{
    TuneInto(scene, scene.tuning, choice);
}

// The vehicle's structure with both feedback ramp curves bound, kept by the scene.
template <typename Scene>
void BindFeedbackRamps(Scene& scene, CSceneVehicleStruct& structure, CFuncKeysReal::ERealInterp mode)
{
    CSceneVehicleTuningCurve ramp1;
    CSceneVehicleTuningCurve ramp0;
    // Left without a curve and passed as the third link, so only the two ramps have keys.
    CSceneVehicleTuningCurve unused;
    BindCurve(scene, ramp1, {{0.0f, 0.2f}, {100.0f, 1.4f}}, mode);
    BindCurve(scene, ramp0, {{0.0f, 3.0f}, {50.0f, 0.5f}}, mode);
    // The order is ramp1 and then ramp0. Their keys differ, one rising from 0.2 to 1.4 and the
    // other falling from 3.0 to 0.5, so swapping them would change the values read.
    structure.BindFeedbackCurves(ramp1, ramp0, unused);
    scene.car->BindVehicleStruct(structure);
}

// The water zone holds water everywhere below the surface height.
template <typename Scene>
void Flood(Scene& scene, float surfaceHeight)
{
    WaterOccupancyGrid grid;
    grid.cellSize = {1.0f, 1.0f};
    // No cell is filled in; it is this value for everything outside the grid that puts water at
    // every horizontal position.
    grid.outside = WaterOccupancy::Water;
    scene.scene.collisionZone.ConfigureWater(grid, surfaceHeight, -1000.0f);
}

// A running car rolling forward with a little drift and spin, the previous
// step's force kept for the geared drive's feedback torque.
template <typename Scene>
void StartDriving(Scene& scene, const GmVec3& speed)
{
    // Comes before the speeds and state below, so nothing it sets up can overwrite them.
    scene.car->BeginRaceSimulation();
    scene.body.dyna.SetLinearSpeed(speed);
    scene.body.dyna.SetAngularSpeed({0.05f, 0.4f, -0.1f});
    car_test::EditState(*scene.car, [](Car::RuntimeClone& c) {
        c.gearedDrive.scaledCurrentForce = {1.5f, -4.0f, 2.5f};
        c.feedback.ramp0 = 0.5f;
        c.feedback.ramp1 = 0.25f;
        for (u32 i = 0; i < c.wheels.size(); ++i) {
            // Gives each wheel its own value: 0.1, 0.17, 0.24 and 0.31 for four wheels. All four
            // lie between the 0.05 and 0.45 that TuneInto sets as the modulation limits.
            c.wheels[i].realTimeState.damperAbsorb = 0.1f + 0.07f * static_cast<float>(i);
            // Wheels 0 and 3 get x = -0.8 and wheels 1 and 2 get 0.8; wheels 0 and 1 get z = 1.4
            // and the others -1.2. This is the corner layout of the rest poses in RoutedCarScene.
            c.wheels[i].realTimeState.latestContactPoint = {i % 3 == 0 ? -0.8f : 0.8f, -0.3f, i < 2 ? 1.4f : -1.2f};
        }
    });
}

// Every wheel on concrete, the ground tilted a little.
template <typename Scene>
void TouchGround(Scene& scene)
{
    for (u32 i = 0; i < scene.car->WheelGetCount(); ++i) {
        // The x part grows with the index, from 0 for wheel 0 to 0.15 for wheel 3, so no two
        // wheels share a normal. The vectors are not unit length: wheel 0's is about 0.985 long.
        scene.Touch(i, EPlugSurfaceMaterialId_Concrete, {0.05f * static_cast<float>(i), 0.98f, 0.1f});
        // The same points StartDriving writes, so this helper does not depend on that call to
        // supply them.
        scene.car->WheelAt(i).realTimeState.latestContactPoint = {i % 3 == 0 ? -0.8f : 0.8f, -0.3f,
                                                                   i < 2 ? 1.4f : -1.2f};
    }
}

// The handling scene's car as the runtime has it: a plain car (not a
// derived test class) on a rigid body, its force callback registered on the
// item while physics updates are on.
struct RoutedCarScene {
    // Members are initialised in the order they are declared, not the order listed here: the scene
    // exists before AddBody is called on it, and the material container exists before this body
    // runs. A caller may pass its own car in place of the new one.
    explicit RoutedCarScene(u32 wheelCount = 4, CMwNodRef<CSceneVehicleCar> plainCar = MakeMwNod<CSceneVehicleCar>())
        : car(std::move(plainCar)), body(scene.AddBody(physicstest::DefaultBodySpec()))
    {
        // The active tuning is chosen before the car receives the set, so the car never sees a set
        // without one.
        tunings.SetActiveTuning(tuning);
        car->TuningsSet(&tunings);
        car->SetWheelCount(wheelCount);
        // Bounded by the four trees as well as by the wheel count. With six wheels, wheels 4 and 5
        // exist but get no tree, rest pose, radius or axle here.
        for (u32 i = 0; i < wheelCount && i < trees.size(); ++i) {
            trees[i] = std::make_unique<CPlugTree>();
            GmIso4 rest;
            rest.SetIdentity();
            // The indices run round the car: 0 and 1 at the front, 2 behind 1, and 3 behind 0. The
            // height of 0.35 equals the rolling radius set below.
            rest.translation = {i == 0 || i == 3 ? -0.8f : 0.8f, 0.35f, i < 2 ? 1.4f : -1.2f};
            Car::SSimulationWheel& wheel = car->WheelAt(i);
            wheel.surfaceHandler.BindTree(trees[i].get());
            wheel.surfaceHandler.SetRestPose(rest);
            // Follows SetRestPose, because the current pose is reset from the rest pose and would
            // otherwise miss the new one.
            wheel.surfaceHandler.ResetCurrentPose();
            wheel.rollingRadius = 0.35f;
            wheel.axle = i < 2 ? VehicleWheelAxle::Front : VehicleWheelAxle::Rear;
        }
        car->AttachPhysicsItem(body.item);
        CSceneVehicleMaterial& concrete = container->AddMaterial();
        concrete.materialNaturalId = EPlugSurfaceMaterialId_Concrete;
        concrete.blendableVals = HandlingScene::Concrete;
        CSceneVehicleMaterial& dirt = container->AddMaterial();
        dirt.materialNaturalId = EPlugSurfaceMaterialId_Dirt;
        dirt.blendableVals = HandlingScene::Dirt;
        car->BindMaterialContainer(*container);
        // Both materials are in the container, and the container is bound to the car, before the
        // remap is built from them.
        car->BuildVehicleMaterialsRemap();
        car->SetWaterBoxLocal({{0.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 2.0f}});
        car_test::EditState(*car, [](Car::RuntimeClone& c) { c.gearedDrive.wheelLongitudinalSpan = 2.5f; });
        // Needs the item attached above, since the force callback is registered on that item.
        car->EnablePhysicsUpdates(1);
        AtTick(1000);
    }
    // Detaches while the item still exists. Members are destroyed in reverse order, so the scene
    // with its body goes before the car, and the car would otherwise still be attached to an item
    // that is gone.
    ~RoutedCarScene() { car->DetachPhysicsItem(); }
    // Not copyable: the car was given the address of this object's tunings, the wheels hold raw
    // pointers to its trees, and body refers into its own scene.
    RoutedCarScene(const RoutedCarScene&) = delete;
    RoutedCarScene& operator=(const RoutedCarScene&) = delete;

    void AtTick(u32 tick) { scene.core.SetSimulationTime(10, tick); }
    void Touch(u32 wheel, EPlugSurfaceMaterialId material, const GmVec3& normal = {0.0f, 1.0f, 0.0f})
    {
        // Sets presence, material and normal only; the wheel's latest contact point stays as it
        // was.
        Car::SSimulationWheel::SRealTimeState& state = car->WheelAt(wheel).realTimeState;
        state.contactPresent = true;
        state.contactMaterial = material;
        state.accumulatedContactNormal = normal;
    }
    void SetControls(float accelerate, float brake, float steering)
    {
        // Writes the steering to both the requested and the current field, so the two start out
        // equal.
        car_test::EditState(*car, [&](Car::RuntimeClone& c) {
            c.controls.lowSpeedGateA = accelerate;
            c.controls.lowSpeedGateB = brake;
            c.controls.steeringControl = steering;
            c.controls.currentSteering = steering;
        });
    }
    const CHmsItem::CCallback* ComputeForcesCallback() const
    {
        return body.item.CallbackGet(CHmsItem::ECallback_ComputeForces);
    }

    CSceneVehicleCarTuning tuning;
    CSceneVehicleTunings tunings;
    CMwNodRef<CSceneVehicleCar> car;
    std::array<std::unique_ptr<CPlugTree>, 4> trees;
    physicstest::RigidBodyScene scene;
    // Refers into scene, so it must stay declared after it.
    physicstest::RigidBody& body;
    // A collision tree of the usual car shape on the body's solid: a plain
    // root over two turned mesh leaves.
    void GiveCollisionTree()
    {
        auto root = std::make_unique<CPlugTree>();
        for (u32 i = 0; i < 2; ++i) {
            auto mesh = std::make_unique<GmSurfMesh>();
            GmSurfMeshTriangle triangle;
            triangle.vertexIndex = {0, 1, 2};
            const float o = static_cast<float>(i);
            // The leaf number shifts the triangle along x: its vertices lie at x = -1, 0.3 and 0
            // in leaf 0 and at 0, 1.3 and 1 in leaf 1.
            mesh->SetGeometry({{o - 1.0f, 0.1f, -2.0f}, {o + 0.3f, 0.9f, 2.1f}, {o, -0.4f, 0.7f}}, {triangle});
            // The geometry and surface references are kept as members, so both last beyond this
            // loop whatever the tree itself holds.
            geometries.push_back(MakeMwNod<CPlugSurfaceGeom>());
            geometries.back()->SetGmSurf(std::move(mesh));
            surfaces.push_back(MakeMwNod<CPlugSurface>());
            surfaces.back()->SetGeometry(geometries.back().Get());
            auto leaf = std::make_unique<CPlugTree>();
            leaf->SetSurface(surfaces.back().Get());
            GmIso4 turned;
            turned.SetIdentity();
            // A turn of about 31 degrees around the y axis, with cosine 0.857 and sine 0.515. Only
            // basisX and basisZ change; basisY keeps its value from the identity.
            turned.rotation.basisX = {0.8571673f, 0.0f, -0.5150381f};
            turned.rotation.basisZ = {0.5150381f, 0.0f, 0.8571673f};
            turned.translation = {0.3f * o, 0.2f, -0.1f};
            leaf->SetLocation(turned);
            root->AddOwnedChild(std::move(leaf));
        }
        // Hands the root over to the solid, and the leaves with it; the local pointer is empty
        // afterwards.
        body.item.Solid()->SetOwnedTree(std::move(root), 0);
    }

    CMwNodRef<CSceneVehicleMaterialContainer> container = MakeMwNod<CSceneVehicleMaterialContainer>();
    // A deque, because appending to it leaves the curves already bound where they are, while a
    // vector could move them.
    std::deque<CFuncKeysReal> curves;
    std::vector<CMwNodRef<CPlugSurfaceGeom>> geometries;
    std::vector<CMwNodRef<CPlugSurface>> surfaces;
};

}  // namespace compiled_force_test
