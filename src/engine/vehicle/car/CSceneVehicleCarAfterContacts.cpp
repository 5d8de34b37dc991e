#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/vehicle/CSceneVehicleMaterial.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CarAfterContacts.h"

// The state sample taken after the collision response of every physics
// step: what presentation, the race and the debug output read of it.

void CSceneVehicleCar::AfterContacts()
{
    SVehicleCarState& sample = frameHistory_.physicsCurrent;
    frameHistory_.physicsPrevious.Set(sample);

    // The item's speed is its first corpus's: read from the corpus at hand.
    CHmsCorpus* corpus = VehicleCorpus();
    const CHmsDyna* dyna = corpus != nullptr ? corpus->Dynamics() : nullptr;
    const scene_vehicle_car::SAfterContactsBody body{
        dyna != nullptr ? dyna->GetLocalLinearSpeed() : GmVec3::Zero(),
        corpus != nullptr ? &corpus->LocationIso() : nullptr, VehicleEventValue(EVehicleEvent_None),
        VehicleEventValue(EVehicleEvent_WaterSplash)};
    scene_vehicle_car::SampleCarRecords(sample, body, engine_, turbo_, gearedDrive_, airControl_, feedback_,
                                        controls_);
    scene_vehicle_car::SummariseContacts(contacts_, controls_, sample);
    for (SSimulationWheel& wheel : wheels_) {
        scene_vehicle_car::UpdateWheelSnapshot(wheel.previousPhysicsState, wheel.currentPhysicsState,
                                               wheel.realTimeState, wheel.surfaceHandler.CurrentPoint(),
                                               wheel.rollingRadius, sample.corpusIso);
    }
    const CSceneVehicleMaterialContainer* container = MaterialContainer();
    const CSceneVehicleMaterial* material =
        container != nullptr ? container->MaterialAt(MaterialRemapAt(contacts_.lastWheelContactMaterial)) : nullptr;
    if (material != nullptr) {
        scene_vehicle_car::UpdateMaterialFeedback(contacts_, airControl_, *material, sample);
    }
}
