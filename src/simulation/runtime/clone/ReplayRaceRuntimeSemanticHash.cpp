#include "simulation/runtime/clone/ReplayRaceRuntimeSemanticHash.h"

#include "simulation/runtime/clone/SemanticHasher.h"

namespace replay_race_runtime_semantic_hash_detail {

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

    hash.Add(clone.replayStuntsEnabled);
    hash.Add(clone.replayStuntStateAvailable);
    hash.Add(clone.replayStuntsTimeLimitMs);
    hash.Add(clone.replayStuntsRaceStartTimeMs);

    d::AddStuntState(hash, clone.replayStuntState);

    for (const VIdavuDerorOdor::ReplayStuntInputSnapshot& entry : clone.replayStuntInputHistory) {
        hash.Add(entry.tickTimeMs);
        hash.Add(entry.lastChangeTimeMs);
    }
    hash.Add(static_cast<u64>(clone.replayStuntInputHistorySize));
    hash.Add(clone.replayStuntLocationHistory);
    hash.Add(static_cast<u64>(clone.replayStuntLocationHistorySize));

    hash.Add(clone.replayStuntPreviousLocation);
    hash.Add(clone.replayStuntTakeoffLocation);
    hash.Add(clone.replayStuntRotation);
    hash.Add(clone.replayStuntLandingDirection);
    hash.Add(clone.replayStuntTakeoffTick);
    hash.Add(clone.replayStuntLandingTick);
    hash.Add(clone.replayStuntPreviousLandingTick);
    hash.Add(clone.replayStuntChain);
    hash.Add(clone.replayStuntComboWindowMs);
    hash.Add(clone.replayStuntInProgress);
    hash.Add(clone.replayStuntMasterJump);
    hash.Add(clone.replayStuntBadLanding);

    hash.Add(clone.replayStuntScoreAtTimeLimit);
    hash.Add(clone.replayStuntFigureScores);
    hash.Add(clone.stuntsScore);

    hash.Add(static_cast<u64>(clone.stuntEvents.size()));
    for (const ReplayStuntEvent& event : clone.stuntEvents) {
        d::AddStuntEvent(hash, event);
    }
    return hash.Value();
}
