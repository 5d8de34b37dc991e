/*
 * Absorbs contacts and point impulses by wrapping the car in a ContactSteps view, built afresh for
 * each call, and passing it to the shared contact code.
 */
#include "engine/vehicle/car/CSceneVehicleCarContactSteps.h"
#include "engine/vehicle/car/SDynaMath.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"

// Stops the build if the two epsilons ever drift apart.
static_assert(SDynaMath::DenominatorEpsilon == SceneVehicleCarDynamics::ScalarEpsilon);

void CSceneVehicleCar::AbsorbContact(CHmsPhysicalContact& contact)
{
    ContactSteps steps(*this, GetVehicleTuning());
    AbsorbContactWith(steps, contact);
}

void CSceneVehicleCar::WheelAbsorbContact(SSimulationWheel& wheel, CHmsPhysicalContact& contact)
{
    ContactSteps steps(*this, GetVehicleTuning());
    // The caller names the wheel, so the contact needs no surface tree; CreateFakeContacts sets
    // none.
    scene_vehicle_car::AbsorbWheelContact(contacts_, wheel.realTimeState, wheel.surfaceHandler.CurrentPoint(), contact,
                                          steps);
}

void CSceneVehicleCar::AddVehicleImpulse(const GmVec3& impulseLocal, const GmVec3& pointLocal)
{
    ContactSteps(*this, GetVehicleTuning()).AddPointImpulse(impulseLocal, pointLocal);
}
