/*
 * Assembles a car from its definition, feeds it control ticks and puts it back at a respawn, on
 * behalf of one race. Start runs first and wires tuning, wheels, collision shapes, body and
 * materials together in a fixed order; PrepareStep then applies a tick's controls and transitions.
 * The car, tuning and wheel surfaces refer to each other by address, and the race holds a pointer
 * to the car. The race must therefore outlive this object.
 */
#include "simulation/runtime/vehicle_assembly/ReplayVehicleSimulation.h"

#include "engine/game/vehicle_definition/VehicleBodyDynaParameters.h"
#include "engine/game/vehicle_definition/VehicleWheelRestBounds.h"
#include "engine/race/VIdavuDerorOdor.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/solid/CPlugSolid.h"
#include "simulation/control/ReplayControlTick.h"
#include "simulation/runtime/body/ReplayVehicleBody.h"
#include "simulation/runtime/definition/ReplaySimulationDefinition.h"
#include "simulation/runtime/vehicle_assembly/ReplayVehicleAssembly.h"

ReplayVehicleSimulation::ReplayVehicleSimulation(VIdavuDerorOdor& race) : race_(race)
{
    tuning_.ResetToDefaults();
    vehicleStruct_.ResetSimulationState();
    car_.BindWheelSurfaceObserver(wheelSurfaces_);
    race_.BindVehicle(&car_);
}

// Undoes the bindings while the members still exist. Members are destroyed in reverse order of
// declaration, so wheelSurfaces_ goes before car_; clearing the observer here keeps the car from
// holding one that is gone.
ReplayVehicleSimulation::~ReplayVehicleSimulation()
{
    car_.DetachPhysicsItem();
    race_.BindVehicle(nullptr);
    wheelSurfaces_.Reset(&car_);
    car_.ClearWheelSurfaceObserver();
}

void ReplayVehicleSimulation::ApplyControls(const ReplayControlTick& tick)
{
    car_.ApplyControlInput({tick.controls.lowSpeedGateA, tick.controls.lowSpeedGateB, tick.controls.steering});
}

// The body's current frame is the spawn, so the body must already stand there when this tick
// arrives. Car and race receive the same location.
void ReplayVehicleSimulation::EstablishRaceSpawn(ReplayVehicleBody& body)
{
    const GmIso4 spawn = body.CaptureCurrentFrame().Location();
    car_.EstablishRaceSpawnFrame(spawn);
    race_.SetInitialSpawnLocation(spawn);
}

// The surface frames are refreshed after the vehicle reset, so they follow the wheels as the reset
// left them. With no wheels the loop does nothing, which is why Start delays this call.
void ReplayVehicleSimulation::ResetAtRaceStart(const ReplayControlTick& tick)
{
    car_.SetTurboRouletteTickOrigin(tick.timeMs);
    car_.VehicleBlockSpeedSet(0);
    car_.VehicleReset();
    for (u32 i = 0; i < car_.WheelGetCount(); ++i) {
        wheelSurfaces_.UpdateLocalIsoFromWheel(i, &car_.WheelAt(i));
    }
}

// Shared by Start and the per-tick path. The spawn is recorded before race simulation begins,
// which matters when one tick asks for both.
void ReplayVehicleSimulation::ApplyControlsAndSpawn(const ReplayControlTick& tick, ReplayVehicleBody& body)
{
    ApplyControls(tick);
    if (tick.actions.establishRaceSpawn) {
        EstablishRaceSpawn(body);
    }
    if (tick.actions.enableRaceSimulation) {
        car_.BeginRaceSimulation();
    }
}

void ReplayVehicleSimulation::ApplyTransitionActions(const ReplayControlTick& tick, ReplayVehicleBody& body)
{
    ApplyControlsAndSpawn(tick, body);
    if (tick.actions.resetAtRaceStart) {
        ResetAtRaceStart(tick);
    }
}

// Does nothing without an active tuning, so Start calls it only after the tuning container has
// been set and any collision shapes are bound.
void ReplayVehicleSimulation::ApplyWheelMaterialFromTuning()
{
    const CSceneVehicleCarTuning* tuning = car_.ActiveTuning();
    if (tuning == nullptr) {
        return;
    }
    // Only wheels bound to collision shapes have a surface to take it.
    for (u32 i = 0; i < car_.WheelGetCount(); ++i) {
        car_.WheelAt(i).ApplySingleMaterialRefFromTuning(*tuning);
    }
}

