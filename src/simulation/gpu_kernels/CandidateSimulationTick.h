#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "simulation/gpu_kernels/BodyIntegration.h"
#include "simulation/gpu_kernels/BodyReplacement.h"
#include "simulation/gpu_kernels/CandidateRaceContacts.h"
#include "simulation/gpu_kernels/CandidateStuntRules.h"
#include "simulation/gpu_kernels/CandidateTransitions.h"
#include "simulation/gpu_kernels/CarStaticContacts.h"
#include "simulation/gpu_kernels/PhysicsSubsteps.h"
#include "simulation/gpu_layouts/CudaCollisionLayout.h"
#include "simulation/gpu_layouts/CudaControlTimeline.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"

#include <type_traits>

// One control tick of a candidate, as the reference runs a replay tick for
// the car alone against the static scene: the tick's controls and race
// transitions, the car's force callbacks on or off as the tick says, the
// clock set, the respawns, then the car body's substeps (forces,
// integration, detection, response with the race rules for the lines the
// car met, replacement), and the car's handlers after the contacts.
//
// The state is any record with the candidate's physics and the overflow of
// its replacement queue: the full record, or the one a search kernel steps.
// Only the full record holds what a reset or a respawn puts back (the
// presented frames), so only it takes the race's transitions, respawns and
// a run's first step; the other refuses them. The stunt rules run over the
// full record's own stunt records, or over those the work keeps for the
// other; a step record without them scores no stunts, which changes nothing
// else of the run.
// The car's own force computation, the contact response and the handlers
// after the contacts come from the Stages argument:
//   bool ComputeForces(State&, float h)
//   bool RespondToContacts(State&, const cuda::collision::CudaCollision*, u32 count,
//                          CandidateRaceContactQueue&)
//   bool AfterContacts(State&)
// Each returns false when it cannot go on; the tick then stops with
// StageFailed and the stage's number in the detail.
namespace vantorel::simulation::gpu_kernels {

enum class CandidateTickStatus : u32 {
    Success = 0,
    // A race transition, a respawn or a first step on a record that cannot
    // take it (the detail is the tick's action flags).
    UnsupportedTransition = 1,
    // The detection could not list the contacts; the detail is its status.
    CollisionFailed = 2,
    StageFailed = 3,
    // More race-line contacts in one tick than the queue holds.
    RaceContactOverflow = 4,
    // A scored stunt found the record's stunt log full.
    StuntLogFull = 6,
};

// Which stage stopped the tick, as a StageFailed detail.
enum class CandidateTickStage : u32 {
    Forces = 1,
    Response = 2,
    AfterContacts = 3,
};

struct CandidateTickOutcome {
    CandidateTickStatus status = CandidateTickStatus::Success;
    u32 detail = 0;
    // The substeps the body took, for the metrics.
    u32 substeps = 0;
    // The respawns the tick carried out.
    u32 respawns = 0;
};

// What one candidate's tick works on besides its state: the static scene,
// the car's shapes in traversal order, and the candidate's own scratch.
struct CandidateTickWork {
    FlatStaticScene scene;
    // What a reset or a respawn reads of the car; without it a tick that
    // asks for one is refused.
    const CudaVehicleTuning* tuning = nullptr;
    const CudaVehicleCollisionShape* shapes = nullptr;
    u32 shapeCount = 0;
    GmIso4* worldPoses = nullptr;
    GmBoxAligned* treeBoxes = nullptr;
    GmBoxAligned* broadPhaseBounds = nullptr;
    CarContactStorage contacts;
    CandidateRaceContactQueue* raceContacts = nullptr;
    // A step record's stunt records.
    CandidateStuntStorage stunts;
};

namespace candidate_simulation_tick_detail {

// What only the full record can take. The race simulation's enabling comes
// with every tick after the start and only sets the car's integration
// switches; the stunt rules' enabling comes with every tick of a stunts run
// and counts at its start only; the race's end only tells the stunt rules.
inline constexpr u32 TransitionActions = CudaControlActionEstablishRaceSpawn | CudaControlActionResetAtRaceStart |
                                         CudaControlActionSuppressVehicleForceCallbacks;

template <typename State>
inline constexpr bool TakesTransitions = std::is_same_v<State, CudaCandidateState>;

VANTOREL_HOST_DEVICE inline bool AsksForTransition(const CudaControlTick& tick, u8 firstStep)
{
    return (tick.actionFlags & TransitionActions) != 0 || tick.respawnAtCheckpointCount != 0 || firstStep != 0;
}

// A reset at the race start or a respawn, which read the car's tuning.
VANTOREL_HOST_DEVICE inline bool ResetsTheCar(const CudaControlTick& tick)
{
    return (tick.actionFlags & CudaControlActionResetAtRaceStart) != 0 || tick.respawnAtCheckpointCount != 0;
}

// A record without the transitions: the controls held, the race simulation
// switched on, the physical parameters refreshed.
template <typename State>
VANTOREL_HOST_DEVICE void PreparePlainStep(State& state, const CudaControlTick& tick)
{
    namespace t = candidate_transitions_detail;
    t::HoldControls(state.vehicle, tick.controls.lowSpeedGateA, tick.controls.lowSpeedGateB, tick.controls.steering);
    if ((tick.actionFlags & CudaControlActionEnableRaceSimulation) != 0) {
        scene_vehicle_car::BeginRaceSimulation(state.vehicle.integration);
    }
    t::InstallPhysicalParameters(state.body);
}

// What the stunt rules read of the tick, from the car as the step left it.
VANTOREL_HOST_DEVICE inline ReplayStuntSimulationState StuntRecordOf(const CudaCandidatePhysicsState& state,
                                                                    const CudaControlTick& tick)
{
    const CudaVehicleCarFrameState& car = state.vehicle.frameHistory.physicsCurrent;
    ReplayStuntSimulationState record;
    record.tickTimeMs = tick.timeMs;
    record.inputQueryTimeOffsetMs = tick.periodMs;
    record.raceStart = (tick.actionFlags & CudaControlActionResetAtRaceStart) != 0;
    record.finishRace = (tick.actionFlags & CudaControlActionFinishRace) != 0;
    record.vehicleLocation.Set(state.body.write.rotation, state.body.write.position);
    record.forwardSpeed = car.forwardSpeed;
    record.sideSpeed = car.sideSpeed;
    record.hasWheelContact = car.hasWheelContact != 0;
    record.hasBodyContact = car.hasBodyContact != 0;
    record.bodyContactVerticalAngle = car.bodyContactVerticalAngle;
    record.bodyContactHorizontalAngle = car.bodyContactHorizontalAngle;
    record.noGroundFrictionGuard = car.noGroundFrictionGuard != 0;
    record.inputLastChangeTimeMs = tick.stuntsInput.lastChangeTimeMs;
    return record;
}

VANTOREL_HOST_DEVICE inline CandidateStunts StuntsOf(CudaCandidateState& state, const CandidateTickWork&)
{
    return {state.stunts, state.stuntEvents, state.race.progress};
}

template <typename State>
VANTOREL_HOST_DEVICE CandidateStunts StuntsOf(State& state, const CandidateTickWork& work)
{
    return {*work.stunts.run, *work.stunts.loggedCount, work.stunts.loggedEvents, state.race.progress};
}

template <typename State>
VANTOREL_HOST_DEVICE bool RunsStuntRules(const State& state, const CandidateTickWork& work)
{
    return state.stuntsEnabled != 0 && (TakesTransitions<State> || work.stunts.run != nullptr);
}

VANTOREL_HOST_DEVICE inline CandidateTickOutcome Failed(CandidateTickStatus status, u32 detail, u32 substeps,
                                                        u32 respawns = 0)
{
    return {status, detail, substeps, respawns};
}

}  // namespace candidate_simulation_tick_detail

// The car's contacts with the static scene where its body stands, listed
// and answered: the response queues the race lines the car met in the
// work's queue for the race rules. contactCount gets the list's length.
template <typename State, typename Stages>
VANTOREL_HOST_DEVICE CandidateTickOutcome CollideCandidate(State& state, Stages& stages, const CandidateTickWork& work,
                                                           u32 substeps, u32& contactCount)
{
    using candidate_simulation_tick_detail::Failed;
    GmIso4 location;
    location.Set(state.body.current.rotation, state.body.current.position);
    const CarShapeSet car{{work.shapes, work.shapeCount, state.vehicle.wheels.values, state.vehicle.wheels.count},
                          work.worldPoses,
                          work.treeBoxes,
                          work.broadPhaseBounds};
    const CarStaticContactsResult contacts = DetectCarStaticContacts(location, car, work.scene, work.contacts);
    if (contacts.status != cuda::collision::Status::Success) {
        return Failed(CandidateTickStatus::CollisionFailed, static_cast<u32>(contacts.status), substeps);
    }
    contactCount = contacts.count;
    CandidateRaceContactQueue& raceContacts = *work.raceContacts;
    raceContacts.Clear();
    if (!stages.RespondToContacts(state, work.contacts.contacts, contacts.count, raceContacts)) {
        return Failed(CandidateTickStatus::StageFailed, static_cast<u32>(CandidateTickStage::Response), substeps);
    }
    if (raceContacts.overflow) {
        return Failed(CandidateTickStatus::RaceContactOverflow, raceContacts.count, substeps);
    }
    return {CandidateTickStatus::Success, 0, substeps};
}

// One collision substep of the car's body: forces, integration, detection,
// response with the race rules for the lines the car met, replacement.
template <typename State, typename Stages>
VANTOREL_SHARED_DEVICE_BODY VANTOREL_HOST_DEVICE CandidateTickOutcome RunCandidateSubstep(State& state, Stages& stages,
                                                              const CandidateTickWork& work, float h, u32 substeps)
{
    using candidate_simulation_tick_detail::Failed;
    if (!stages.ComputeForces(state, h)) {
        return Failed(CandidateTickStatus::StageFailed, static_cast<u32>(CandidateTickStage::Forces), substeps);
    }
    BodyPreCollisionStep(state, h);
    u32 contactCount = 0;
    const CandidateTickOutcome collided = CollideCandidate(state, stages, work, substeps, contactCount);
    if (collided.status != CandidateTickStatus::Success) {
        return collided;
    }
    // Judged before the next substep reads the car: a passed line may
    // release its forced freewheel.
    JudgeQueuedRaceContacts(state, *work.raceContacts, state.world.tickTimeMs);
    BodyPostCollisionStep(state);
    return {CandidateTickStatus::Success, 0, substeps};
}

// Told of each substep of a tick, as the reference's substep observer is:
//   void BeforeSubstep(const State&, double elapsedSeconds)
//   void AfterSubstep(const State&, float durationSeconds)
struct NoSubstepObserver {
    template <typename State>
    VANTOREL_HOST_DEVICE void BeforeSubstep(const State&, double)
    {
    }
    template <typename State>
    VANTOREL_HOST_DEVICE void AfterSubstep(const State&, float)
    {
    }
};

// The physics step of a prepared tick over the world's scheme period: the
// car body's substeps, then the car's handlers after the contacts. The
// outcome carries the tick's respawns through.
template <typename State, typename Stages, typename SubstepObserver>
VANTOREL_HOST_DEVICE CandidateTickOutcome SimulateCandidatePhysicsStep(State& state, Stages& stages,
                                                                       const CandidateTickWork& work,
                                                                       SubstepObserver& observer, u32 respawns)
{
    // The car has a collision group, so it skips the force pass before the
    // substeps; an inactive body does not move at all this tick.
    const float dt = PhysicsTickSeconds(state.world.schemePeriodMs);
    u32 substeps = 0;
    CudaDynamicBodyState& body = state.body;
    if (body.dynamicActive != 0) {
        body.temporary = body.current;
        substeps = PhysicsSubstepCount(body.current.linearSpeed.PhysicsStep2LinearSpeedLength(),
                                       body.current.angularSpeed.PhysicsStep2AngularSpeedLength(), dt,
                                       body.parameters.maxStepDistance);
        // The remaining time is reduced one split at a time, so the last
        // substep is not simply the split.
        float remaining = dt;
        double elapsed = 0.0;
        const auto substep = [&](float h) {
            observer.BeforeSubstep(state, elapsed);
            CandidateTickOutcome outcome = RunCandidateSubstep(state, stages, work, h, substeps);
            outcome.respawns = respawns;
            if (outcome.status == CandidateTickStatus::Success) {
                observer.AfterSubstep(state, h);
                elapsed += static_cast<double>(h);
            }
            return outcome;
        };
        if (substeps > 1) {
            const float split = PhysicsSubstepSplit(dt, substeps);
            for (u32 s = 1; s < substeps; ++s) {
                const CandidateTickOutcome outcome = substep(split);
                if (outcome.status != CandidateTickStatus::Success) {
                    return outcome;
                }
                remaining = remaining - split;
            }
        }
        const CandidateTickOutcome outcome = substep(remaining);
        if (outcome.status != CandidateTickStatus::Success) {
            return outcome;
        }
        body.write = body.temporary;
    }

    // The handlers after the contacts are a force callback too.
    if (state.vehicle.mobil.physicsUpdatesEnabled && !stages.AfterContacts(state)) {
        return candidate_simulation_tick_detail::Failed(
            CandidateTickStatus::StageFailed, static_cast<u32>(CandidateTickStage::AfterContacts), substeps, respawns);
    }
    return {CandidateTickStatus::Success, 0, substeps, respawns};
}

template <typename State, typename Stages, typename SubstepObserver>
VANTOREL_SHARED_DEVICE_BODY VANTOREL_HOST_DEVICE CandidateTickOutcome SimulateCandidateTick(State& state, const CudaControlTick& tick,
                                                                Stages& stages, const CandidateTickWork& work,
                                                                SubstepObserver& observer)
{
    namespace d = candidate_simulation_tick_detail;
    if constexpr (!d::TakesTransitions<State>) {
        if (d::AsksForTransition(tick, state.firstStep)) {
            return d::Failed(CandidateTickStatus::UnsupportedTransition, tick.actionFlags, 0);
        }
    } else {
        if (d::ResetsTheCar(tick) && work.tuning == nullptr) {
            return d::Failed(CandidateTickStatus::UnsupportedTransition, tick.actionFlags, 0);
        }
    }
    // The run's start prepared its first tick.
    if constexpr (d::TakesTransitions<State>) {
        if (state.firstStep == 0) {
            PrepareCandidateStep(state, tick, *work.tuning);
        }
    } else {
        d::PreparePlainStep(state, tick);
    }
    // The tick's flag switches the car's force callbacks and, with them,
    // the force fields of the zone.
    const bool forceCallbacks = (tick.actionFlags & CudaControlActionSuppressVehicleForceCallbacks) == 0;
    state.vehicle.mobil.absorbContactEnabled = true;
    state.vehicle.mobil.physicsUpdatesEnabled = forceCallbacks;
    state.world.schemePeriodMs = tick.periodMs;
    state.world.tickTimeMs = tick.timeMs;
    u32 respawns = 0;
    if constexpr (d::TakesTransitions<State>) {
        for (u32 r = 0; r < tick.respawnAtCheckpointCount; ++r) {
            if (RespawnCandidate(state, *work.tuning)) {
                ++respawns;
                ApplyCandidateStuntRespawnPenalty(d::StuntsOf(state, work));
            }
        }
    }

    const CandidateTickOutcome physics = SimulateCandidatePhysicsStep(state, stages, work, observer, respawns);
    if (physics.status != CandidateTickStatus::Success) {
        return physics;
    }
    const u32 substeps = physics.substeps;
    if (d::RunsStuntRules(state, work)) {
        const CandidateStunts stunts = d::StuntsOf(state, work);
        SetCandidateStuntRecord(stunts, d::StuntRecordOf(state, tick));
        if (!UpdateCandidateStunts(stunts)) {
            return d::Failed(CandidateTickStatus::StuntLogFull, CudaStuntEventCapacity, substeps, respawns);
        }
    }
    ++state.controlCursor;
    state.firstStep = 0;
    state.incrementalRespawnCount += respawns;
    return {CandidateTickStatus::Success, 0, substeps, respawns};
}

template <typename State, typename Stages>
VANTOREL_HOST_DEVICE CandidateTickOutcome SimulateCandidateTick(State& state, const CudaControlTick& tick,
                                                                Stages& stages, const CandidateTickWork& work)
{
    NoSubstepObserver observer;
    return SimulateCandidateTick(state, tick, stages, work, observer);
}

}  // namespace vantorel::simulation::gpu_kernels
