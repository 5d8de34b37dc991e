#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/game/block/BlockRaceRole.h"
#include "engine/race/ReplayRaceProgress.h"

// What a judged contact with a race line does to the race's count: the
// checkpoint slots of the lap, the laps and the finish. The race rules and
// the GPU kernels both judge with this code, each over its own slot store:
//   u64 Size() const; bool Passed(u32 slot) const; void Set(u32 slot, bool passed);
// with one slot per checkpoint and a last one for the finish line.

// What the contact changed; a passed checkpoint and a completed lap move
// the spawn to the line.
enum class RaceLineOutcome : u32 {
    Ignored = 0,
    CheckpointPassed = 1,
    LapCompleted = 2,
    RaceCompleted = 3,
};

// The record of a contact the race judges, whatever comes of it.
VANTOREL_HOST_DEVICE inline void RecordRaceContact(ReplayRaceProgress& progress, BlockRaceRole role, u32 blockId,
                                                   u32 tickTimeMs)
{
    ++progress.preparedEventCount;
    progress.lastPrepareTimeMs = tickTimeMs;
    progress.lastBlockRole = static_cast<u32>(role);
    progress.lastContactBlockId = blockId;
}

// A checkpoint's slot passed for the first time in this lap.
template <typename Slots>
VANTOREL_HOST_DEVICE RaceLineOutcome PassCheckpointSlot(ReplayRaceProgress& progress, Slots& slots, bool hasSlot,
                                                        u32 slot)
{
    const u64 size = slots.Size();
    if (size == 0 || !hasSlot || slot >= size - 1 || slots.Passed(slot)) {
        return RaceLineOutcome::Ignored;
    }
    slots.Set(slot, true);
    slots.Set(static_cast<u32>(size - 1), false);
    ++progress.currentLapCheckpointCount;
    ++progress.checkpointCount;
    ++progress.totalCheckpointEventCount;
    progress.lastAcceptedBlockId = progress.lastContactBlockId;
    return RaceLineOutcome::CheckpointPassed;
}

// The finish line once every checkpoint of the lap is passed.
template <typename Slots>
VANTOREL_HOST_DEVICE RaceLineOutcome PassFinishSlot(ReplayRaceProgress& progress, Slots& slots)
{
    const u32 checkpoints = progress.requiredCheckpointCount;
    if (slots.Size() != u64{checkpoints} + 1) {
        return RaceLineOutcome::Ignored;
    }
    for (u32 slot = 0; slot < checkpoints; ++slot) {
        if (!slots.Passed(slot)) {
            return RaceLineOutcome::Ignored;
        }
    }
    ++progress.finishCount;
    ++progress.totalCheckpointEventCount;
    progress.lastAcceptedBlockId = progress.lastContactBlockId;
    const u32 laps = progress.requiredLapCount < 1 ? 1 : progress.requiredLapCount;
    // Without checkpoints a lap cannot be told from lingering on the line:
    // the first finish completes them all.
    progress.completedLapCount = checkpoints == 0 ? laps : progress.completedLapCount + 1;
    if (progress.completedLapCount >= laps) {
        progress.raceCompleted = true;
        return RaceLineOutcome::RaceCompleted;
    }
    for (u32 slot = 0; slot < checkpoints; ++slot) {
        slots.Set(slot, false);
    }
    slots.Set(checkpoints, true);
    progress.currentLapCheckpointCount = 0;
    return RaceLineOutcome::LapCompleted;
}

// A judged contact with a line of the given role, after RecordRaceContact.
template <typename Slots>
VANTOREL_HOST_DEVICE RaceLineOutcome PassRaceLine(ReplayRaceProgress& progress, Slots& slots, BlockRaceRole role,
                                                  bool hasSlot, u32 slot)
{
    if (role == BlockRaceRole::Checkpoint) {
        return PassCheckpointSlot(progress, slots, hasSlot, slot);
    }
    if (role == BlockRaceRole::FinishLine || role == BlockRaceRole::StartFinishLine) {
        return PassFinishSlot(progress, slots);
    }
    return RaceLineOutcome::Ignored;
}
