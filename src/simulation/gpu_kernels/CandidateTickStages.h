#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/gpu_kernels/CandidateRaceContacts.h"
#include "simulation/gpu_kernels/CarForces.h"
#include "simulation/gpu_kernels/ContactResponse.h"
#include "simulation/gpu_kernels/VehicleAfterContacts.h"
#include "simulation/gpu_layouts/CudaCollisionLayout.h"

// The kernels' own pieces of a candidate's tick: the car's force pass, the
// response to the detected contacts with the race lines it meets queued for
// the race rules, and the car's handlers after the contacts. A stage that
// cannot go on keeps its reason for the candidate's status.
namespace vantorel::simulation::gpu_kernels {

struct CandidateTickStages {
    const CarForceFacts& forces;
    const CudaVehicleCollisionShape* shapes = nullptr;
    StaticResponseScene scene;
    CarForcesResult forcesResult = CarForcesResult::Success;
    ContactSolveStatus responseStatus = ContactSolveStatus::Solved;
    u32 raceLineContacts = 0;

    // The tick installs the zone's force fields with the car's force
    // callbacks, from the same flag.
    template <typename State>
    VANTOREL_HOST_DEVICE bool ComputeForces(State& state, float h)
    {
        forcesResult = ComputeCarCorpusForces(state.vehicle, state.body, forces, h, state.world.tickTimeMs,
                                              state.vehicle.mobil.physicsUpdatesEnabled);
        return forcesResult == CarForcesResult::Success;
    }

    template <typename State>
    VANTOREL_HOST_DEVICE bool RespondToContacts(State& state, const cuda::collision::CudaCollision* contacts, u32 count,
                                                CandidateRaceContactQueue& queue)
    {
        const CarContactResponseResult result =
            RespondToCarStaticContacts(state, *forces.vehicle.tuning, shapes, scene, contacts, count, [&](u32 index) {
                ++raceLineContacts;
                QueueRaceLineContact(queue, scene.surfaces, scene.actors, contacts[index], state.body);
            });
        responseStatus = result.status;
        return result.status == ContactSolveStatus::Solved;
    }

    template <typename State>
    VANTOREL_HOST_DEVICE bool AfterContacts(State& state)
    {
        CarAfterContacts(state.vehicle, state.body, forces.vehicle.materials);
        return true;
    }
};

}  // namespace vantorel::simulation::gpu_kernels
