#include "simulation/runtime/ReplaySimulationRuntime.h"

#include "simulation/runtime/ReplaySimulationRuntimeState.h"

#include <utility>

bool ReplaySimulationRuntime::State::CaptureClone(RuntimeClone& clone) const
{
    if (phase != Phase::Idle) {
        return false;
    }
    CaptureCloneParts(clone);
    return true;
}

void ReplaySimulationRuntime::State::CaptureCloneParts(RuntimeClone& clone) const
{
    clone.world = world.CaptureRuntimeClone();
    body.CaptureRuntimeClone(clone.body);
    vehicle.CaptureRuntimeClone(clone.vehicle);
    clone.finishTime = finishTime;
    clone.firstStep = firstStep;
    clone.stuntsEnabled = stuntsEnabled;
}

bool ReplaySimulationRuntime::State::PrepareCloneRestore(const RuntimeClone& clone)
{
    return phase == Phase::Idle && body.PrepareRuntimeCloneRestore(clone.body)
        && vehicle.CanRestoreRuntimeClone(clone.vehicle);
}

void ReplaySimulationRuntime::State::RestoreClone(RuntimeClone clone) noexcept
{
    ReplayVehicleBody::RuntimeClone bodyClone = std::move(clone.body);
    RestoreCloneParts(clone, std::move(bodyClone));
    // Remembered candidate lists describe where the car was before.
    if (staticTransforms != nullptr) {
        staticTransforms->ClearRuntimeTemporalCandidates(world.CollisionZone(), MovingCollisionTree());
    }
}

void ReplaySimulationRuntime::State::RestoreCloneParts(const RuntimeClone& clone,
                                                       ReplayVehicleBody::RuntimeClone bodyClone) noexcept
{
    world.RestoreRuntimeClone(clone.world);
    body.RestoreRuntimeClone(std::move(bodyClone));
    vehicle.RestoreRuntimeClone(clone.vehicle);
    firstStep = clone.firstStep;
    stuntsEnabled = clone.stuntsEnabled;
    finishTime = clone.finishTime;
    phase = Phase::Idle;
    ForgetRewindBase();
}

std::optional<ReplaySimulationRuntime::RuntimeClone> ReplaySimulationRuntime::CaptureRuntimeClone() const
{
    RuntimeClone clone;
    if (!state_->CaptureClone(clone)) {
        return std::nullopt;
    }
    return clone;
}

bool ReplaySimulationRuntime::CaptureRuntimeClone(RuntimeClone& clone) const
{
    return state_->CaptureClone(clone);
}

bool ReplaySimulationRuntime::PrepareRuntimeCloneRestore(const RuntimeClone& clone)
{
    return state_->PrepareCloneRestore(clone);
}

void ReplaySimulationRuntime::RestoreRuntimeClone(RuntimeClone clone) noexcept
{
    state_->RestoreClone(std::move(clone));
}
