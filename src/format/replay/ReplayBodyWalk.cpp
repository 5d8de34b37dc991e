#include "format/replay/ReplayBodyWalk.h"

#include "format/archive/ByteCursor.h"
#include "format/archive/GbxChunkMarkers.h"
#include "format/replay/ReplayArchiveIds.h"
#include "format/replay/ReplayChunkReading.h"

namespace replay_body_walk_detail {

constexpr u32 MaxBodyChunks = 64;

bool IsSkippableBodyChunk(u32 chunkId)
{
    switch (chunkId) {
    case 0x03093006u:
    case 0x03093007u:
    case 0x03093008u:
    case 0x0309300Fu:
    case 0x03093013u:
        return true;
    default:
        return false;
    }
}

}  // namespace replay_body_walk_detail

bool WalkReplayBody(std::span<const u8> body, ReplayBodyChunks& chunks)
{
    using namespace replay_body_walk_detail;
    namespace Ids = ReplayArchiveIds;
    DodoFormat::ByteCursor cursor(body.data(), static_cast<u32>(body.size()));
    for (u32 chunk = 0; chunk < MaxBodyChunks; ++chunk) {
        u32 chunkId = 0;
        if (!cursor.PeekNat32(chunkId) || chunkId == GbxChunkMarkers::End) {
            return false;
        }
        chunkId = NormalizeReplayChunkId(chunkId);
        if (chunkId == Ids::ReplayGhostsChunk || chunkId == Ids::ReplayLegacyGhostsChunk) {
            const bool legacy = chunkId == Ids::ReplayLegacyGhostsChunk;
            chunks.ghosts = body.subspan(cursor.Offset());
            chunks.ghostChunkVersion = ReplayGhostChunkVersion{!legacy, true, legacy};
            return true;
        }
        if (chunkId == Ids::ReplayMapChunk) {
            u32 size = 0;
            std::span<const u8> map;
            if (!cursor.Skip(4) || !cursor.ReadNat32(size) || !cursor.ReadView(size, map)) {
                return false;
            }
            chunks.map = map;
        } else if (!IsSkippableBodyChunk(chunkId) || !SkipReplayChunk(cursor)) {
            return false;
        }
    }
    return false;
}
