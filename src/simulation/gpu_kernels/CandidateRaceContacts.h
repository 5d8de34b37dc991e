#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/game/block/BlockRaceRole.h"
#include "engine/race/RaceLineRules.h"
#include "simulation/gpu_kernels/CandidateRaceLines.h"
#include "simulation/gpu_layouts/CudaCollisionLayout.h"
#include "simulation/gpu_layouts/CudaSceneRecords.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"

// The race-line contacts of one substep, queued by the contact handlers as
// the response meets them and judged in order once it is done: nothing in
// the response reads the race's progress, so that gives what judging them
// on the spot would.
namespace vantorel::simulation::gpu_kernels {

struct CandidateRaceContact {
    BlockRaceRole role = BlockRaceRole::None;
    u32 blockId = 0;
    u32 slot = 0;
    bool hasSlot = false;
    // The block respawns at the car's location at the contact, which then
    // also releases a forced freewheel.
    bool spawnAtCar = false;
    bool clearsFreewheel = false;
    bool hasSpawn = false;
    // The car's location at the contact, or the block's stored spawn.
    GmIso4 spawn;
};

// More contacts than this in one response is a candidate failure, never a
// drop.
inline constexpr u32 CandidateRaceContactCapacity = 16;

struct CandidateRaceContactQueue {
    CandidateRaceContact values[CandidateRaceContactCapacity];
    u32 count = 0;
    bool overflow = false;

    VANTOREL_HOST_DEVICE void Clear()
    {
        count = 0;
        overflow = false;
    }
    VANTOREL_HOST_DEVICE void Push(const CandidateRaceContact& contact)
    {
        if (count == CandidateRaceContactCapacity) {
            overflow = true;
            return;
        }
        values[count++] = contact;
    }
};

// The race line a contact's static actor stands for, as the race's
// checkpoint handler reads the block, with the car at the body's current
// place; false for an actor that is no race line.
VANTOREL_HOST_DEVICE inline bool RaceLineContactOf(const CudaSceneActor& actor, const CudaDynamicBodyState& body,
                                                   CandidateRaceContact& out)
{
    if (actor.hasCheckpoint == 0) {
        return false;
    }
    out = {};
    out.role = static_cast<BlockRaceRole>(actor.checkpointRole);
    out.blockId = actor.raceBlockId;
    out.hasSlot = out.role == BlockRaceRole::Checkpoint && actor.checkpointSlot != CudaNoIndex;
    out.slot = out.hasSlot ? actor.checkpointSlot : 0;
    if (actor.respawnUsesCurrentTransform != 0) {
        // The reference backend releases a forced freewheel there.
        out.spawnAtCar = true;
        out.clearsFreewheel = true;
        out.hasSpawn = true;
        out.spawn.Set(body.current.rotation, body.current.position);
    } else if (actor.hasCheckpointSpawn != 0) {
        out.hasSpawn = true;
        out.spawn = actor.checkpointSpawn;
    }
    return true;
}

// The contact's race line queued for judging, when its actor is one.
VANTOREL_HOST_DEVICE inline void QueueRaceLineContact(CandidateRaceContactQueue& queue, const CudaSceneSurface* surfaces,
                                                      const CudaSceneActor* actors,
                                                      const cuda::collision::CudaCollision& contact,
                                                      const CudaDynamicBodyState& body)
{
    CandidateRaceContact line;
    if (RaceLineContactOf(actors[surfaces[contact.staticSurfaceIndex].actorIndex], body, line)) {
        queue.Push(line);
    }
}

// The queued contacts judged in order at tickTimeMs; a passed checkpoint or a
// completed lap moves the spawn to the line.
VANTOREL_HOST_DEVICE inline void JudgeQueuedRaceContacts(CudaCandidatePhysicsState& state,
                                                         const CandidateRaceContactQueue& queue, u32 tickTimeMs)
{
    for (u32 i = 0; i < queue.count; ++i) {
        const CandidateRaceContact& contact = queue.values[i];
        const RaceLineOutcome outcome =
            JudgeCandidateRaceContact(state.race, contact.role, contact.blockId, contact.hasSlot, contact.slot, tickTimeMs);
        if ((outcome != RaceLineOutcome::CheckpointPassed && outcome != RaceLineOutcome::LapCompleted) ||
            !contact.hasSpawn) {
            continue;
        }
        if (contact.spawnAtCar && contact.clearsFreewheel) {
            state.vehicle.controls.forcedLowSpeedFriction = false;
            ++state.race.progress.freewheelClearCount;
        }
        state.race.player.previousSpawnLocation = state.race.player.currentSpawnLocation;
        state.race.player.currentSpawnLocation = contact.spawn;
        state.race.lastAcceptedSpawnLocation.present = 1;
        state.race.lastAcceptedSpawnLocation.value = contact.spawn;
        state.race.currentSpawnLocationInitialized = 1;
    }
}

}  // namespace vantorel::simulation::gpu_kernels
