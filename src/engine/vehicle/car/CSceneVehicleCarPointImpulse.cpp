/*
 * Turns a contact into an impulse and applies it to the car's body as new linear and angular
 * speeds. The contact method computes the impulse from the solid's physical parameters, and
 * AddVehicleImpulse converts it to speeds, sets them and records the impulse. If the solid or the
 * dynamics is absent, nothing changes.
 */
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/solid/CPlugSolid.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CarImpulseSpeeds.h"
#include "engine/vehicle/car/SDynaMath.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

// Keeps the two epsilons equal at compile time, so a change to one without the other stops the
// build.
static_assert(SDynaMath::DenominatorEpsilon == SceneVehicleCarDynamics::ScalarEpsilon);

void CSceneVehicleCar::ComputeAndApplyContactImpulse(float restitution, const GmVec3& speed, const GmVec3& normal,
                                                     const GmVec3& point)
{
    const CPlugSolid* solid = VehicleSolid();
    if (solid == nullptr) {
        return;
    }
    AddVehicleImpulse(scene_vehicle_car::ContactImpulse(solid->Physical().Parameters(), restitution, speed, normal, point),
                      point);
}

void CSceneVehicleCar::AddVehicleImpulse(const GmVec3& impulseLocal, const GmVec3& pointLocal)
{
    const CHmsCorpus* corpus = VehicleCorpus();
    // A corpus can exist without dynamics, so both are checked before the body is touched.
    CHmsDyna* dyna = corpus != nullptr ? corpus->Dynamics() : nullptr;
    if (dyna == nullptr) {
        return;
    }
    GmVec3 linearSpeed;
    GmVec3 angularSpeed;
    scene_vehicle_car::PointImpulseSpeeds(dyna->CurrentState(), dyna->Parameters(), GetVehicleTuning().contactResponse,
                                          impulseLocal, pointLocal, linearSpeed, angularSpeed);
    dyna->SetLinearSpeed(linearSpeed);
    dyna->SetAngularSpeed(angularSpeed);
    // Comes after the early return, so an impulse that moved no body is not counted.
    AccumulateCentralImpulse(impulseLocal);
}
