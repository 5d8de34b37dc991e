/*
 * Copies out of a run what its next ticks depend on and puts it back later. A capture collects the
 * world, body and vehicle parts and three of the runtime's own fields, and a restore writes them
 * back and leaves the runtime idle. Callers ask the preparing check first, because the restores
 * are noexcept and report nothing.
 */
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
    // The chain stops at the first refusal, so in a wrong phase the body is not asked to prepare
    // anything.
    return phase == Phase::Idle && body.PrepareRuntimeCloneRestore(clone.body)
        && vehicle.CanRestoreRuntimeClone(clone.vehicle);
}

namespace replay_simulation_runtime_clone_detail {

// The body's part as given: copied from a kept clone, taken from one given away.
template <typename BodyClone>
void RestoreParts(ReplaySimulationRuntime::State& state, const ReplaySimulationRuntime::RuntimeClone& clone,
                  BodyClone&& bodyClone) noexcept
{
    state.world.RestoreRuntimeClone(clone.world);
    state.body.RestoreRuntimeClone(std::forward<BodyClone>(bodyClone));
    state.vehicle.RestoreRuntimeClone(clone.vehicle);
    state.firstStep = clone.firstStep;
    state.stuntsEnabled = clone.stuntsEnabled;
    state.finishTime = clone.finishTime;
    // Set outright, since CaptureCloneParts accepts every phase and the clone does not record
    // which one it was taken in.
    state.phase = ReplaySimulationRuntime::Phase::Idle;
    // The recorded ticks lead up to the state just replaced; re-run from the old base they would
    // not arrive at this one.
    state.ForgetRewindBase();
}

}  // namespace replay_simulation_runtime_clone_detail

void ReplaySimulationRuntime::State::RestoreClone(RuntimeClone clone) noexcept
{
    // The move is only a cast, and just the body part is handed over as movable, so the other
    // parts can still be read from the clone.
    replay_simulation_runtime_clone_detail::RestoreParts(*this, clone, std::move(clone.body));
    // Remembered candidate lists describe where the car was before.
    if (staticTransforms != nullptr) {
        staticTransforms->ClearRuntimeTemporalCandidates(world.CollisionZone(), MovingCollisionTree());
    }
}

void ReplaySimulationRuntime::State::RestoreCloneParts(const RuntimeClone& clone) noexcept
{
    replay_simulation_runtime_clone_detail::RestoreParts(*this, clone, clone.body);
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
