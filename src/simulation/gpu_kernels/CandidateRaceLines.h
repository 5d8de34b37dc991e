#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/game/block/BlockRaceRole.h"
#include "engine/race/RaceLineRules.h"
#include "simulation/gpu_layouts/CudaRaceStateRecords.h"

// The race rules a candidate's contact with a race line applies, over its
// race record, with the rules' own code.
namespace vantorel::simulation::gpu_kernels {

// The record's slot bits as the line rules read them.
struct CandidateCheckpointSlots {
    CudaCheckpointSlots& slots;

    VANTOREL_HOST_DEVICE u64 Size() const { return slots.count; }
    VANTOREL_HOST_DEVICE bool Passed(u32 slot) const { return ((slots.words[slot / 32] >> (slot % 32)) & 1u) != 0; }
    VANTOREL_HOST_DEVICE void Set(u32 slot, bool passed)
    {
        const u32 bit = 1u << (slot % 32);
        slots.words[slot / 32] = passed ? slots.words[slot / 32] | bit : slots.words[slot / 32] & ~bit;
    }
};

// A contact of the candidate's car with a race line in the tick at
// tickTimeMs: nothing once the race is completed, else recorded and judged.
// The caller moves the spawn to the line on a passed checkpoint or a
// completed lap.
VANTOREL_HOST_DEVICE inline RaceLineOutcome JudgeCandidateRaceContact(CudaRacePhysicsState& race, BlockRaceRole role,
                                                                      u32 blockId, bool hasSlot, u32 slot,
                                                                      u32 tickTimeMs)
{
    if (race.progress.raceCompleted) {
        return RaceLineOutcome::Ignored;
    }
    RecordRaceContact(race.progress, role, blockId, tickTimeMs);
    race.preparedEventTimeMs = tickTimeMs;
    race.player.eventPrepared = true;
    CandidateCheckpointSlots slots{race.checkpointSlotsPassed};
    return PassRaceLine(race.progress, slots, role, hasSlot, slot);
}

}  // namespace vantorel::simulation::gpu_kernels
