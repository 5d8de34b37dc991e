#include "simulation/gpu_layouts/CudaRaceStateConversion.h"

#include <algorithm>
#include <new>
#include <utility>

namespace vantorel::simulation {

CudaStateConversionResult EncodeCudaRaceParts(const VIdavuDerorOdor::RuntimeClone& source, CudaRacePhysicsState& race,
                                              CudaStuntState& stunts, CudaStuntEvents& events) noexcept
{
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
    stunts = source.stunts;
    events.count = static_cast<u32>(source.stuntEvents.size());
    std::copy(source.stuntEvents.begin(), source.stuntEvents.end(), events.values);
    return CudaStateConversionResult::Success;
}

CudaStateConversionResult DecodeCudaRaceParts(const CudaRacePhysicsState& race, const CudaStuntState& stunts,
                                              const CudaStuntEvents& events, VIdavuDerorOdor::RuntimeClone& clone)
{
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
    clone.stunts = stunts;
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
