/*
 * Steps through the ghost chunk and gathers the first ghost's inputs, state, results and car,
 * partly as views, so the span must outlive the record. ReadHeader settles how many ghosts follow;
 * ReadGhostChunks then sends each chunk by its id through the GhostChunks table to a handler. A
 * GhostReader holds what belongs to one ghost, while the cursor and the lookback table run on
 * across all of them. Later ghosts are parsed as fully as the first, because the next ghost and
 * the trailer can be found only by passing over them.
 */
#include "format/replay/ReplayGhostList.h"

#include "format/archive/ByteCursor.h"
#include "format/archive/ChunkTable.h"
#include "format/archive/RemapArchiveClassId.h"
#include "format/archive/ids/GameIds.h"
#include "format/replay/ReplayChunkReading.h"
#include "format/replay/ReplayInputChunk.h"
#include "format/replay/ReplayLookbackTable.h"

#include <optional>

namespace DodoFormat {

namespace replay_ghost_list_detail {

using GameIds::Ghost::Chunk;

constexpr u32 MaxGhostCount = 0x10000000u;
// Indices 0 to 127 are accepted; a 129th chunk fails the ghost.
constexpr u32 MaxChunksPerGhost = 128;
// Chunks from here on neither set results nor keep them valid.
constexpr u32 MetadataChunkLimit = 64;
// A chunk of the flat block-info class that ghosts carry.
constexpr u32 BlockInfoFlatChunk = GameIds::BlockInfoFlat::ClassId + 1;

struct GhostListHeader {
    u32 ghostCount = 0;
    // Set for the current ghost chunk only; the legacy one ends with its single ghost.
    bool hasTrailer = false;
};

// One ghost's chunk walk; the cursor stands after the current chunk's id.
struct GhostReader {
    // References, so that progress made here carries on into the next ghost.
    ByteCursor& cursor;
    ReplayLookbackTable& lookback;
    ReplayGhostRecord ghost;
    // Of the chunk being read.
    u32 chunkIndex = 0;
};

using GhostChunkRead = bool (*)(GhostReader&, u32);

// Every chunk counts against the ghost's limit, whatever reads it.
template <GhostChunkRead Read>
bool Counted(GhostReader& reader, u32 chunkId)
{
    // The limit is tested before the handler runs, and the index rises only after it, so a handler
    // sees 0 for the first chunk.
    if (reader.chunkIndex == MaxChunksPerGhost || !Read(reader, chunkId)) {
        return false;
    }
    ++reader.chunkIndex;
    return true;
}

// Compares the whole normalized word, so an older form of the ghost class passes too.
bool ExpectGhostClass(ByteCursor& cursor)
{
    u32 classId = 0;
    return cursor.ReadNat32(classId) && NormalizeReplayChunkId(classId) == GameIds::Ghost::ClassId;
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
    case GameIds::ReplayRecord::GhostsChunk:
        // The word after the id is passed over unchecked. The count must be from 1 to the limit,
        // and the 1 after it is the first ghost's number, which the main loop continues with 2, 3
        // and so on.
        if (!cursor.Skip(4) || !cursor.ReadNat32(header.ghostCount) || header.ghostCount == 0 ||
            header.ghostCount > MaxGhostCount || !cursor.ExpectNat32(1) || !ExpectGhostClass(cursor)) {
            return std::nullopt;
        }
        header.hasTrailer = true;
        return header;
    case GameIds::ReplayRecord::LegacyGhostsChunk:
        // This form has a fixed run of words before the class and states no ghost count, hence the
        // count of 1 below.
        if (!cursor.ExpectNat32(6) || !cursor.ExpectNat32(10) || !cursor.ExpectNat32(1) || !cursor.ExpectNat32(1) ||
            !cursor.ReadNat32(classId) || RemapArchiveClassId(classId) != GameIds::Ghost::ClassId) {
            return std::nullopt;
        }
        header.ghostCount = 1;
        return header;
    default:
        return std::nullopt;
    }
}

bool ReadVehicleIdent(GhostReader& reader)
{
    ReplayLookbackTable::Entry id;
    ReplayLookbackTable::Entry collection;
    ReplayLookbackTable::Entry author;
    if (!reader.lookback.Read(reader.cursor, id) || !reader.lookback.Read(reader.cursor, collection) ||
        !reader.lookback.Read(reader.cursor, author)) {
        return false;
    }
    // Set only when all three parts were read. A later vehicle chunk in the same ghost replaces an
    // earlier one.
    reader.ghost.vehicle = ReplayGhostVehicle{id.text, collection.text, author.text};
    return true;
}

bool ReadVehicle(GhostReader& reader, u32)
{
    return ReadVehicleIdent(reader);
}

bool ReadLegacyVehicle(GhostReader& reader, u32)
{
    ByteCursor& cursor = reader.cursor;
    // The same identifier as in the current chunk, followed by a string, 16 bytes and another
    // string that are passed over to reach the next chunk.
    return ReadVehicleIdent(reader) && cursor.SkipString() && cursor.Skip(16) && cursor.SkipString();
}

bool ReadInput(GhostReader& reader, u32 chunkId)
{
    ReplayGhostInputRecord& input = reader.ghost.input;
    // A second input chunk of either form fails the ghost. The flag passed on tells the chunk
    // reader which of the two forms it faces.
    if (input.inputChunkSeen ||
        !ReadReplayInputChunk(reader.cursor, chunkId == GameIds::Ghost::InputChunk, reader.lookback, input)) {
        return false;
    }
    input.inputChunkSeen = true;
    input.hasInput = input.eventDurationMs != 0;
    // Inputs at index 64 or later are still kept, but the recorded results no longer count; the
    // walk itself goes on.
    if (reader.chunkIndex >= MetadataChunkLimit) {
        reader.ghost.metadata.valid = false;
    }
    return true;
}

// The first state chunk's payload is the ghost's; later ones are passed over.
bool ReadState(GhostReader& reader, u32)
{
    u32 payloadSize = 0;
    std::span<const u8> payload;
    if (!reader.cursor.Skip(4) || !reader.cursor.ReadNat32(payloadSize) ||
        !reader.cursor.ReadView(payloadSize, payload)) {
        return false;
    }
    // Tests whether a payload was stored, not whether it has bytes, so an empty first payload
    // still keeps later ones out.
    if (!reader.ghost.stateSpan) {
        reader.ghost.stateSpan = payload;
    }
    return true;
}

bool SkipMarked(GhostReader& reader, u32)
{
    return reader.cursor.SkipMarkedChunk();
}

// A recorded result replaces the metadata's value; a malformed one makes
// the metadata invalid. Late chunks are stepped over unread.
bool ReadRecordedValue(GhostReader& reader, u32 chunkId)
{
    if (reader.chunkIndex < MetadataChunkLimit) {
        ReplayGhostMetadataRecord& metadata = reader.ghost.metadata;
        // The table sends three chunk ids here, so what is neither race time nor respawn count is
        // the stunt score. When a chunk repeats, the last well-formed value stays.
        std::optional<u32>& recorded = chunkId == GameIds::Ghost::RaceTimeChunk       ? metadata.raceTimeMs
                                       : chunkId == GameIds::Ghost::RespawnCountChunk ? metadata.respawnCount
                                                                                      : metadata.stuntScore;
        u32 value = 0;
        // Reads on a copy: the real cursor must stay just after the id, where SkipMarkedChunk
        // expects it. A payload of 8 bytes, say, makes the metadata invalid yet is still stepped
        // over by its own size.
        ByteCursor valueChunk = reader.cursor;
        if (ReadReplayValueChunk(valueChunk, value)) {
            recorded = value;
        } else {
            // Nothing sets this back to true, so a later good value does not make up for it.
            metadata.valid = false;
        }
    }
    return reader.cursor.SkipMarkedChunk();
}

bool SkipLookbackString(GhostReader& reader, u32)
{
    ReplayLookbackTable::Entry ignored;
    // Read through the table although the text is dropped, because a later string may refer back
    // to this one.
    return reader.lookback.Read(reader.cursor, ignored);
}

bool SkipCountedString(GhostReader& reader, u32)
{
    return reader.cursor.SkipString();
}

// For chunks without a stored size, whose length must be known in advance.
template <u32 Bytes>
bool SkipFixed(GhostReader& reader, u32)
{
    return reader.cursor.Skip(Bytes);
}

// Maps normalized chunk ids to handlers. Each handler must leave the cursor exactly at the next
// chunk's id, and an id without a row fails the ghost. New rows need the Counted wrapper, or their
// chunks would escape the limit and shift the index that the metadata rule relies on.
constexpr auto GhostChunks = MakeChunkTable<GhostReader>({
    {GameIds::Ghost::InputChunk, Counted<ReadInput>},
    {GameIds::Ghost::LegacyInputChunk, Counted<ReadInput>},
    {GameIds::GhostStates::StreamChunk, Counted<ReadState>},
    {BlockInfoFlatChunk, Counted<SkipMarked>},
    {Chunk(0x04), Counted<SkipMarked>},
    {GameIds::Ghost::RaceTimeChunk, Counted<ReadRecordedValue>},
    {GameIds::Ghost::RespawnCountChunk, Counted<ReadRecordedValue>},
    {Chunk(0x09), Counted<SkipMarked>},
    {GameIds::Ghost::StuntScoreChunk, Counted<ReadRecordedValue>},
    {Chunk(0x0B), Counted<SkipMarked>},
    {Chunk(0x13), Counted<SkipMarked>},
    {Chunk(0x14), Counted<SkipMarked>},
    {Chunk(0x16), Counted<SkipMarked>},
    {Chunk(0x17), Counted<SkipMarked>},
    {Chunk(0x1A), Counted<SkipMarked>},
    {Chunk(0x0C), Counted<SkipFixed<4>>},
    {GameIds::Ghost::LegacyVehicleChunk, Counted<ReadLegacyVehicle>},
    {Chunk(0x0E), Counted<SkipLookbackString>},
    {Chunk(0x10), Counted<SkipLookbackString>},
    {Chunk(0x15), Counted<SkipLookbackString>},
    {Chunk(0x0F), Counted<SkipCountedString>},
    {Chunk(0x12), Counted<SkipFixed<20>>},
    {GameIds::Ghost::VehicleChunk, Counted<ReadVehicle>},
});

// A ghost's chunks up to its end marker, which must follow an input chunk.
bool ReadGhostChunks(ByteCursor& cursor, ReplayLookbackTable& lookback, ReplayGhostRecord& ghost)
{
    // Starts each ghost with an empty record and index 0; the values follow the order of the
    // struct's members.
    GhostReader reader{cursor, lookback, {}, 0};
    // Ids are normalized before the lookup, so older class forms reach the same rows.
    if (!ReadChunkList(cursor, reader, GhostChunks, {EUnlistedChunk::Fail, NormalizeReplayChunkId}) ||
        !reader.ghost.input.inputChunkSeen) {
        return false;
    }
    // Handed over only after the checks, so a failed walk leaves the caller's record alone.
    ghost = std::move(reader.ghost);
    return true;
}

bool ReadTrailer(ByteCursor& cursor)
{
    u32 nextChunk = 0;
    // After two zero words the next chunk's id must follow; it confirms that the last ghost ended
    // where the list does.
    return cursor.ExpectNat32(0) && cursor.ExpectNat32(0) && cursor.ReadNat32(nextChunk) &&
           NormalizeReplayChunkId(nextChunk) == GameIds::ReplayRecord::AfterGhostsChunk;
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
    // Lives outside the loop because strings in a later ghost may refer to those of an earlier
    // one.
    ReplayLookbackTable lookback;
    for (u32 g = 0; g < header->ghostCount; ++g) {
        // The first ghost's number and class were consumed by ReadHeader. The third ghost (g = 2)
        // must be preceded by the number 3.
        if (g > 0 && (!cursor.ExpectNat32(g + 1) || !ExpectGhostClass(cursor))) {
            return false;
        }
        ReplayGhostRecord ghost;
        if (!ReadGhostChunks(cursor, lookback, ghost)) {
            return false;
        }
        if (g == 0) {
            // Set before the later ghosts are read, so the record may be filled even when the
            // function ends in false; only a true result makes it valid.
            firstGhost = std::move(ghost);
        }
    }
    return !header->hasTrailer || ReadTrailer(cursor);
}

}  // namespace DodoFormat