ReplayVehiclePreparationResult ReplayVehicleSimulation::Start(const ReplaySimulationDefinition& definition,
                                                              const ReplayControlTick& tick, ReplayVehicleBody& body,
                                                              bool staticSceneReady)
{
    const VehicleSimulationDefinition& vehicle = definition.vehicle;
    InstallReplayVehicleInitialParameters(vehicle.initialParameters, car_);
    // The reset at race start waits until the car has its wheels.
    ApplyControlsAndSpawn(tick, body);
    tuningInstallation_.Install(vehicle.tuning, tuning_, vehicleStruct_);
    InstallReplayVehicleWheels(vehicle.wheels, car_, vehicleStruct_);
    // The values are installed into tuning_ first, then tuning_ is made active, and only then does
    // the car receive the container.
    tuningContainer_.SetActiveTuning(tuning_);
    car_.TuningsSet(&tuningContainer_);
    for (u32 i = 0; i < car_.WheelGetCount(); ++i) {
        CSceneVehicleCar::SSimulationWheel& wheel = car_.WheelAt(i);
        // Needs the wheels installed above, since it takes each one by address; installing wheels
        // again would call for this loop again.
        wheelSurfaces_.BeginWheelFromReplayState(i, &wheel);
        wheel.realTimeState.peerCorpusId = CHmsCorpusId();
    }
    if (tick.actions.resetAtRaceStart) {
        ResetAtRaceStart(tick);
    }
    if (staticSceneReady) {
        if (!collisionModel_.Build(vehicle.collisionModel)) {
            return ReplayVehiclePreparationResult::CollisionModelConstructionFailed;
        }
        std::unique_ptr<CPlugTree> tree = collisionModel_.ReleaseTree();
        if (tree == nullptr) {
            return ReplayVehiclePreparationResult::CollisionTreeUnavailable;
        }
        // The body's solid now owns the nodes, and collisionModel_ keeps only pointers to them.
        // The wheel surfaces are bound to those nodes next, so the solid must keep this tree while
        // they are in use.
        body.Solid().SetOwnedTree(std::move(tree), 0);
        wheelSurfaces_.BindCollisionShapes(collisionModel_, vehicle.wheels, car_);
    }
    // Both failure returns lie above this point, so a failed Start never attaches the car to the
    // body.
    car_.AttachPhysicsItem(body.Item());
    car_.BindVehicleStruct(vehicleStruct_);
    materials_.Install(car_, vehicle.materials);
    turboSound_.Install(car_);
    car_.OnEnterScene();
    ApplyWheelMaterialFromTuning();
    body.MirrorDynaParametersIntoSolid();
    return ReplayVehiclePreparationResult::Ready;
}

void ReplayVehicleSimulation::PrepareStep(const ReplayControlTick& tick, ReplayVehicleBody& body)
{
    ApplyTransitionActions(tick, body);
    // Mirrored after the transitions, so the solid's parameters are refreshed once the tick's
    // actions are done.
    body.MirrorDynaParametersIntoSolid();
}

// Resets car and body, then moves the body to the respawn location. The respawn check comes before
// any change, which lets a caller treat false as nothing having happened.
bool ReplayVehicleSimulation::Respawn(ReplayVehicleBody& body)
{
    if (!race_.HasRespawnLocation()) {
        return false;
    }
    // Saved before the vehicle reset and applied again last, so the held controls survive whatever
    // the steps between do to the input.
    const CSceneVehicleCar::SControlInput held = car_.ControlInput();
    car_.VehicleReset();
    body.Dyna().ResetMotionStates();
    body.Dyna().ClearCollisionReplacements();
    car_.VehicleBlockSpeed2Set(0);
    // Without wheels there is nothing to compute, and the body keeps the parameters it has.
    if (const std::optional<ReplayDynaParameters> parameters = BuildDynaParameters()) {
        body.InstallDynaParameters(*parameters);
    }
    body.Dyna().SetLocation(race_.RespawnLocation());
    car_.ApplyControlInput(held);
    return true;
}

// Reads the rest points, not the current surface points, so how far the suspension has travelled
// at a respawn does not change the result.
std::optional<ReplayDynaParameters> ReplayVehicleSimulation::BuildDynaParameters() const
{
    if (car_.WheelGetCount() == 0) {
        return std::nullopt;
    }
    VehicleWheelRestBounds wheels;
    for (u32 i = 0; i < car_.WheelGetCount(); ++i) {
        const CSceneVehicleCar::SSimulationWheel& wheel = car_.WheelAt(i);
        wheels.Add(wheel.surfaceHandler.RestPoint(), wheel.rollingRadius);
    }
    return VehicleBodyDynaParameters(wheels, tuning_.bodyAirResponse);
}

std::optional<u32> ReplayVehicleSimulation::FinishTimeMs() const
{
    const ReplayRaceProgress& progress = race_.Progress();
    // A time is reported only for a completed race; before that the last prepare time is just the
    // latest event and must not pass for a finish.
    if (!progress.raceCompleted) {
        return std::nullopt;
    }
    return progress.lastPrepareTimeMs;
}

ReplayVehicleSimulation::RuntimeClone ReplayVehicleSimulation::CaptureRuntimeClone() const
{
    RuntimeClone clone;
    CaptureRuntimeClone(clone);
    return clone;
}

// The by-value overload forwards here, so both capture the same state.
void ReplayVehicleSimulation::CaptureRuntimeClone(RuntimeClone& clone) const
{
    car_.CaptureRuntimeClone(clone.car);
    wheelSurfaces_.CaptureRuntimeClone(clone.wheelSurfaces);
}

// Ask this before RestoreRuntimeClone, which makes no check of its own and returns no result. The
// car and the wheel surfaces must both accept the clone.
bool ReplayVehicleSimulation::CanRestoreRuntimeClone(const RuntimeClone& clone) const noexcept
{
    return car_.CanRestoreRuntimeClone(clone.car) && wheelSurfaces_.CanRestoreRuntimeClone(clone.wheelSurfaces, car_);
}

void ReplayVehicleSimulation::RestoreRuntimeClone(const RuntimeClone& clone) noexcept
{
    // The car is restored first because the wheel surfaces are restored against it.
    car_.RestoreRuntimeClone(clone.car);
    wheelSurfaces_.RestoreRuntimeClone(clone.wheelSurfaces, car_);
}
