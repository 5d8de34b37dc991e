/*
 * Saves and restores the simulation state of a car, so that it can be put back to an earlier
 * moment. Capture copies the members by value, and restore writes the same set back, so a new
 * state member has to be added to both. Tree bindings are the exception: they are cleared in the
 * clone, and each car keeps its own on restore.
 */
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"

CSceneVehicleCar::RuntimeClone CSceneVehicleCar::CaptureRuntimeClone() const
{
    RuntimeClone clone;
    // Shares the filling overload, so both ways of capturing hold the same members.
    CaptureRuntimeClone(clone);
    return clone;
}

void CSceneVehicleCar::CaptureRuntimeClone(RuntimeClone& clone) const
{
    clone.vehicle = CSceneVehicle::CaptureRuntimeClone();
    clone.wheels = wheels_;
    // The trees belong to this car's solid.
    for (SSimulationWheel& wheel : clone.wheels) {
        wheel.surfaceHandler.BindTree(nullptr);
    }
    clone.controls = controls_;
    clone.feedback = feedback_;
    clone.linearSpeedCap = linearSpeedCap_;
    clone.integration = integration_;
    clone.frameHistory = frameHistory_;
    clone.engine = engine_;
    clone.reverseGearSpeedThreshold = reverseGearSpeedThreshold_;
    clone.turbo = turbo_;
    clone.airControl = airControl_;
    clone.contacts = contacts_;
    clone.radiusSteering = radiusSteering_;
    clone.slipMemory = slipMemory_;
    clone.gearedDrive = gearedDrive_;
    clone.lastComputeForcesTick = lastComputeForcesTick_;
    for (u32 i = 0; i < DynaPartCount; ++i) {
        clone.dynaPartSprings[i] = dynaParts_[i].spring;
    }
    clone.forceAccumulators = forceAccumulators_;
}

bool CSceneVehicleCar::CanRestoreRuntimeClone(const RuntimeClone& clone) const noexcept
{
    // Has to hold before a restore, which indexes the clone's wheels by this car's wheel count and
    // does no check itself.
    return clone.wheels.size() == wheels_.size();
}

void CSceneVehicleCar::RestoreRuntimeClone(const RuntimeClone& clone) noexcept
{
    CSceneVehicle::RestoreRuntimeClone(clone.vehicle);
    for (std::size_t i = 0; i < wheels_.size(); ++i) {
        SSimulationWheel& wheel = wheels_[i];
        // Saved first because the assignment below replaces the whole wheel, including its tree
        // binding, with the clone's null.
        CPlugTree* const ownTree = wheel.surfaceHandler.Tree();
        wheel = clone.wheels[i];
        wheel.surfaceHandler.BindTree(ownTree);
        if (ownTree != nullptr) {
            // The tree holds its own location, so it is moved to the restored wheel pose;
            // otherwise it would stay where the wheel was before the restore.
            ownTree->SetLocation(wheel.surfaceHandler.CurrentPose());
        }
    }
    controls_ = clone.controls;
    feedback_ = clone.feedback;
    linearSpeedCap_ = clone.linearSpeedCap;
    integration_ = clone.integration;
    frameHistory_ = clone.frameHistory;
    engine_ = clone.engine;
    reverseGearSpeedThreshold_ = clone.reverseGearSpeedThreshold;
    turbo_ = clone.turbo;
    airControl_ = clone.airControl;
    contacts_ = clone.contacts;
    radiusSteering_ = clone.radiusSteering;
    slipMemory_ = clone.slipMemory;
    gearedDrive_ = clone.gearedDrive;
    lastComputeForcesTick_ = clone.lastComputeForcesTick;
    for (u32 i = 0; i < DynaPartCount; ++i) {
        // Only the spring state is copied; the rest of the part stays as this car has it.
        dynaParts_[i].spring = clone.dynaPartSprings[i];
    }
    forceAccumulators_ = clone.forceAccumulators;
}
