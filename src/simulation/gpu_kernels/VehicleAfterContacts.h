#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMath.h"
#include "engine/game/vehicle_definition/VehicleMaterialDefinition.h"
#include "engine/vehicle/car/CarAfterContacts.h"
#include "simulation/gpu_kernels/VehicleForceApplication.h"
#include "simulation/gpu_kernels/VehicleGround.h"
#include "simulation/gpu_layouts/CudaVehicleStateRecords.h"

// The car's state sample after the collision response, over the
// candidate's vehicle record and its body.
namespace vantorel::simulation::gpu_kernels {

// The car's after-contacts callback: the current physics frame becomes the
// previous one and is sampled anew, the body contacts summarised and their
// sums cleared, each wheel's snapshot taken, the material feedback updated.
VANTOREL_SHARED_DEVICE_BODY VANTOREL_HOST_DEVICE inline void CarAfterContacts(CudaVehicleState& car, const CudaDynamicBodyState& body,
                                                  const VehicleMaterialTables& materials)
{
    CudaVehicleCarFrameState& sample = car.frameHistory.physicsCurrent;
    car.frameHistory.physicsPrevious = sample;

    const GmIso4 pose = BodyPose(body);
    const scene_vehicle_car::SAfterContactsBody sampled{
        GmMath::TransformDirectionTranspose(body.current.rotation, body.current.linearSpeed), &pose,
        car.vehicleEvents[CSceneVehicle::EVehicleEvent_None].value,
        car.vehicleEvents[CSceneVehicle::EVehicleEvent_WaterSplash].value};
    scene_vehicle_car::SampleCarRecords(sample, sampled, car.engine, car.turbo, car.gearedDrive, car.airControl,
                                        car.feedback, car.controls);
    scene_vehicle_car::SummariseContacts(car.contacts, car.controls, sample);
    for (u32 w = 0; w < car.wheels.count; ++w) {
        CudaWheelState& wheel = car.wheels.values[w];
        scene_vehicle_car::UpdateWheelSnapshot(wheel.previousPhysics, wheel.currentPhysics, wheel.realTime,
                                               wheel.currentPose.translation, wheel.rollingRadius, sample.corpusIso);
    }
    const VehicleMaterialDefinition* material =
        MaterialFor(materials, static_cast<u32>(car.contacts.lastWheelContactMaterial));
    if (material != nullptr) {
        scene_vehicle_car::UpdateMaterialFeedback(car.contacts, car.airControl, *material, sample);
    }
}

}  // namespace vantorel::simulation::gpu_kernels
