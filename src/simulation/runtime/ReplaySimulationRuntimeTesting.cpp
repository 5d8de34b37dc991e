/*
 * Runs chosen parts of one collision substep, or of one step, on a live runtime and hands back
 * what they produce. The stage captures go through CaptureStage, which clones the state, lets
 * RunStage run the leading part of the substep, clones the outcome and puts the first clone back
 * once it is accepted. The response, kernel and prepare methods keep their changes, so they call
 * ForgetRewindBase before touching the state. Passes that are handed
 * state.optimizedCpuVehicleForces need BeginNativeForces first, and detection needs
 * PrepareCollisions first.
 */
#include "simulation/runtime/ReplaySimulationRuntimeState.h"

#include "engine/core/binary32/Binary32.h"
#include "engine/physics/collision/CHmsCollisionBuffer.h"
#include "engine/physics/collision/CollisionResponseSort.h"
#include "engine/physics/collision/SHmsPhysicalCollision.h"
#include "simulation/backends/optimized/OptimizedCpuCorpusDetection.h"
#include "simulation/backends/optimized/OptimizedCpuCorpusForces.h"
#include "simulation/optimized_cpu/OptimizedCpuVehicleForceAccess.h"

#include <new>
#include <utility>

namespace replay_simulation_runtime_testing_detail {

using State = ReplaySimulationRuntime::State;

// How far into a collision substep a stage runs; the vehicle prefix and
// the vehicle forces are the start and the whole of the car's own forces
// alone.
enum class Stage : u8 { VehiclePrefix, VehicleForces, Forces, PreCollision, CollisionSubstep };

// Starts a force tick for the car with the SSE2 math path and the item's ComputeForces callback,
// or a null callback when the car has no item.
void BeginNativeForces(State& state)
{
    CSceneVehicleCar& car = state.vehicle.Car();
    const CHmsItem* item = car.HmsItem();
    state.optimizedCpuVehicleForces.BeginTick(car, vantorel::simulation::OptimizedCpuBinary32MathPath::X86Sse2,
                                              item != nullptr ? item->CallbackGet(CHmsItem::ECallback_ComputeForces)
                                                              : nullptr);
}

// The sqrt scope lives until this function returns, so it covers the whole detection and nothing
// the caller does next.
void DetectNative(State& state, CHmsCollisionBuffer& buffer)
{
    const Binary32::NativeSqrtScope nativeSqrt;
    DetectCollisionsCorpusOptimizedCpuNativeBinary32(state.world.CollisionZone(), buffer, state.body.Corpus());
}

// Forces, PreCollision and CollisionSubstep share one path and differ only in where they return;
// the two vehicle stages branch off earlier with calls of their own. The definition must not be
// null, since its environment is read for every stage.
void RunStage(State& state, Stage stage, float dt)
{
    state.world.InstallEnvironment(state.environment, state.definition->environment, true);
    state.world.InstallSimulationTimeAsCurrent();
    if (stage == Stage::VehiclePrefix) {
        const Binary32::NativeSqrtScope nativeSqrt;
        GmVec3 savedForce;
        GmVec3 savedImpulse;
        GmVec3 integratedLinearSpeed;
        // The return value and the three vectors are dropped, so a captured clone shows only what
        // the call changed in the runtime itself.
        static_cast<void>(OptimizedCpuVehicleForceAccess::ComputeForcesPrefix(
            state.vehicle.Car(), state.body.Dyna(), dt, nullptr, savedForce, savedImpulse, integratedLinearSpeed));
        return;
    }
    BeginNativeForces(state);
    if (stage == Stage::VehicleForces) {
        const Binary32::NativeSqrtScope nativeSqrt;
        ComputeOwnerForcesOptimizedCpuVehicle(state.body.Corpus(), dt, state.optimizedCpuVehicleForces);
        return;
    }
    {
        // The inner braces end the sqrt scope with the force pass, so DoPreCollisionDynamic below
        // runs outside it.
        const Binary32::NativeSqrtScope nativeSqrt;
        ComputeCorpusForcesOptimizedCpuVehicle(state.world.Zone(), state.body.Corpus(), dt,
                                               state.optimizedCpuVehicleForces);
    }
    if (stage == Stage::Forces) {
        return;
    }
    CHmsDyna& dyna = state.body.Dyna();
    dyna.DoPreCollisionDynamic(dt);
    if (stage == Stage::PreCollision) {
        return;
    }
    // A fresh buffer holds the contacts of this substep alone. The order is fixed: the zone is
    // prepared, detection fills the buffer, the response uses it up, and the post-collision
    // dynamics follow the response.
    CHmsCollisionBuffer buffer;
    state.world.CollisionZone().PrepareCollisions();
    DetectNative(state, buffer);
    state.world.Zone().ComputeCollisionResponse(buffer);
    dyna.DoPostCollisionDynamic();
}

std::optional<ReplaySimulationRuntime::RuntimeClone> CaptureStage(State& state, Stage stage, float dt)
{
    ReplaySimulationRuntime::RuntimeClone before;
    // The negated test also refuses a NaN step: dt > 0 is false for NaN just as for 0 and -0.01.
    // The clone is taken last, so a refused step or a null definition costs no capture.
    if (!(dt > 0.0f) || state.definition == nullptr || !state.CaptureClone(before)) {
        return std::nullopt;
    }
    // The phase reads Stepping only while the stage runs; it is Idle again before the outcome is
    // captured and the earlier state restored.
    state.phase = ReplaySimulationRuntime::Phase::Stepping;
    RunStage(state, stage, dt);
    state.phase = ReplaySimulationRuntime::Phase::Idle;
    ReplaySimulationRuntime::RuntimeClone after;
    state.CaptureCloneParts(after);
    // A restore may follow only when PrepareCloneRestore has accepted the clone. The clone is not
    // needed afterwards, so it is moved in.
    if (state.PrepareCloneRestore(before)) {
        state.RestoreClone(std::move(before));
    }
    return after;
}

}  // namespace replay_simulation_runtime_testing_detail

