/*
 * Dispatches a piece number to the physics code it names and turns the outcome into a status
 * record. ExecuteStepPiece is the entry point: it resets the result, then turns away unknown
 * numbers and mismatched layouts before the state is written. Pieces 1 to 4 go to RunVehiclePiece,
 * which needs only the configuration block, and pieces 5 to 7 go to RunScenePiece, which also
 * needs the scene and the collision scratch. Both change the state in place and finish in Report,
 * which reads the tick outcome and the force result kept in the stages object.
 */
#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/gpu_kernels/BodyIntegration.h"
#include "simulation/gpu_kernels/CandidateScratch.h"
#include "simulation/gpu_kernels/CandidateSetup.h"
#include "simulation/gpu_kernels/CandidateSimulationTick.h"
#include "simulation/gpu_kernels/CandidateTickStages.h"
#include "simulation/gpu_kernels/CarForces.h"
#include "simulation/gpu_kernels/SessionFacts.h"
#include "simulation/gpu_kernels/TimelineKernelRecords.h"

// The step piece kernel's one thread: one piece of a physics step on one
// candidate state, through the same stages a candidate's tick runs, so that
// each piece can be held against the CPU's run of the same piece. The state
// is left as the piece leaves it.
namespace vantorel::simulation::gpu_kernels {

namespace step_piece_execution_detail {

using cuda_timeline_detail::DeviceStepPieceResult;
using cuda_timeline_detail::StepPiece;
using cuda_timeline_detail::StepPieceStatus;

// Folds an outcome into the result. On failure the detail packs the tick status above bit 16 and
// the status's own detail below it, so status 2 with detail 3 gives 0x00020003.
VANTOREL_HOST_DEVICE inline void Report(DeviceStepPieceResult& result, const CandidateTickOutcome& outcome,
                                        const CandidateTickStages& stages)
{
    // Copied before the status is looked at, so a failed piece still shows what the force
    // computation returned.
    result.forcesResult = static_cast<u32>(stages.forcesResult);
    if (outcome.status == CandidateTickStatus::Success) {
        result.status = static_cast<u32>(StepPieceStatus::Completed);
        return;
    }
    result.status = static_cast<u32>(StepPieceStatus::Failed);
    result.detail = cuda_timeline_detail::TimelineFailureDetail(static_cast<u32>(outcome.status), outcome.detail);
}

// The outcome of a failed force computation, with the Forces stage as its detail, which Report
// packs into the lower half.
VANTOREL_HOST_DEVICE inline CandidateTickOutcome ForcesFailed()
{
    return {CandidateTickStatus::StageFailed, static_cast<u32>(CandidateTickStage::Forces), 0};
}

// The pieces over the car's configuration alone.
VANTOREL_HOST_DEVICE inline void RunVehiclePiece(u32 piece, CudaCandidateState& state, const CarForceFacts& forces,
                                                 float dt, DeviceStepPieceResult& result)
{
    // No shapes and an empty response scene, because pieces 1 to 4 detect no collisions.
    CandidateTickStages stages{forces, nullptr, {}};
    CandidateTickOutcome outcome;
    if (piece == static_cast<u32>(StepPiece::VehiclePrefix)) {
        GmVec3 savedForce;
        GmVec3 savedImpulse;
        static_cast<void>(IntegrateCarForcesPrefix(state.vehicle, state.body, forces, dt, savedForce, savedImpulse));
    } else if (piece == static_cast<u32>(StepPiece::VehicleForce)) {
        // Called directly rather than through the stages, so its result has to be stored there by
        // hand for Report to find.
        stages.forcesResult = ComputeCarForces(state.vehicle, state.body, forces, dt, state.world.tickTimeMs);
        if (stages.forcesResult != CarForcesResult::Success) {
            outcome = ForcesFailed();
        }
    } else if (!stages.ComputeForces(state, dt)) {
        // The condition above does the work: it runs the force pass for both VehicleForcePass and
        // PreCollision. PreCollision goes on to the body step only when that pass succeeds.
        outcome = ForcesFailed();
    } else if (piece == static_cast<u32>(StepPiece::PreCollision)) {
        BodyPreCollisionStep(state, dt);
    }
    Report(result, outcome, stages);
}

// The pieces that meet the map, with the candidate's collision scratch.
template <typename Facts>
VANTOREL_HOST_DEVICE void RunScenePiece(const Facts& facts, const cuda_timeline_detail::ExecuteStepPieceParameters& p,
                                        CudaCandidateState& state, DeviceStepPieceResult& result)
{
    const CandidateSession session = ReadCandidateSession(facts);
    // The last argument is candidate index 0, since the launch supplies a single scratch record.
    const CandidateTickWork work = TimelineCandidateTickWork(p.collisionScratch, session.scene,
                                                             session.forces.vehicle.tuning, session.shapes.shapes,
                                                             session.shapes.count, 0);
    CandidateTickStages stages{session.forces, session.shapes.shapes, session.responseScene};
    CandidateTickOutcome outcome;
    if (p.piece == static_cast<u32>(StepPiece::Collision)) {
        outcome = CollideCandidate(state, stages, work, 0, result.collisionCount);
    } else if (p.piece == static_cast<u32>(StepPiece::CollisionSubstep)) {
        // Of the scene pieces, only this one is handed the caller's dt.
        outcome = RunCandidateSubstep(state, stages, work, p.dt, 1);
    } else {
        // A step runs with the car's callbacks on, at the clock the state
        // holds.
        state.vehicle.mobil.absorbContactEnabled = true;
        state.vehicle.mobil.physicsUpdatesEnabled = true;
        NoSubstepObserver observer;
        outcome = SimulateCandidatePhysicsStep(state, stages, work, observer, 0);
    }
    Report(result, outcome, stages);
}

}  // namespace step_piece_execution_detail

template <typename Facts>
VANTOREL_SHARED_DEVICE_BODY VANTOREL_HOST_DEVICE void ExecuteStepPiece(
    const Facts& facts, const cuda_timeline_detail::ExecuteStepPieceParameters& p)
{
    namespace d = step_piece_execution_detail;
    using cuda_timeline_detail::StepPiece;
    using cuda_timeline_detail::StepPieceStatus;
    cuda_timeline_detail::DeviceStepPieceResult& result = *p.result;
    // Puts the status back to NotRun and clears the counts, so an early return leaves nothing from
    // a previous run.
    result = {};
    CudaCandidateState& state = *p.state;
    // The range must be checked first, because the last branches further down take whatever number
    // is left: 9 does not count as a scene piece and would otherwise run the vehicle force pass.
    if (p.piece < static_cast<u32>(StepPiece::VehiclePrefix) || p.piece > static_cast<u32>(StepPiece::PhysicsStep)) {
        result.status = static_cast<u32>(StepPieceStatus::UnknownPiece);
        return;
    }
    const bool scene = cuda_timeline_detail::StepPieceReadsScene(p.piece);
    // The scene bytes are examined only for scene pieces, as the scene pointer may be null for the
    // others.
    if (!ConfigurationLayoutMatches(facts.ConfigurationBytes()) || (scene && !SceneLayoutMatches(facts.SceneBytes())) ||
        state.schemaVersion != CudaCandidatePhysicsState::SchemaVersion) {
        result.status = static_cast<u32>(StepPieceStatus::SchemaMismatch);
        return;
    }
    if (scene) {
        d::RunScenePiece(facts, p, state, result);
        return;
    }
    // The cast relies on the configuration layout check above. The facts are unpacked here
    // directly, without reading a whole session, which would involve the scene.
    const auto& header = *reinterpret_cast<const CudaPackedStaticConfigurationHeader*>(facts.ConfigurationBytes());
    d::RunVehiclePiece(p.piece, state, PackedCarForceFacts(header, facts.ConfigurationBase()), p.dt, result);
}

}  // namespace vantorel::simulation::gpu_kernels
