#include "format/replay/ReplayGhostList.h"

#include "format/archive/ByteCursor.h"
#include "format/archive/GbxChunkMarkers.h"
#include "format/archive/RemapArchiveClassId.h"
#include "format/replay/ReplayArchiveIds.h"
#include "format/replay/ReplayChunkReading.h"
#include "format/replay/ReplayInputChunk.h"
#include "format/replay/ReplayLookbackTable.h"

#include <optional>

namespace replay_ghost_list_detail {

using DodoFormat::ByteCursor;
namespace Ids = ReplayArchiveIds;

constexpr u32 MaxGhostCount = 0x10000000u;
constexpr u32 MaxChunksPerGhost = 128;
// Chunks from here on neither set results nor keep them valid.
constexpr u32 MetadataChunkLimit = 64;

struct GhostListHeader {
    u32 ghostCount = 0;
    bool hasTrailer = false;
};

bool ExpectGhostClass(ByteCursor& cursor)
{
    u32 classId = 0;
    return cursor.ReadNat32(classId) && NormalizeReplayChunkId(classId) == Ids::GhostClass;
}

std::optional<GhostListHeader> ReadHeader(ByteCursor& cursor)
{
    u32 chunkId = 0;
    if (!cursor.ReadNat32(chunkId)) {
        return std::nullopt;
    }
    GhostListHeader header;
    u32 classId = 0;
    switch (NormalizeReplayChunkId(chunkId)) {
    case Ids::ReplayGhostsChunk:
        if (!cursor.Skip(4) || !cursor.ReadNat32(header.ghostCount) || header.ghostCount == 0 ||
            header.ghostCount > MaxGhostCount || !cursor.ExpectNat32(1) || !ExpectGhostClass(cursor)) {
            return std::nullopt;
        }
        header.hasTrailer = true;
        return header;
    case Ids::ReplayLegacyGhostsChunk:
        if (!cursor.ExpectNat32(6) || !cursor.ExpectNat32(10) || !cursor.ExpectNat32(1) || !cursor.ExpectNat32(1) ||
            !cursor.ReadNat32(classId) || RemapArchiveClassId(classId) != Ids::GhostClass) {
            return std::nullopt;
        }
        header.ghostCount = 1;
        return header;
    default:
        return std::nullopt;
    }
}

bool ReadVehicle(ByteCursor& cursor, ReplayLookbackTable& lookback, ReplayGhostVehicle& vehicle)
{
    ReplayLookbackTable::Entry id;
    ReplayLookbackTable::Entry collection;
    ReplayLookbackTable::Entry author;
    if (!lookback.Read(cursor, id) || !lookback.Read(cursor, collection) || !lookback.Read(cursor, author)) {
        return false;
    }
    vehicle = ReplayGhostVehicle{id.text, collection.text, author.text};
    return true;
}

bool IsSkippableGhostChunk(u32 chunkId)
{
    switch (chunkId) {
    case 0x0304F001u:
    case 0x03092004u:
    case Ids::GhostRaceTimeChunk:
    case Ids::GhostRespawnCountChunk:
    case 0x03092009u:
    case Ids::GhostStuntScoreChunk:
    case 0x0309200Bu:
    case 0x03092013u:
    case 0x03092014u:
    case 0x03092016u:
    case 0x03092017u:
    case 0x0309201Au:
        return true;
    default:
        return false;
    }
}

// The result a value chunk replaces, for the three the walk reads.
std::optional<u32>* RecordedValueOf(u32 chunkId, ReplayGhostMetadataRecord& metadata)
{
    switch (chunkId) {
    case Ids::GhostRaceTimeChunk:
        return &metadata.raceTimeMs;
    case Ids::GhostRespawnCountChunk:
        return &metadata.respawnCount;
    case Ids::GhostStuntScoreChunk:
        return &metadata.stuntScore;
    default:
        return nullptr;
    }
}

bool ReadSkippableChunk(ByteCursor& cursor, u32 chunkId, u32 chunkIndex, ReplayGhostMetadataRecord& metadata)
{
    std::optional<u32>* recorded = chunkIndex < MetadataChunkLimit ? RecordedValueOf(chunkId, metadata) : nullptr;
    if (recorded != nullptr) {
        u32 value = 0;
        ByteCursor valueChunk = cursor;
        if (ReadReplayValueChunk(valueChunk, value)) {
            *recorded = value;
        } else {
            metadata.valid = false;
        }
    }
    return SkipReplayChunk(cursor);
}

bool ReadStateChunk(ByteCursor& cursor, ReplayGhostRecord& ghost)
{
    u32 payloadSize = 0;
    std::span<const u8> payload;
    if (!cursor.Skip(8) || !cursor.ReadNat32(payloadSize) || !cursor.ReadView(payloadSize, payload)) {
        return false;
    }
    if (!ghost.stateSpan) {
        ghost.stateSpan = payload;
    }
    return true;
}

// One chunk of a ghost; the cursor is on its id.
bool ReadGhostChunk(ByteCursor& cursor, u32 chunkId, u32 chunkIndex, ReplayLookbackTable& lookback,
                    ReplayGhostRecord& ghost)
{
    ReplayLookbackTable::Entry ignored;
    switch (chunkId) {
    case Ids::GhostInputChunk:
    case Ids::GhostLegacyInputChunk:
        if (ghost.input.inputChunkSeen ||
            !ReadReplayInputChunk(cursor, chunkId == Ids::GhostInputChunk, lookback, ghost.input)) {
            return false;
        }
        ghost.input.inputChunkSeen = true;
        ghost.input.hasInput = ghost.input.eventDurationMs != 0;
        if (chunkIndex >= MetadataChunkLimit) {
            ghost.metadata.valid = false;
        }
        return true;
    case Ids::GhostStateChunk:
        return ReadStateChunk(cursor, ghost);
    case Ids::GhostFixedEightChunk:
        return cursor.Skip(8);
    case Ids::GhostLegacyVehicleChunk:
        return cursor.Skip(4) && ReadVehicle(cursor, lookback, ghost.vehicle) && cursor.SkipString() &&
               cursor.Skip(16) && cursor.SkipString();
    case 0x0309200Eu:
    case 0x03092010u:
    case 0x03092015u:
        return cursor.Skip(4) && lookback.Read(cursor, ignored);
    case Ids::GhostNameStringChunk:
        return cursor.Skip(4) && cursor.SkipString();
    case Ids::GhostFixedTwentyFourChunk:
        return cursor.Skip(24);
    case Ids::GhostVehicleChunk:
        return cursor.Skip(4) && ReadVehicle(cursor, lookback, ghost.vehicle);
    default:
        return IsSkippableGhostChunk(chunkId) && ReadSkippableChunk(cursor, chunkId, chunkIndex, ghost.metadata);
    }
}

// A ghost's chunks up to its end marker, which must follow an input chunk.
bool ReadGhostChunks(ByteCursor& cursor, ReplayLookbackTable& lookback, ReplayGhostRecord& ghost)
{
    for (u32 chunkIndex = 0;; ++chunkIndex) {
        u32 chunkId = 0;
        if (!cursor.PeekNat32(chunkId)) {
            return false;
        }
        if (chunkId == GbxChunkMarkers::End) {
            cursor.Skip(4);
            return ghost.input.inputChunkSeen;
        }
        if (chunkIndex == MaxChunksPerGhost ||
            !ReadGhostChunk(cursor, NormalizeReplayChunkId(chunkId), chunkIndex, lookback, ghost)) {
            return false;
        }
    }
}

bool ReadTrailer(ByteCursor& cursor)
{
    u32 nextChunk = 0;
    return cursor.ExpectNat32(0) && cursor.ExpectNat32(0) && cursor.ReadNat32(nextChunk) &&
           NormalizeReplayChunkId(nextChunk) == Ids::ReplayAfterGhostsChunk;
}

}  // namespace replay_ghost_list_detail

bool ReadReplayGhostList(std::span<const u8> ghostSpan, ReplayGhostRecord& firstGhost)
{
    using namespace replay_ghost_list_detail;
    ByteCursor cursor(ghostSpan.data(), static_cast<u32>(ghostSpan.size()));
    const std::optional<GhostListHeader> header = ReadHeader(cursor);
    if (!header) {
        return false;
    }
    ReplayLookbackTable lookback;
    for (u32 g = 0; g < header->ghostCount; ++g) {
        if (g > 0 && (!cursor.ExpectNat32(g + 1) || !ExpectGhostClass(cursor))) {
            return false;
        }
        ReplayGhostRecord ghost;
        if (!ReadGhostChunks(cursor, lookback, ghost)) {
            return false;
        }
        if (g == 0) {
            firstGhost = std::move(ghost);
        }
    }
    return !header->hasTrailer || ReadTrailer(cursor);
}