std::optional<ReplaySimulationRuntime::RuntimeClone>
ReplaySimulationRuntime::CaptureVehiclePrefixReferenceForTesting(float dt)
{
    namespace d = replay_simulation_runtime_testing_detail;
    return d::CaptureStage(*state_, d::Stage::VehiclePrefix, dt);
}

std::optional<ReplaySimulationRuntime::RuntimeClone>
ReplaySimulationRuntime::CaptureVehicleForcesReferenceForTesting(float dt)
{
    namespace d = replay_simulation_runtime_testing_detail;
    return d::CaptureStage(*state_, d::Stage::VehicleForces, dt);
}

std::optional<ReplaySimulationRuntime::RuntimeClone> ReplaySimulationRuntime::CaptureForcePassReferenceForTesting(
    float dt)
{
    namespace d = replay_simulation_runtime_testing_detail;
    return d::CaptureStage(*state_, d::Stage::Forces, dt);
}

// The state after the force pass and DoPreCollisionDynamic, before contacts are looked for.
std::optional<ReplaySimulationRuntime::RuntimeClone>
ReplaySimulationRuntime::CapturePreCollisionReferenceForTesting(float dt)
{
    namespace d = replay_simulation_runtime_testing_detail;
    return d::CaptureStage(*state_, d::Stage::PreCollision, dt);
}

std::optional<ReplaySimulationRuntime::RuntimeClone>
ReplaySimulationRuntime::CaptureCollisionSubstepReferenceForTesting(float dt)
{
    namespace d = replay_simulation_runtime_testing_detail;
    return d::CaptureStage(*state_, d::Stage::CollisionSubstep, dt);
}

