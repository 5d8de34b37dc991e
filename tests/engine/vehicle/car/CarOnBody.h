#pragma once

#include "engine/solid/CPlugSolid.h"

#include "engine/vehicle/car/CarFixture.h"
#include "support/physics/RigidBodyScene.h"

namespace car_test {

// A car on a rigid body of the physics: the body's item carries the car's
// solid and its corpus is the car's corpus 0.
struct CarOnBody : CarWithWheels {
    CarOnBody() : body(scene.AddBody(physicstest::DefaultBodySpec())) { car->AttachPhysicsItem(body.item); }
    ~CarOnBody() { car->DetachPhysicsItem(); }
    CarOnBody(const CarOnBody&) = delete;
    CarOnBody& operator=(const CarOnBody&) = delete;

    CPlugSolid& Solid() { return *body.item.Solid(); }

    physicstest::RigidBodyScene scene;
    physicstest::RigidBody& body;
};

}  // namespace car_test
