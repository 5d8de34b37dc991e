/*
 * Drives the simulation session along the control plan and turns its state into the public view.
 * Restart begins a fresh run from the plan's first tick, plays every tick up to the target in
 * batches, then moves the cursor and returns the view. The cursor counts ticks from the start of
 * the plan, pre-start included, while callers give and receive race ticks, which begin after the
 * pre-start.
 */
#include "validation/api/sandbox/PhysicsSandboxImpl.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "validation/api/PublicValues.h"
#include "validation/api/sandbox/SandboxFinishTime.h"

#include <algorithm>
#include <limits>
#include <span>

namespace vantorel::experimental {

namespace physics_sandbox_run_detail {

using detail::ToPublicEnum;
using detail::ToPublicVector;
using Code = PhysicsSandboxErrorCode;
using View = PhysicsSandboxResult<PhysicsSandboxStateView>;

// Ticks handed to the session at once: a few hundred keep the per-call
// work of an advance out of sight, and the batch small.
constexpr std::size_t TickBatchSize = 512;

View Fail(Code code, const char* diagnostic)
{
    return View::Failure(detail::SandboxError(code, diagnostic));
}

// Gathers the car from three parts of the state: the frame gives the motion, the camera and the
// condition give the rest. Contact and surface flags of the wheels come from different parts, so
// one cannot stand in for the other.
void FillCar(const ReplaySimulationStateView& state, PhysicsSandboxCarState& car)
{
    const ReplayDynaFrameState& frame = state.frame;
    car.rotationX = frame.rotationQuaternion.x;
    car.rotationY = frame.rotationQuaternion.y;
    car.rotationZ = frame.rotationQuaternion.z;
    car.rotationW = frame.rotationQuaternion.w;
    car.position = ToPublicVector(frame.position);
    car.linearSpeed = ToPublicVector(frame.linearSpeed);
    car.angularSpeed = ToPublicVector(frame.angularSpeed);
    car.force = ToPublicVector(frame.force);
    car.torque = ToPublicVector(frame.torque);
    car.signedSpeed = state.camera.signedSpeed;
    car.turbo = state.camera.turbo;
    car.cameraFlightTransition = state.camera.cameraFlightTransition;
    car.burning = state.camera.burning;
    car.gearChanged = state.camera.gearChanged;
    car.wheelContact = state.condition.wheelGroundContact;
    car.wheelHasSurface = state.camera.wheelHasSurface;
    car.cameraSupportUp = ToPublicVector(state.camera.cameraSupportUp);
    car.localSpeed = ToPublicVector(state.condition.localSpeed);
    car.freeWheeling = state.condition.freeWheeling;
    car.lateralContact = state.condition.lateralContact;
    car.sliding = state.condition.sliding;
    car.gear = state.condition.gear;
    car.rpm = state.condition.rpm;
    car.turningRate = state.condition.turningRate;
    car.turboType = state.condition.turboType;
    car.turboBoostFactor = state.condition.turboBoostFactor;
    car.wheelSliding = state.condition.wheelSliding;
    car.wheelSurface = state.condition.wheelSurface;
}

}  // namespace physics_sandbox_run_detail

// Runs ticks begin to begin + count of the plan on the session. It leaves the cursor alone; the
// caller must set it after a success. With a count of 0 it returns a default result without
// touching the session.
ReplaySimulationTimelineResult PhysicsSandbox::Impl::AdvanceControlPlan(std::size_t begin, std::size_t count)
{
    using physics_sandbox_run_detail::TickBatchSize;
    ReplaySimulationTimelineResult aggregate;
    // Written as a subtraction so that begin + count cannot overflow; the test on begin before it
    // keeps the subtraction from wrapping.
    if (!controlPlan || !session || begin > controlPlan->Size() || count > controlPlan->Size() - begin) {
        aggregate.result = ReplaySimulationRunResult::InvalidControlTimeline;
        return aggregate;
    }
    // The buffer is a member and keeps its size, so only the first advance pays for the
    // allocation.
    if (count != 0 && tickBatch.size() < TickBatchSize) {
        tickBatch.resize(TickBatchSize);
    }
    // The plan holds runs of ticks: each batch is produced as the advance
    // reaches it, so an advance costs its ticks, not the plan's.
    const detail::SandboxControlPlanStorage& plan = *controlPlan;
    std::size_t position = begin;
    std::size_t remaining = count;
    while (remaining > 0) {
        // 1300 ticks go out as 512, 512 and 276.
        const std::size_t length = std::min(remaining, TickBatchSize);
        const std::span<ReplayControlTick> ticks = std::span(tickBatch).first(length);
        plan.CopyTicks(position, ticks);
        // The bounds count from the start of the batch, not of the plan.
        ReplaySimulationTimelineResult run = session->AdvanceIncremental(ticks, 0, length);
        // Earlier batches have already run by then, so the session stands somewhere between begin
        // and the end after a failure.
        if (run.result != ReplaySimulationRunResult::Success) {
            return run;
        }
        // Each batch overwrites the result, so the caller sees that of the last one and not a sum.
        aggregate = std::move(run);
        position += length;
        remaining -= length;
    }
    return aggregate;
}

// Reaches a race tick by playing the whole plan again from its start, so the cost grows with the
// tick. Race tick 0 still plays the complete pre-start.
PhysicsSandboxResult<PhysicsSandboxStateView> PhysicsSandbox::Impl::Restart(u64 raceTick)
{
    using namespace physics_sandbox_run_detail;
    // Checked ahead of the addition so that the target cannot wrap round to a small tick.
    if (!loaded || !session || raceTick > std::numeric_limits<std::size_t>::max() - prestartTicks) {
        return Fail(Code::InvalidRequest, "sandbox state cannot be restored");
    }
    // With 100 pre-start ticks, race tick 30 is plan tick 130. A target equal to the plan's size
    // is allowed and plays all of it.
    const std::size_t target = prestartTicks + static_cast<std::size_t>(raceTick);
    if (!controlPlan || target > controlPlan->Size()) {
        return Fail(Code::InvalidRequest, "sandbox state exceeds the input timeline");
    }
    session->ConfigureReplayRace(challengeMetadata);
    dodo::simulation::DeterministicExecutionScope scope;
    if (!scope.Established()) {
        return Fail(Code::SimulationFailed, "deterministic execution mode is unavailable");
    }
    // The size is tested first because the start needs tick 0 of the plan.
    if (controlPlan->Size() == 0 ||
        session->StartIncremental(definition, controlPlan->Tick(0), inputMetadata.validationSeed) !=
            ReplaySimulationRunResult::Success) {
        scope.Restore();
        return Fail(Code::SimulationFailed, "sandbox simulation could not start");
    }
    // The start was given tick 0 too, but the advance begins at 0 all the same: starting does not
    // count as running that tick.
    const bool ran = AdvanceControlPlan(0, target).result == ReplaySimulationRunResult::Success;
    // Restore stands first in the condition so that it is called even when the run failed.
    if (!scope.Restore() || !ran) {
        return Fail(Code::SimulationFailed, "sandbox simulation could not be restored");
    }
    // Set only after all ticks have run, as ReadView derives the tick and time from it.
    cursor = target;
    return ReadView();
}

// Builds the view from the session's present state and the cursor, which must agree. There is no
// view during the pre-start: the unsigned race tick would wrap there.
PhysicsSandboxResult<PhysicsSandboxStateView> PhysicsSandbox::Impl::ReadView() const
{
    using namespace physics_sandbox_run_detail;
    if (!loaded || !session || cursor < prestartTicks) {
        return Fail(Code::InvalidSandbox, "sandbox has no loaded scenario");
    }
    const std::optional<ReplaySimulationStateView> state = session->CurrentState();
    if (!state) {
        return Fail(Code::InvalidSandbox, "sandbox simulation is not running");
    }
    PhysicsSandboxStateView view;
    view.tick = cursor - prestartTicks;
    // Race time, so race tick 30 at 10 ms is 300, however long the pre-start was.
    view.timeMs = view.tick * options.tickDurationMs;
    view.durationMs = simulationHorizonMs;
    view.mapEnvironment =
        ToPublicEnum(route.mapEnvironment, DodoFormat::ReplayMapEnvironment::Vudiriz, MapEnvironment::Unknown);
    view.vehicleModel = ToPublicEnum(route.vehicleModel, DodoFormat::ReplayVehicleModel::VudirizCar, VehicleModel::Unknown);
    // A challenge that names no play mode is shown as a race.
    view.playMode = ToPublicEnum(challengeMetadata.playMode.value_or(EChallengePlayMode::Race), EChallengePlayMode::Stunts,
                              PlayMode::Race);
    FillCar(*state, view.car);
    // The public accelerate and brake flags are the two low speed gates of the controls, A for
    // accelerate and B for brake.
    view.accelerate = state->controls.lowSpeedGateA;
    view.brake = state->controls.lowSpeedGateB;
    view.steering = state->controls.steering;
    view.checkpointsCollected = state->race.checkpointCount;
    view.checkpointsTotal = state->race.requiredCheckpointCount;
    view.completedLaps = state->race.completedLapCount;
    view.totalLaps = state->race.requiredLapCount;
    view.raceCompleted = state->race.raceCompleted;
    detail::ApplySandboxFinish(state->finishTime, state->finishTimeMs, options.prestartDurationMs, view);
    view.respawnCount = state->respawnCount;
    view.stuntsScore = state->stuntsScore;
    return PhysicsSandboxResult<PhysicsSandboxStateView>::Success(view);
}

}  // namespace vantorel::experimental
