#include "simulation/gpu_layouts/CudaRaceStateConversion.h"

#include <algorithm>
#include <new>
#include <utility>

namespace vantorel::simulation {

namespace cuda_race_state_conversion_detail {

void EncodeStunts(const VIdavuDerorOdor::RuntimeClone& source, CudaStuntState& out)
{
    out.replayStuntsEnabled = source.replayStuntsEnabled;
    out.replayStuntStateAvailable = source.replayStuntStateAvailable;
    out.replayStuntsTimeLimitMs = source.replayStuntsTimeLimitMs;
    out.replayStuntsRaceStartTimeMs = source.replayStuntsRaceStartTimeMs;
    out.replayStuntState = source.replayStuntState;
    std::copy(source.replayStuntInputHistory.begin(), source.replayStuntInputHistory.end(), out.stuntInputHistory);
    out.stuntInputHistorySize = static_cast<u32>(source.replayStuntInputHistorySize);
    std::copy(source.replayStuntLocationHistory.begin(), source.replayStuntLocationHistory.end(),
              out.stuntLocationHistory);
    out.stuntLocationHistorySize = static_cast<u32>(source.replayStuntLocationHistorySize);
    out.stuntPreviousLocation = source.replayStuntPreviousLocation;
    out.stuntTakeoffLocation = source.replayStuntTakeoffLocation;
    out.stuntRotation = source.replayStuntRotation;
    out.stuntLandingDirection = source.replayStuntLandingDirection;
    out.stuntTakeoffTick = source.replayStuntTakeoffTick;
    out.stuntLandingTick = source.replayStuntLandingTick;
    out.stuntPreviousLandingTick = source.replayStuntPreviousLandingTick;
    out.stuntChain = source.replayStuntChain;
    out.stuntComboWindowMs = source.replayStuntComboWindowMs;
    out.stuntInProgress = source.replayStuntInProgress;
    out.stuntMasterJump = source.replayStuntMasterJump;
    out.stuntBadLanding = source.replayStuntBadLanding;
    EncodeCudaOptional(source.replayStuntScoreAtTimeLimit, out.stuntScoreAtTimeLimit);
    std::copy(source.replayStuntFigureScores.begin(), source.replayStuntFigureScores.end(), out.stuntFigureScores);
    out.stuntsScore = source.stuntsScore;
}

void DecodeStunts(const CudaStuntState& source, VIdavuDerorOdor::RuntimeClone& out)
{
    out.replayStuntsEnabled = source.replayStuntsEnabled != 0;
    out.replayStuntStateAvailable = source.replayStuntStateAvailable != 0;
    out.replayStuntsTimeLimitMs = source.replayStuntsTimeLimitMs;
    out.replayStuntsRaceStartTimeMs = source.replayStuntsRaceStartTimeMs;
    out.replayStuntState = source.replayStuntState;
    std::copy(std::begin(source.stuntInputHistory), std::end(source.stuntInputHistory),
              out.replayStuntInputHistory.begin());
    out.replayStuntInputHistorySize = source.stuntInputHistorySize;
    std::copy(std::begin(source.stuntLocationHistory), std::end(source.stuntLocationHistory),
              out.replayStuntLocationHistory.begin());
    out.replayStuntLocationHistorySize = source.stuntLocationHistorySize;
    out.replayStuntPreviousLocation = source.stuntPreviousLocation;
    out.replayStuntTakeoffLocation = source.stuntTakeoffLocation;
    out.replayStuntRotation = source.stuntRotation;
    out.replayStuntLandingDirection = source.stuntLandingDirection;
    out.replayStuntTakeoffTick = source.stuntTakeoffTick;
    out.replayStuntLandingTick = source.stuntLandingTick;
    out.replayStuntPreviousLandingTick = source.stuntPreviousLandingTick;
    out.replayStuntChain = source.stuntChain;
    out.replayStuntComboWindowMs = source.stuntComboWindowMs;
    out.replayStuntInProgress = source.stuntInProgress != 0;
    out.replayStuntMasterJump = source.stuntMasterJump != 0;
    out.replayStuntBadLanding = source.stuntBadLanding != 0;
    out.replayStuntScoreAtTimeLimit = DecodeCudaOptional(source.stuntScoreAtTimeLimit);
    std::copy(std::begin(source.stuntFigureScores), std::end(source.stuntFigureScores),
              out.replayStuntFigureScores.begin());
    out.stuntsScore = source.stuntsScore;
}

}  // namespace cuda_race_state_conversion_detail

CudaStateConversionResult EncodeCudaRaceParts(const VIdavuDerorOdor::RuntimeClone& source, CudaRacePhysicsState& race,
                                              CudaStuntState& stunts, CudaStuntEvents& events) noexcept
{
    using namespace cuda_race_state_conversion_detail;
    if (source.checkpointSlotsPassed.size() > CudaCheckpointSlotCapacity) {
        return CudaStateConversionResult::CheckpointOverflow;
    }
    if (source.stuntEvents.size() > CudaStuntEventCapacity) {
        return CudaStateConversionResult::StuntEventOverflow;
    }
    race.player = source.player.CaptureRuntimeClone();
    race.checkpointSlotsPassed.count = static_cast<u32>(source.checkpointSlotsPassed.size());
    for (u32 slot = 0; slot < source.checkpointSlotsPassed.size(); ++slot) {
        if (source.checkpointSlotsPassed[slot] != 0) {
            race.checkpointSlotsPassed.Set(slot);
        }
    }
    EncodeCudaOptional(source.playerSpawnLocation, race.playerSpawnLocation);
    EncodeCudaOptional(source.lastAcceptedSpawnLocation, race.lastAcceptedSpawnLocation);
    race.currentSpawnLocationInitialized = source.currentSpawnLocationInitialized;
    race.preparedEventTimeMs = source.preparedEventTimeMs;
    race.replayPlayMode = static_cast<u32>(source.replayPlayMode);
    race.replayNbLaps = source.replayNbLaps;
    race.progress = source.progress;
    EncodeStunts(source, stunts);
    events.count = static_cast<u32>(source.stuntEvents.size());
    std::copy(source.stuntEvents.begin(), source.stuntEvents.end(), events.values);
    return CudaStateConversionResult::Success;
}

CudaStateConversionResult DecodeCudaRaceParts(const CudaRacePhysicsState& race, const CudaStuntState& stunts,
                                              const CudaStuntEvents& events, VIdavuDerorOdor::RuntimeClone& clone)
{
    using namespace cuda_race_state_conversion_detail;
    if (race.checkpointSlotsPassed.count > CudaCheckpointSlotCapacity) {
        return CudaStateConversionResult::CheckpointOverflow;
    }
    if (events.count > CudaStuntEventCapacity) {
        return CudaStateConversionResult::StuntEventOverflow;
    }
    clone.player.RestoreRuntimeClone(race.player);
    clone.checkpointSlotsPassed.resize(race.checkpointSlotsPassed.count);
    for (u32 slot = 0; slot < race.checkpointSlotsPassed.count; ++slot) {
        clone.checkpointSlotsPassed[slot] = race.checkpointSlotsPassed.Read(slot) ? 1 : 0;
    }
    clone.playerSpawnLocation = DecodeCudaOptional(race.playerSpawnLocation);
    clone.lastAcceptedSpawnLocation = DecodeCudaOptional(race.lastAcceptedSpawnLocation);
    clone.currentSpawnLocationInitialized = race.currentSpawnLocationInitialized != 0;
    clone.preparedEventTimeMs = race.preparedEventTimeMs;
    clone.replayPlayMode = static_cast<EChallengePlayMode>(race.replayPlayMode);
    clone.replayNbLaps = race.replayNbLaps;
    clone.progress = race.progress;
    DecodeStunts(stunts, clone);
    clone.stuntEvents.assign(events.values, events.values + events.count);
    return CudaStateConversionResult::Success;
}

CudaStateConversionResult EncodeCudaRaceState(const VIdavuDerorOdor::RuntimeClone& source,
                                              CudaRaceState* destination) noexcept
{
    if (destination == nullptr) {
        return CudaStateConversionResult::InvalidArgument;
    }
    ResetCudaRecord(*destination);
    return EncodeCudaRaceParts(source, *destination, destination->stunts, destination->stuntEvents);
}

CudaStateConversionResult DecodeCudaRaceState(const CudaRaceState& source,
                                              VIdavuDerorOdor::RuntimeClone* destination) noexcept
{
    if (destination == nullptr) {
        return CudaStateConversionResult::InvalidArgument;
    }
    try {
        VIdavuDerorOdor::RuntimeClone clone;
        const CudaStateConversionResult result = DecodeCudaRaceParts(source, source.stunts, source.stuntEvents, clone);
        if (result == CudaStateConversionResult::Success) {
            *destination = std::move(clone);
        }
        return result;
    } catch (const std::bad_alloc&) {
        return CudaStateConversionResult::AllocationFailed;
    }
}

}  // namespace vantorel::simulation