// Returns the contacts at the current state in the order SortCollisionsForResponse gives them,
// without computing a response. An empty vector means no contacts, while no value means the
// runtime was not started and idle or memory ran out.
std::optional<std::vector<GmCollision>> ReplaySimulationRuntime::CaptureCollisionReferenceForTesting()
{
    namespace d = replay_simulation_runtime_testing_detail;
    State& state = *state_;
    if (!state.StartedAndIdle()) {
        return std::nullopt;
    }
    try {
        CHmsCollisionBuffer buffer;
        state.world.InstallSimulationTimeAsCurrent();
        state.world.CollisionZone().PrepareCollisions();
        d::DetectNative(state, buffer);
        SortCollisionsForResponse(buffer.PhysicalCollisions());
        std::vector<GmCollision> collisions;
        collisions.reserve(buffer.PhysicalCollisionCount());
        for (const SHmsPhysicalCollision& record : buffer.PhysicalCollisions()) {
            collisions.push_back(record);
        }
        return collisions;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// Detects and answers contacts at the current state, with no forces and no pre- or post-collision
// dynamics around it. The result stays in the runtime; a refused call returns before anything is
// changed.
bool ReplaySimulationRuntime::ApplyCollisionResponseReferenceForTesting()
{
    namespace d = replay_simulation_runtime_testing_detail;
    State& state = *state_;
    if (!state.StartedAndIdle()) {
        return false;
    }
    state.ForgetRewindBase();
    CHmsCollisionBuffer buffer;
    state.world.InstallSimulationTimeAsCurrent();
    state.world.CollisionZone().PrepareCollisions();
    d::DetectNative(state, buffer);
    state.world.Zone().ComputeCollisionResponse(buffer);
    return true;
}

// Steps the world once with both car switches on, whatever the tick's actions say about force
// callbacks. It does not call the vehicle's PrepareStep. Time and environment are installed before
// the force tick begins, and the step then uses that force tick.
bool ReplaySimulationRuntime::StepPhysicsKernelReferenceForTesting(const ReplayControlTick& tick)
{
    namespace d = replay_simulation_runtime_testing_detail;
    State& state = *state_;
    if (!state.StartedAndIdle() || state.definition == nullptr) {
        return false;
    }
    state.ForgetRewindBase();
    CSceneVehicleCar& car = state.vehicle.Car();
    car.EnableAbsorbContactCallback(1);
    car.EnablePhysicsUpdates(1);
    state.world.InstallEnvironment(state.environment, state.definition->environment, true);
    state.world.SetSimulationTime(tick);
    d::BeginNativeForces(state);
    state.phase = Phase::Stepping;
    state.world.StepOptimizedCpuNativeBinary32(state.optimizedCpuVehicleForces);
    state.phase = Phase::Idle;
    return true;
}

bool ReplaySimulationRuntime::PrepareStepForTesting(const ReplayControlTick& tick)
{
    State& state = *state_;
    if (!state.StartedAndIdle()) {
        return false;
    }
    state.ForgetRewindBase();
    // On the first step the vehicle's own preparation is skipped, but the switches and the time
    // below are still set.
    if (!state.firstStep) {
        state.vehicle.PrepareStep(tick, state.body);
    }
    CSceneVehicleCar& car = state.vehicle.Car();
    // A tick that suppresses the force callbacks gives 0 and turns physics updates off; absorbing
    // contacts stays on either way.
    const int forces = tick.actions.suppressVehicleForceCallbacks ? 0 : 1;
    car.EnableAbsorbContactCallback(1);
    car.EnablePhysicsUpdates(forces);
    state.world.SetSimulationTime(tick);
    return true;
}

u32 ReplaySimulationRuntime::DynamicCollisionCorpusCountForTesting() const
{
    const State& state = *state_;
    if (!state.StartedAndIdle()) {
        return 0;
    }
    // The group's index is one below its enumerator. A group that does not exist counts as 0, the
    // same answer as for a runtime that is not idle.
    const CHmsCollisionManager::SGroup* group =
        state.world.CollisionZone().GroupAtOrNull(CHmsItem::ECollisionGroup_Dynamic - 1);
    return group != nullptr ? group->NonStaticCorpusCount() : 0;
}
