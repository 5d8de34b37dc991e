/*
 * Turns the bytes of a replay or a map into a ReplayFile, stopping at the first error. A replay
 * passes through the container, the body walk, the map, the ghost list, the input timeline and the
 * ghost state, in that order; a map needs only the map decoder and a choice of car. Both paths
 * build their parts in locals and assign the output last, so a reported error leaves the caller's
 * object as it was.
 */
#include "format/replay/ReplayFileReader.h"

#include "format/replay/ReplayBodyWalk.h"
#include "format/replay/ReplayChallengeDecoder.h"
#include "format/replay/ReplayGbxContainer.h"
#include "format/replay/ReplayGhostList.h"
#include "format/replay/ReplayGhostState.h"
#include "format/replay/ReplayInputChunk.h"
#include "format/replay/ReplayNames.h"

#include <new>

namespace DodoFormat {

namespace replay_file_reader_detail {

using Error = ReplayFileReadError;

Error OpenReplay(std::span<const u8> file, ReplayGbxArchive& archive)
{
    switch (OpenReplayGbx(file, ReplayGbxKind::Replay, archive)) {
    case ReplayGbxOpenResult::Success:
        return Error::Success;
    case ReplayGbxOpenResult::Refused:
        return Error::InvalidContainer;
    case ReplayGbxOpenResult::AllocationFailed:
        return Error::AllocationFailed;
    case ReplayGbxOpenResult::DecompressionFailed:
        // Leaves the switch for the shared return below, so the function has a result on every
        // path.
        break;
    }
    return Error::RootBodyDecompressionFailed;
}

bool IsPuzzleMap(const ReplayChallengeMetadata& metadata)
{
    // An empty play mode compares unequal to Puzzle, so a map that names no mode counts as no
    // puzzle.
    return metadata.playMode == EChallengePlayMode::Puzzle;
}

Error DecodeReplay(std::span<const u8> file, ReplayFile& output)
{
    // Owns the decompressed body. The chunk spans and the ghost's views point into it, so it must
    // live until the output has been built.
    ReplayGbxArchive archive;
    const Error opened = OpenReplay(file, archive);
    if (opened != Error::Success) {
        return opened;
    }
    ReplayBodyChunks chunks;
    if (!WalkReplayBody(archive.body, chunks)) {
        return Error::MissingGhostBuffer;
    }
    if (!chunks.map) {
        return Error::MissingEmbeddedChallenge;
    }
    CGameCtnReplayMapInput mapInput;
    ReplayChallengeMetadata metadata;
    // The map comes before the ghosts because the input timeline needs its play mode; a replay
    // with both a bad map and bad ghosts therefore reports the map.
    const Error map = DecodeReplayChallenge(*chunks.map, &mapInput, &metadata);
    if (map != Error::Success) {
        return map;
    }
    ReplayGhostRecord ghost;
    if (!ReadReplayGhostList(chunks.ghosts, ghost)) {
        return Error::MissingInputStream;
    }
    ReplayInputTimeline timeline;
    // Takes the ghost span again because the record holds offsets into it, not copies of the input
    // data.
    const Error inputs = BuildReplayInputTimeline(chunks.ghosts, ghost.input, ghost.metadata, IsPuzzleMap(metadata),
                                                  &timeline);
    if (inputs != Error::Success) {
        return inputs;
    }
    ReplayGhostTrajectory trajectory;
    ReplayGhostStateSize stateSize;
    const Error state = ReadReplayGhostState(ghost, &trajectory, &stateSize);
    if (state != Error::Success) {
        return state;
    }
    // ToIdent copies the car's names into strings, since the views behind them end with the
    // archive when this function returns.
    output = ReplayFile(std::move(timeline), std::move(trajectory), stateSize, chunks.ghostChunkVersion,
                        std::move(mapInput), std::move(metadata), ghost.vehicle.ToIdent(), ghost.input.hasInput);
    return Error::Success;
}

// A map names its car; an unlisted one becomes its environment's own car.
ReplayIdent ChallengeVehicle(const ReplayChallengeMetadata& metadata, const CGameCtnReplayMapInput& mapInput)
{
    ReplayIdent vehicle = metadata.vehicle;
    // Only the id is replaced; the collection and author stay as the map gave them.
    if (ParseReplayVehicleModel(vehicle.id) == ReplayVehicleModel::Unknown) {
        const ReplayVehicleModel model =
            DefaultVehicleModelForEnvironment(ParseReplayMapEnvironment(mapInput.DefaultCollectionName()));
        // With an unknown environment too there is no car to fall back on, and the map's own id is
        // kept.
        if (model != ReplayVehicleModel::Unknown) {
            vehicle.id = ReplayVehicleModelName(model);
        }
    }
    return vehicle;
}

}  // namespace replay_file_reader_detail

ReplayFileReadError ReadReplayBytes(const u8* data, u64 size, ReplayFile* output)
{
    using namespace replay_file_reader_detail;
    if (data == nullptr || output == nullptr || size == 0) {
        return Error::InvalidRequest;
    }
    // Containers and strings may run out of memory at many points of the decoding; one handler
    // here turns that into an error value.
    try {
        return DecodeReplay(std::span<const u8>(data, size), *output);
    } catch (const std::bad_alloc&) {
        return Error::AllocationFailed;
    }
}

ReplayFileReadError ReadChallengeBytes(const u8* data, u64 size, ReplayFile* output)
{
    using namespace replay_file_reader_detail;
    if (data == nullptr || output == nullptr || size == 0) {
        return Error::InvalidRequest;
    }
    CGameCtnReplayMapInput mapInput;
    ReplayChallengeMetadata metadata;
    const Error map = DecodeReplayChallenge(std::span<const u8>(data, size), &mapInput, &metadata);
    if (map != Error::Success) {
        return map;
    }
    ReplayIdent vehicle;
    try {
        // Must run before the final assignment, which moves the metadata and the map input away.
        vehicle = ChallengeVehicle(metadata, mapInput);
    } catch (const std::bad_alloc&) {
        return Error::AllocationFailed;
    }
    *output = ReplayFile({}, {}, {}, ReplayGhostChunkVersion{}, std::move(mapInput), std::move(metadata),
                         std::move(vehicle), false);
    return Error::Success;
}

}  // namespace DodoFormat
