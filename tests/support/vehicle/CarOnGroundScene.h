#pragma once

#include "engine/core/nod/CMwNodRef.h"
#include "engine/rendering/material/CPlugMaterial.h"
#include "engine/scene/vehicle/CSceneVehicleStruct.h"
#include "engine/scene/vehicle/car/CSceneVehicleCar.h"
#include "engine/scene/vehicle/tuning/CSceneVehicleCarTuning.h"
#include "engine/scene/vehicle/tuning/CSceneVehicleTunings.h"
#include "support/physics/RigidBodyScene.h"

namespace vehicletest {

// A car with four sphere wheels of radius 0.4 (front left, front right, rear
// right, rear left) and a body box, set down at 1 m/s with its wheels a
// little into a flat asphalt ground, its contact handler and after-contacts
// callback installed in the physics. Everything it touches is its own.
class CarOnGroundScene {
public:
    CarOnGroundScene();
    ~CarOnGroundScene();
    CarOnGroundScene(const CarOnGroundScene&) = delete;
    CarOnGroundScene& operator=(const CarOnGroundScene&) = delete;

    void Step() { scene_.Step(); }
    CSceneVehicleCar& Car() { return *car_; }
    physicstest::RigidBody& Body() { return *body_; }

private:
    CMwNodRef<CPlugMaterial> asphalt_;
    physicstest::RigidBodyScene scene_;
    physicstest::RigidBody* body_ = nullptr;
    CSceneVehicleCarTuning tuning_;
    CSceneVehicleTunings tunings_;
    CMwNodRef<CSceneVehicleStruct> definition_ = MakeMwNod<CSceneVehicleStruct>();
    CMwNodRef<CSceneVehicleCar> car_ = MakeMwNod<CSceneVehicleCar>();
};

}  // namespace vehicletest
