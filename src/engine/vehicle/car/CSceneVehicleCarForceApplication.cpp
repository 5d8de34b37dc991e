/*
 * Passes forces, torques, impulses and speeds on to the physics item, and sums the forces and
 * impulses for the feedback springs.
 */
#include "engine/physics/world/CHmsItem.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"

// The car's forces reach its body only through these, so that the feedback
// accumulators see every one of them.

void CSceneVehicleCar::AddVehicleForce(const GmVec3& force, const GmVec3& point)
{
    if (CHmsItem* item = HmsItem()) {
        item->AddForce(force, point);
    }
    // Runs even without an item. The point is not kept: the sum holds the force but not its
    // turning effect.
    SceneVehicleMath::Accumulate(forceAccumulators_.force, force);
}

void CSceneVehicleCar::AddVehicleCentralForce(const GmVec3& force)
{
    if (CHmsItem* item = HmsItem()) {
        item->AddForce(force);
    }
    SceneVehicleMath::Accumulate(forceAccumulators_.force, force);
}

void CSceneVehicleCar::AddVehicleTorque(const GmVec3& torque)
{
    if (CHmsItem* item = HmsItem()) {
        // Torque goes to the item alone and leaves the accumulators unchanged.
        item->AddTorque(torque);
    }
}

void CSceneVehicleCar::SetVehicleLinearSpeed(const GmVec3& speed)
{
    if (CHmsItem* item = HmsItem()) {
        item->SetLinearSpeed(speed);
    }
}

void CSceneVehicleCar::SetVehicleAngularSpeed(const GmVec3& speed)
{
    if (CHmsItem* item = HmsItem()) {
        item->SetAngularSpeed(speed);
    }
}

void CSceneVehicleCar::AddVehicleImpulse(const GmVec3& impulse)
{
    if (CHmsItem* item = HmsItem()) {
        item->AddImpulse(impulse);
    }
    // Contact impulses reach the same sum from ContactSteps, which sets the speeds itself.
    AccumulateCentralImpulse(impulse);
}
