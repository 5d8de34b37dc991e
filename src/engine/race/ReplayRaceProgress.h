#pragma once

#include "engine/core/Types.h"

// What the race has counted in one run; docs/race-rules.md tells each rule.
// Plain data without implicit padding: it enters clones and the GPU records
// whole.
struct ReplayRaceProgress {
    // Checkpoint trigger hooks newly installed by the last preparation.
    u32 installedTriggerCount = 0;
    // Contacts of the car with a race trigger that the race judged.
    u32 preparedEventCount = 0;
    // Checkpoints passed over the whole race.
    u32 checkpointCount = 0;
    // Finish passes accepted.
    u32 finishCount = 0;
    // Free-wheeling cleared by checkpoints that respawn at the car's transform.
    u32 freewheelClearCount = 0;
    // The BlockRaceRole of the trigger last touched.
    u32 lastBlockRole = 0;
    // The time of the last judged contact; the finish time once completed.
    u32 lastPrepareTimeMs = 0;
    u32 lastAcceptedBlockId = 0;
    u32 lastContactBlockId = 0;
    u32 currentLapCheckpointCount = 0;
    // Checkpoint and finish passes accepted.
    u32 totalCheckpointEventCount = 0;
    u32 completedLapCount = 0;
    u32 requiredLapCount = 1;
    u32 requiredCheckpointCount = 0;
    bool raceCompleted = false;
    u8 padding0[3] = {};
};

static_assert(sizeof(ReplayRaceProgress) == 15 * 4);
