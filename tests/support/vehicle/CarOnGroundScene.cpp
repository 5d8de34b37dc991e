/*
 * Sets up a small physics scene with a car resting on flat ground, ready to be stepped. The
 * constructor builds the ground and the car's collision tree, then connects the body, tuning and
 * wheel structure to the car and begins its race. MakeDrivable later fills in the tuning and the
 * ground's vehicle material. The car is wired to other members by pointer or reference, so the
 * destructor detaches it while they are all still alive.
 */
#include "support/vehicle/CarOnGroundScene.h"

#include "support/physics/CollisionSolids.h"
#include "support/physics/ShapeFixtures.h"

#include <memory>
#include <vector>

namespace vehicletest {

namespace car_on_ground_scene_detail {

std::unique_ptr<CPlugTree> CarTree()
{
    std::vector<std::unique_ptr<CPlugTree>> parts;
    // The index fixes the corner: 0 and 1 are at the front (z 1.4), 2 and 3 at the rear (z -1.2),
    // with 0 and 3 at x -0.8. Centres at height 0.4 with radius 0.4 put the wheel bottoms at 0.
    for (u32 i = 0; i < 4; ++i) {
        std::unique_ptr<CPlugTree> wheel = physicstest::PlacedCollisionNode(
            physics_support::Translation(i == 0 || i == 3 ? -0.8f : 0.8f, 0.4f, i < 2 ? 1.4f : -1.2f),
            physicstest::Owned(physics_support::Sphere(0.4f)));
        wheel->SetPlugId(CMwId::CreateFromNumber(i + 1));
        parts.push_back(std::move(wheel));
    }
    parts.push_back(physicstest::PlacedCollisionNode(physics_support::Translation(0.0f, 1.0f, 0.0f),
                                                     physicstest::Owned(physics_support::Box({}, {0.9f, 0.3f, 2.0f}))));
    std::unique_ptr<CPlugTree> root =
        physicstest::PlacedCollisionNode(physics_support::Identity(), nullptr, nullptr, std::move(parts));
    root->SetPlugId(CMwId::CreateFromLocalName("Body"));
    return root;
}

}  // namespace car_on_ground_scene_detail

CarOnGroundScene::CarOnGroundScene() : asphalt_(physicstest::OwnMaterial(EPlugSurfaceMaterialId_Asphalt))
{
    const CMwNodRef<CPlugSolid> ground =
        physicstest::SurfaceSolid(physicstest::Owned(physics_support::FlatGrid(32, 32, 1.0f, 0.0f)), asphalt_.Get());
    // Half of 32 cells of size 1 is 16, so this shift centres the grid under the car.
    scene_.AddStaticBody(ground.Get(), physics_support::Translation(-16.0f, 0.0f, -16.0f));

    physicstest::BodySpec spec = physicstest::DefaultBodySpec();
    spec.solid = physicstest::SolidOwning(car_on_ground_scene_detail::CarTree());
    // The wheel bottoms start 0.02 below the ground plane, so there is contact from the first
    // step.
    spec.location.translation = {0.0f, -0.02f, 0.0f};
    spec.linearSpeed = {0.0f, -1.0f, 0.0f};
    body_ = &scene_.AddBody(spec);
    body_->item.SetContactInterest(CHmsItem::EContactInterest_Detailed);

    definition_->SetSimulationWheelCount(4);
    // This order must match the wheel order in CarTree, going round the car rather than side by
    // side.
    const VehicleWheelSurfaceId ids[] = {VehicleWheelSurfaceId::FrontLeft, VehicleWheelSurfaceId::FrontRight,
                                         VehicleWheelSurfaceId::RearRight, VehicleWheelSurfaceId::RearLeft};
    for (u32 i = 0; i < 4; ++i) {
        definition_->SimulationWheelAt(i).surfaceId = ids[i];
        definition_->SimulationWheelAt(i).axle = i < 2 ? VehicleWheelAxle::Front : VehicleWheelAxle::Rear;
    }
    tunings_.SetActiveTuning(tuning_);
    car_->TuningsSet(&tunings_);
    car_->AttachPhysicsItem(body_->item);
    car_->BindVehicleStruct(*definition_);
    car_->VehicleInitFromSolid();
    car_->EnsurePhysicsCallbacks(1, 1);
    // The same centre and extents as the body box in CarTree; change them together.
    car_->SetWaterBoxLocal({{0.0f, 1.0f, 0.0f}, {0.9f, 0.3f, 2.0f}});
    car_->BeginRaceSimulation();
}

void CarOnGroundScene::MakeDrivable(CSceneVehicleCarHandlingModel model)
{
    const auto bind = [this](CSceneVehicleTuningCurve& link, float value) {
        // A deque keeps references to earlier curves valid while more are appended. Two keys with
        // equal values make the curve constant between them.
        CFuncKeysReal& curve = curves_.emplace_back();
        const CFuncKeysReal::Key keys[] = {{-1.0e6f, value}, {1.0e6f, value}};
        curve.SetKeys(keys, CFuncKeysReal::Linear);
        link.Bind(curve);
    };
    tuning_.handlingModel = model;
    tuning_.gearedDrive.lateralForceScale = 2.0f;
    bind(tuning_.slipResponse.accelFromSpeedCurve, 8.0f);
    bind(tuning_.slipResponse.slippingAccelFromSpeedCurve, 5.0f);
    bind(tuning_.maxSideFrictionFromSpeedCurve, 20.0f);
    bind(tuning_.steering.driveTorqueFromSpeedCurve, 2.0f);
    bind(tuning_.radiusSteering.steerRadiusFromSpeedCurve, 15.0f);
    bind(tuning_.radiusSteering.maxFrictionForceFromSpeedCurve, 20.0f);
    bind(tuning_.suspension.damperAbsorbModulationCurve, 1.0f);
    tuning_.suspension.wheelSpringCoef = 200.0f;
    tuning_.suspension.wheelDamperCoef = 20.0f;
    tuning_.suspension.damperModulationMaxAbsorb = -0.3f;
    CSceneVehicleMaterial& ground = materials_->AddMaterial();
    // The same material id as the ground's surface, set before the remap is built from the bound
    // container.
    ground.materialNaturalId = EPlugSurfaceMaterialId_Asphalt;
    ground.blendableVals = {1.0f, 1.0f, 1.0f, 1.0f};
    car_->BindMaterialContainer(*materials_);
    car_->BuildVehicleMaterialsRemap();
}

CarOnGroundScene::~CarOnGroundScene()
{
    car_->DetachPhysicsItem();
}

}  // namespace vehicletest
