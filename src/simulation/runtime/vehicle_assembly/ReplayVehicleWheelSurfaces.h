#pragma once

#include "engine/core/Types.h"
#include "engine/vehicle/car/CSceneVehicleCarWheelSurfaceObserver.h"

#include <memory>
#include <vector>

class CPlugTree;
class ReplayVehicleCollisionModel;
struct VehicleWheelSetDefinition;

// The trees the car's wheels take their contact surfaces from: one local
// tree per wheel, or the collision model's wheel shape on maps with a static
// scene. As the car's wheel surface observer it also records which wheels
// the car has moved. The wheels borrow the trees; Reset with the car makes
// them forget before the trees go.
class ReplayVehicleWheelSurfaces final : public CSceneVehicleCarWheelSurfaceObserver {
public:
    struct WheelSurfaceBinding {
        std::unique_ptr<CPlugTree> ownedLocalTree;
        // The car has updated this wheel's surface since the binding was
        // made or restored.
        bool movedByUpdateSurface = false;
    };

    struct RuntimeClone {
        std::vector<bool> movedByUpdateSurface;

        friend bool operator==(const RuntimeClone&, const RuntimeClone&) = default;
    };

    ReplayVehicleWheelSurfaces();
    ~ReplayVehicleWheelSurfaces() override;
    ReplayVehicleWheelSurfaces(const ReplayVehicleWheelSurfaces&) = delete;
    ReplayVehicleWheelSurfaces& operator=(const ReplayVehicleWheelSurfaces&) = delete;

    // With a car, its wheels first drop their trees and peer corpora; then
    // every binding and tree goes.
    void Reset(CSceneVehicleCar* car = nullptr);
    // Nothing for a wheel that is not the car's or has no binding yet.
    void MarkWheelSurfaceUpdated(CSceneVehicleCar* car, const scene_vehicle_car::SSimulationWheel* wheel);
    // The wheel onto its local tree (made if needed) at its current pose.
    void BeginWheelFromReplayState(u32 wheelIndex, scene_vehicle_car::SSimulationWheel* wheel);
    void UpdateLocalIsoFromWheel(u32 wheelIndex, const scene_vehicle_car::SSimulationWheel* wheel);
    // Each wheel whose role has a shape in the model onto that shape; the
    // others stay on their local trees.
    void BindCollisionShapes(const ReplayVehicleCollisionModel& model, const VehicleWheelSetDefinition& wheels,
                             CSceneVehicleCar& car);

    // The observer never changes the car's dynamics.
    bool PreservesVehicleDynamics() const noexcept override { return true; }
    void OnWheelSurfaceUpdated(CSceneVehicleCar& car, scene_vehicle_car::SSimulationWheel& wheel) override
    {
        MarkWheelSurfaceUpdated(&car, &wheel);
    }
    // Until each of the car's wheels with a binding is marked.
    bool WantsWheelSurfaceUpdates(const CSceneVehicleCar& car) const noexcept override;

    const std::vector<WheelSurfaceBinding>& Bindings() const { return wheelBindings_; }

    RuntimeClone CaptureRuntimeClone() const;
    void CaptureRuntimeClone(RuntimeClone& clone) const;
    // As many flags as bindings and as the car has wheels.
    bool CanRestoreRuntimeClone(const RuntimeClone& clone, const CSceneVehicleCar& car) const noexcept;
    // Only after CanRestoreRuntimeClone accepted the clone.
    void RestoreRuntimeClone(const RuntimeClone& clone, CSceneVehicleCar& car) noexcept;

private:
    WheelSurfaceBinding& EnsureBinding(u32 wheelIndex);

    std::vector<WheelSurfaceBinding> wheelBindings_;
    // Every binding is marked: asked on every step, and only a new binding,
    // a restore or a reset unmarks one, so the answer is kept until then.
    mutable bool everyBindingMarked_ = false;
};
