#pragma once

#include "engine/core/funckeys/CFuncKeysReal.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/rendering/material/CPlugMaterial.h"
#include "engine/vehicle/CSceneVehicleMaterial.h"
#include "engine/vehicle/CSceneVehicleStruct.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"
#include "engine/vehicle/tuning/CSceneVehicleTunings.h"
#include "support/physics/RigidBodyScene.h"

#include <deque>

namespace vehicletest {

// A car with four sphere wheels of radius 0.4 (front left, front right, rear
// right, rear left) and a body box, set down at 1 m/s with its wheels a
// little into a flat asphalt ground, its physics callbacks installed, a water
// box around its body and its race begun, so that its force computation runs
// (with the default tuning, until MakeDrivable). Everything it touches is its
// own.
class CarOnGroundScene {
public:
    CarOnGroundScene();
    ~CarOnGroundScene();
    CarOnGroundScene(const CarOnGroundScene&) = delete;
    CarOnGroundScene& operator=(const CarOnGroundScene&) = delete;

    void Step() { scene_.Step(); }
    // Sets the clock to tick first.
    void StepAt(u32 tick)
    {
        scene_.core.SetSimulationTime(10, tick);
        scene_.Step();
    }
    // Makes the car drivable: the handling model with constant curves for
    // its drive, grip and steering.
    void MakeDrivable(CSceneVehicleCarHandlingModel model);
    CSceneVehicleCar& Car() { return *car_; }
    // The car's active tuning, for tests that vary it.
    CSceneVehicleCarTuning& Tuning() { return tuning_; }
    // The car's bound structure, for tests that give it feedback ramps or a tuning.
    CSceneVehicleStruct& Structure() { return *definition_; }
    physicstest::RigidBody& Body() { return *body_; }
    // The zones, for tests that give them water.
    physicstest::RigidBodyScene& Physics() { return scene_; }

private:
    CMwNodRef<CPlugMaterial> asphalt_;
    physicstest::RigidBodyScene scene_;
    physicstest::RigidBody* body_ = nullptr;
    CSceneVehicleCarTuning tuning_;
    std::deque<CFuncKeysReal> curves_;
    CMwNodRef<CSceneVehicleMaterialContainer> materials_ = MakeMwNod<CSceneVehicleMaterialContainer>();
    CSceneVehicleTunings tunings_;
    CMwNodRef<CSceneVehicleStruct> definition_ = MakeMwNod<CSceneVehicleStruct>();
    CMwNodRef<CSceneVehicleCar> car_ = MakeMwNod<CSceneVehicleCar>();
};

}  // namespace vehicletest
