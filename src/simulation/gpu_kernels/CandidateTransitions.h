#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmQuat.h"
#include "engine/core/math/GmVec3.h"
#include "engine/game/vehicle_definition/VehicleBodyDynaParameters.h"
#include "engine/vehicle/car/CarRaceStart.h"
#include "simulation/gpu_kernels/CarReset.h"
#include "simulation/gpu_layouts/CudaControlTimeline.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"

// What a tick does to the car before its physics step, as the runtime
// prepares it: the tick's controls held, the race's own transitions (the
// race spawn taken where the car stands, the race simulation switched on,
// the reset at the race start), and the respawns the tick asks for. Over
// the candidate's whole record, since a reset reaches the presented frames.
namespace vantorel::simulation::gpu_kernels {

namespace candidate_transitions_detail {

VANTOREL_HOST_DEVICE inline void HoldControls(CudaVehicleState& vehicle, float gateA, float gateB, float steering)
{
    vehicle.controls.lowSpeedGateA = gateA;
    vehicle.controls.lowSpeedGateB = gateB;
    vehicle.controls.steeringControl = steering;
    vehicle.frameHistory.physicsCurrent.lowSpeedGateA = gateA;
    vehicle.frameHistory.physicsCurrent.lowSpeedGateB = gateB;
    vehicle.frameHistory.physicsCurrent.steeringControl = steering;
}

VANTOREL_HOST_DEVICE inline void EstablishRaceSpawn(CudaCandidatePhysicsState& state)
{
    GmIso4 spawn;
    spawn.Set(state.body.current.rotation, state.body.current.position);
    scene_vehicle_car::EstablishRaceSpawnFrame(state.vehicle.gearedDrive, state.vehicle.slipMemory, spawn);
    CudaRacePhysicsState& race = state.race;
    race.player.previousSpawnLocation = spawn;
    race.player.currentSpawnLocation = spawn;
    race.playerSpawnLocation.present = 1;
    race.playerSpawnLocation.value = spawn;
    race.currentSpawnLocationInitialized = 1;
}

// The turbo roulette counts from the race start; the reset moves the wheels'
// surfaces, whose trees follow their poses.
VANTOREL_HOST_DEVICE inline void ResetAtRaceStart(CudaCandidateState& state, u32 tickTimeMs,
                                                  const CudaVehicleTuning& tuning)
{
    state.vehicle.turbo.rouletteTickOrigin = tickTimeMs;
    state.vehicle.integration.speedBlocked = false;
    ResetCandidateCar(state, tuning);
}

// The body's parameters written back into its solid's physical parameters,
// as every prepared tick does.
VANTOREL_HOST_DEVICE inline void InstallPhysicalParameters(CudaDynamicBodyState& body)
{
    const CHmsDynaParams& source = body.parameters;
    CPlugPhysicalParameters& target = body.physicalParameters;
    target.mass = source.mass;
    target.impulseInertia = source.bodyInertiaLike;
    target.linearFluidFriction = source.linearDampingScale;
    target.physicalResponseCoefA = source.angularDampingScale;
    target.physicalResponseCoefB = source.maxStepDistance;
    target.vehicleContactFeedbackScale = source.forceScale;
    target.localCenterOfMass = source.localCenterOfMass;
}

// The body's parameters from the wheels' rest points and the tuning's body
// response, as the car's assembly derives them.
VANTOREL_HOST_DEVICE inline void WheelBodyParameters(const CudaVehicleState& car, const CudaVehicleTuning& tuning,
                                                     CHmsDynaParams& out)
{
    VehicleWheelRestBounds bounds;
    for (u32 w = 0; w < car.wheels.count; ++w) {
        const CudaWheelState& wheel = car.wheels.values[w];
        bounds.Add(wheel.restPose.translation, wheel.rollingRadius);
    }
    InstallVehicleDynaParameters(out, VehicleBodyDynaParameters(bounds, tuning.bodyAirResponse));
}

// The write and current states placed at the location, with the world
// inverse inertia of the body so placed.
VANTOREL_HOST_DEVICE inline void PlaceBody(CudaDynamicBodyState& body, const GmIso4& location)
{
    GmQuat quat;
    quat.Set(location.rotation);
    GmMat3 inertia;
    inertia.SetMult(location.rotation, body.parameters.bodyInertiaLike);
    inertia.MultTranspose(location.rotation);
    CHmsDyna::CHmsStateDyna* states[2] = {&body.write, &body.current};
    for (CHmsDyna::CHmsStateDyna* state : states) {
        state->rotationQuat = quat;
        state->rotation = location.rotation;
        state->position = location.translation;
        state->inverseInertiaWorld = inertia;
    }
}

}  // namespace candidate_transitions_detail

// The tick's controls and race transitions, then the body's physical
// parameters from its dynamics parameters. The run's first tick was
// prepared when the run started, so its step prepares nothing.
VANTOREL_HOST_DEVICE inline void PrepareCandidateStep(CudaCandidateState& state, const CudaControlTick& tick,
                                                      const CudaVehicleTuning& tuning)
{
    namespace d = candidate_transitions_detail;
    d::HoldControls(state.vehicle, tick.controls.lowSpeedGateA, tick.controls.lowSpeedGateB, tick.controls.steering);
    if ((tick.actionFlags & CudaControlActionEstablishRaceSpawn) != 0) {
        d::EstablishRaceSpawn(state);
    }
    if ((tick.actionFlags & CudaControlActionEnableRaceSimulation) != 0) {
        scene_vehicle_car::BeginRaceSimulation(state.vehicle.integration);
    }
    if ((tick.actionFlags & CudaControlActionResetAtRaceStart) != 0) {
        d::ResetAtRaceStart(state, tick.timeMs, tuning);
    }
    d::InstallPhysicalParameters(state.body);
}

// Back to the race's respawn at rest, with the controls held before; false,
// changing nothing, when the race has no respawn yet.
VANTOREL_HOST_DEVICE inline bool RespawnCandidate(CudaCandidateState& state, const CudaVehicleTuning& tuning)
{
    namespace d = candidate_transitions_detail;
    if (state.race.currentSpawnLocationInitialized == 0) {
        return false;
    }
    CudaVehicleState& car = state.vehicle;
    const float gateA = car.controls.lowSpeedGateA;
    const float gateB = car.controls.lowSpeedGateB;
    const float steering = car.controls.steeringControl;
    ResetCandidateCar(state, tuning);
    CudaDynamicBodyState& body = state.body;
    body.current.Reset();
    body.write.Reset();
    body.temporary.Reset();
    body.collisionReplacements.count = 0;
    state.collisionReplacementOverflow.count = 0;
    car.integration.speedBlockedSecondary = false;
    if (car.wheels.count != 0) {
        d::WheelBodyParameters(car, tuning, body.parameters);
    }
    d::PlaceBody(body, state.race.player.currentSpawnLocation);
    d::HoldControls(car, gateA, gateB, steering);
    return true;
}

}  // namespace vantorel::simulation::gpu_kernels
