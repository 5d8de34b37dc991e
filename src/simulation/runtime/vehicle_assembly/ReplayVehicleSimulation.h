#pragma once

#include "engine/core/Types.h"
#include "engine/game/vehicle_definition/ReplayDynaParameters.h"
#include "engine/vehicle/CSceneVehicleStruct.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"
#include "engine/vehicle/tuning/CSceneVehicleTunings.h"
#include "simulation/runtime/vehicle_assembly/ReplayVehicleCollisionModel.h"
#include "simulation/runtime/vehicle_assembly/ReplayVehicleMaterials.h"
#include "simulation/runtime/vehicle_assembly/ReplayVehicleTuningInstallation.h"
#include "simulation/runtime/vehicle_assembly/ReplayVehicleTurboSound.h"
#include "simulation/runtime/vehicle_assembly/ReplayVehicleWheelSurfaces.h"

#include <optional>

class ReplayVehicleBody;
class VIdavuDerorOdor;
struct ReplayControlTick;
struct ReplaySimulationDefinition;

enum class ReplayVehiclePreparationResult : u8 {
    Ready = 0,
    CollisionModelConstructionFailed = 1,
    CollisionTreeUnavailable = 2,
};

// The car of one run with everything it borrows: tuning, structure, curves,
// wheel surfaces, materials, turbo sound and collision model, all owned
// here. Bound to the session's race for its whole life.
class ReplayVehicleSimulation {
public:
    // The tuning, structure and materials do not change during a run, so a
    // clone holds only the car and the wheel surfaces.
    struct RuntimeClone {
        CSceneVehicleCar::RuntimeClone car;
        ReplayVehicleWheelSurfaces::RuntimeClone wheelSurfaces;
    };

    explicit ReplayVehicleSimulation(VIdavuDerorOdor& race);
    ~ReplayVehicleSimulation();
    ReplayVehicleSimulation(const ReplayVehicleSimulation&) = delete;
    ReplayVehicleSimulation& operator=(const ReplayVehicleSimulation&) = delete;

    // Assembles the car from the definition and applies the first tick. With
    // a static scene the car collides through its collision model, else the
    // body keeps its empty tree. Fails only there, leaving the car partly
    // assembled and not attached to the body.
    ReplayVehiclePreparationResult Start(const ReplaySimulationDefinition& definition, const ReplayControlTick& tick,
                                         ReplayVehicleBody& body, bool staticSceneReady);
    // The tick's controls and transitions, then the body's physical
    // parameters from its dynamics parameters.
    void PrepareStep(const ReplayControlTick& tick, ReplayVehicleBody& body);
    // Back to the race's respawn at rest with the controls held before;
    // false, changing nothing, when the race has no respawn.
    bool Respawn(ReplayVehicleBody& body);

    CSceneVehicleCar& Car() { return car_; }
    const CSceneVehicleCar& Car() const { return car_; }
    const ReplayVehicleWheelSurfaces& WheelSurfaces() const { return wheelSurfaces_; }
    const ReplayVehicleCollisionModel& CollisionModel() const { return collisionModel_; }

    // The body's parameters from the car's wheels and tuning; none without wheels.
    std::optional<ReplayDynaParameters> BuildDynaParameters() const;
    // The race's last event time once it is completed.
    std::optional<u32> FinishTimeMs() const;

    RuntimeClone CaptureRuntimeClone() const;
    void CaptureRuntimeClone(RuntimeClone& clone) const;
    bool CanRestoreRuntimeClone(const RuntimeClone& clone) const noexcept;
    void RestoreRuntimeClone(const RuntimeClone& clone) noexcept;

private:
    void ApplyControls(const ReplayControlTick& tick);
    void EstablishRaceSpawn(ReplayVehicleBody& body);
    void ResetAtRaceStart(const ReplayControlTick& tick);
    void ApplyControlsAndSpawn(const ReplayControlTick& tick, ReplayVehicleBody& body);
    void ApplyTransitionActions(const ReplayControlTick& tick, ReplayVehicleBody& body);
    void ApplyWheelMaterialFromTuning();

    VIdavuDerorOdor& race_;
    CSceneVehicleCar car_;
    CSceneVehicleCarTuning tuning_;
    CSceneVehicleTunings tuningContainer_;
    CSceneVehicleStruct vehicleStruct_;
    ReplayVehicleTuningInstallation tuningInstallation_;
    ReplayVehicleWheelSurfaces wheelSurfaces_;
    ReplayVehicleMaterials materials_;
    ReplayVehicleTurboSound turboSound_;
    ReplayVehicleCollisionModel collisionModel_;
};
