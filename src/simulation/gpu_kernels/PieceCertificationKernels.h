#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/physics/collision/CollisionResponseOrder.h"
#include "simulation/gpu_kernels/BodyIntegration.h"
#include "simulation/gpu_kernels/CandidateRaceContacts.h"
#include "simulation/gpu_kernels/CarShapePoses.h"
#include "simulation/gpu_kernels/CarStaticContacts.h"
#include "simulation/gpu_kernels/PieceCertificationParameters.h"

// The one thread of each single-piece certification kernel: the piece as
// the candidate's step runs it, alone.
namespace vantorel::simulation::gpu_kernels {

// The contacts in the order the response takes them.
VANTOREL_HOST_DEVICE inline void OrderCollisions(const cuda_timeline_detail::OrderCollisionsParameters& p)
{
    collision_response_order::Sort(p.collisions, p.count);
}

// Every shape placed at the body's current location, one pose reported.
// More shapes than a car may have are refused as the detection refuses them.
VANTOREL_HOST_DEVICE inline void PlaceShapeWorldPose(const cuda_timeline_detail::PlaceShapeWorldPoseParameters& p)
{
    if (p.shapeCount > CarShapeCapacity || p.shapeIndex >= p.shapeCount) {
        return;
    }
    GmIso4 worldPoses[CarShapeCapacity];
    GmBoxAligned treeBoxes[CarShapeCapacity];
    GmBoxAligned broadPhaseBounds[CarShapeCapacity];
    const CudaCandidateState& state = *p.state;
    GmIso4 location;
    location.Set(state.body.current.rotation, state.body.current.position);
    const CarShapes car{p.shapes, p.shapeCount, state.vehicle.wheels.values, state.vehicle.wheels.count};
    const CarShapePlacementResult placement = PlaceCarShapes(location, car, worldPoses, treeBoxes, broadPhaseBounds);
    if (placement == CarShapePlacementResult::Success) {
        p.result->worldPose = worldPoses[p.shapeIndex];
    }
    p.result->placement = static_cast<u32>(placement);
}

// One contact with the actor in the tick the state is in, queued and judged
// as a substep judges its race-line contacts.
VANTOREL_HOST_DEVICE inline void JudgeRaceContact(const cuda_timeline_detail::JudgeRaceContactParameters& p)
{
    CudaCandidateState& state = *p.state;
    CandidateRaceContactQueue queue;
    CandidateRaceContact line;
    if (RaceLineContactOf(*p.actor, state.body, line)) {
        queue.Push(line);
    }
    JudgeQueuedRaceContacts(state, queue, state.world.tickTimeMs);
}

VANTOREL_HOST_DEVICE inline void IntegratePreCollisionDynamics(
    const cuda_timeline_detail::IntegratePreCollisionDynamicsParameters& p)
{
    for (u32 i = 0; i < p.count; ++i) {
        BodyPreCollisionStep(p.bodies[i], p.steps[i]);
    }
}

}  // namespace vantorel::simulation::gpu_kernels
