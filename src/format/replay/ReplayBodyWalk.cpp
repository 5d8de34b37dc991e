/*
 * Walks the chunks of a replay body up to the ghosts and records where the map and the ghosts lie.
 * The results are views into the caller's bytes, which must outlive them.
 */
#include "format/replay/ReplayBodyWalk.h"

#include "format/archive/ByteCursor.h"
#include "format/archive/GbxChunkMarkers.h"
#include "format/archive/ids/GameIds.h"
#include "format/replay/ReplayChunkReading.h"

namespace DodoFormat {

namespace replay_body_walk_detail {

using GameIds::ReplayRecord::Chunk;

// The ghost chunk must be among the first 64 chunks, so at most 63 may come before it.
constexpr u32 MaxBodyChunks = 64;

bool IsSkippableBodyChunk(u32 chunkId)
{
    switch (chunkId) {
    case Chunk(0x06):
    case Chunk(0x07):
    case Chunk(0x08):
    case Chunk(0x0F):
    case Chunk(0x13):
        return true;
    default:
        return false;
    }
}

}  // namespace replay_body_walk_detail

bool WalkReplayBody(std::span<const u8> body, ReplayBodyChunks& chunks)
{
    using namespace replay_body_walk_detail;
    ByteCursor cursor(body.data(), static_cast<u32>(body.size()));
    for (u32 chunk = 0; chunk < MaxBodyChunks; ++chunk) {
        u32 chunkId = 0;
        // The id is only peeked at, so the ghost view can start at the id itself; the other
        // branches must skip its four bytes.
        if (!cursor.PeekNat32(chunkId) || chunkId == GbxChunkMarkers::End) {
            return false;
        }
        chunkId = NormalizeReplayChunkId(chunkId);
        if (chunkId == GameIds::ReplayRecord::GhostsChunk || chunkId == GameIds::ReplayRecord::LegacyGhostsChunk) {
            const bool legacy = chunkId == GameIds::ReplayRecord::LegacyGhostsChunk;
            chunks.ghosts = body.subspan(cursor.Offset());
            chunks.ghostChunkVersion = ReplayGhostChunkVersion{!legacy, true, legacy};
            return true;
        }
        // A map chunk is read as id, size and bytes, without the skip marker that the skippable
        // chunks carry. A later map chunk replaces an earlier one.
        if (chunkId == GameIds::ReplayRecord::MapChunk) {
            u32 size = 0;
            std::span<const u8> map;
            if (!cursor.Skip(4) || !cursor.ReadNat32(size) || !cursor.ReadView(size, map)) {
                return false;
            }
            chunks.map = map;
        } else if (!IsSkippableBodyChunk(chunkId) || !cursor.Skip(4) || !cursor.SkipMarkedChunk()) {
            return false;
        }
    }
    return false;
}

}  // namespace DodoFormat
