/*
 * Folds a race clone into one 64-bit value by feeding its fields to a single SemanticHasher. The
 * helpers write into that same hasher, so progress, stunt state and events join one running stream
 * and do not enter as sub-hashes. Each byte is folded onto the value so far, so the order of the
 * calls is part of the result: moving, adding or dropping one changes the hash of an unchanged
 * clone.
 */
#include "simulation/runtime/clone/ReplayRaceRuntimeSemanticHash.h"

#include "simulation/runtime/clone/SemanticHasher.h"

namespace replay_race_runtime_semantic_hash_detail {

// Fields go in one at a time, so padding between them never reaches the hash. Each enters at its
// own width: a 3 held in four bytes feeds 3, 0, 0, 0, and widening the field would change the hash
// though the value stays the same. A new field counts only once it is added here.
void AddProgress(SemanticHasher& hash, const ReplayRaceProgress& progress) noexcept
{
    hash.Add(progress.installedTriggerCount);
    hash.Add(progress.preparedEventCount);
    hash.Add(progress.checkpointCount);
    hash.Add(progress.finishCount);
    hash.Add(progress.freewheelClearCount);
    hash.Add(progress.lastBlockRole);
    hash.Add(progress.lastPrepareTimeMs);
    hash.Add(progress.lastAcceptedBlockId);
    hash.Add(progress.lastContactBlockId);
    hash.Add(progress.currentLapCheckpointCount);
    hash.Add(progress.totalCheckpointEventCount);
    hash.Add(progress.completedLapCount);
    hash.Add(progress.requiredLapCount);
    hash.Add(progress.requiredCheckpointCount);
    hash.Add(progress.raceCompleted);
}

void AddStuntState(SemanticHasher& hash, const ReplayStuntSimulationState& state) noexcept
{
    hash.Add(state.tickTimeMs);
    hash.Add(state.inputQueryTimeOffsetMs);
    hash.Add(state.raceStart);
    hash.Add(state.finishRace);
    hash.Add(state.vehicleLocation);
    hash.Add(state.forwardSpeed);
    hash.Add(state.sideSpeed);
    hash.Add(state.hasWheelContact);
    hash.Add(state.hasBodyContact);
    hash.Add(state.bodyContactVerticalAngle);
    hash.Add(state.bodyContactHorizontalAngle);
    hash.Add(state.noGroundFrictionGuard);
    hash.Add(state.inputLastChangeTimeMs);
}

void AddStuntEvent(SemanticHasher& hash, const ReplayStuntEvent& event) noexcept
{
    hash.Add(event.figure);
    hash.Add(event.degree);
    hash.Add(event.score);
    hash.Add(event.bonus);
    hash.Add(event.straightLanding);
    hash.Add(event.reverseLanding);
    hash.Add(event.masterJump);
    hash.Add(event.chain);
}

}  // namespace replay_race_runtime_semantic_hash_detail

u64 ReplayRaceRuntimeSemanticHash(const VIdavuDerorOdor::RuntimeClone& clone) noexcept
{
    namespace d = replay_race_runtime_semantic_hash_detail;
    SemanticHasher hash;
    hash.Add(clone.player);
    hash.Add(clone.checkpointSlotsPassed);
    hash.Add(clone.playerSpawnLocation);
    hash.Add(clone.lastAcceptedSpawnLocation);
    hash.Add(clone.currentSpawnLocationInitialized);
    hash.Add(clone.preparedEventTimeMs);
    hash.Add(clone.replayPlayMode);
    hash.Add(clone.replayNbLaps);

    d::AddProgress(hash, clone.progress);

    const ReplayStuntRun& stunts = clone.stunts;
    hash.Add(stunts.replayStuntsEnabled);
    hash.Add(stunts.replayStuntStateAvailable);
    hash.Add(stunts.replayStuntsTimeLimitMs);
    hash.Add(stunts.replayStuntsRaceStartTimeMs);

    d::AddStuntState(hash, stunts.replayStuntState);

    // All entries are fed, not just the used ones, so two clones with equal used entries but
    // different leftovers hash differently. The loop needs no count before it because the history
    // has a fixed length.
    for (const ReplayStuntInputSnapshot& entry : stunts.stuntInputHistory) {
        hash.Add(entry.tickTimeMs);
        hash.Add(entry.lastChangeTimeMs);
    }
    // The cast makes the size enter as eight bytes whatever type it is declared with.
    hash.Add(static_cast<u64>(stunts.stuntInputHistorySize));
    hash.Add(stunts.stuntLocationHistory);
    hash.Add(static_cast<u64>(stunts.stuntLocationHistorySize));

    hash.Add(stunts.stuntPreviousLocation);
    hash.Add(stunts.stuntTakeoffLocation);
    hash.Add(stunts.stuntRotation);
    hash.Add(stunts.stuntLandingDirection);
    hash.Add(stunts.stuntTakeoffTick);
    hash.Add(stunts.stuntLandingTick);
    hash.Add(stunts.stuntPreviousLandingTick);
    hash.Add(stunts.stuntChain);
    hash.Add(stunts.stuntComboWindowMs);
    hash.Add(stunts.stuntInProgress);
    hash.Add(stunts.stuntMasterJump);
    hash.Add(stunts.stuntBadLanding);

    // Presence first, then the value when present.
    hash.Add(stunts.stuntScoreAtTimeLimit.present);
    // A missing score leaves its value out, so a leftover number cannot separate two clones that
    // both lack one. A present score of 0 still differs from a missing one through the flag.
    if (stunts.stuntScoreAtTimeLimit.present) {
        hash.Add(stunts.stuntScoreAtTimeLimit.value);
    }
    hash.Add(stunts.stuntFigureScores);
    hash.Add(stunts.stuntsScore);

    // The count goes in ahead of the events, as the hasher does for vectors. The loop is written
    // out so that each event passes through AddStuntEvent field by field; events in another order
    // give another stream.
    hash.Add(static_cast<u64>(clone.stuntEvents.size()));
    for (const ReplayStuntEvent& event : clone.stuntEvents) {
        d::AddStuntEvent(hash, event);
    }
    return hash.Value();
}
