/*
 * Rewrites chunk ids, reads one-word chunks and finds end markers, moving the caller's cursor only
 * once a read has fully succeeded.
 */
#include "format/replay/ReplayChunkReading.h"

#include "format/archive/GbxChunkMarkers.h"
#include "format/archive/RemapArchiveClassId.h"

namespace DodoFormat {

u32 NormalizeReplayChunkId(u32 chunkId)
{
    // The low 12 bits number the chunk within its class and pass through; the upper 20 bits are
    // the class, which is remapped.
    return (chunkId & 0xFFFu) | RemapArchiveClassId(chunkId & 0xFFFFF000u);
}

bool ReadReplayValueChunk(ByteCursor& cursor, u32& value)
{
    ByteCursor ahead = cursor;
    if (!ahead.ExpectNat32(GbxChunkMarkers::Skip) || !ahead.ExpectNat32(4) || !ahead.ReadNat32(value)) {
        return false;
    }
    cursor = ahead;
    return true;
}

std::optional<u32> FindReplayEndMarker(const ByteCursor& cursor)
{
    u32 offset = 0;
    if (!cursor.FindWord([](u32 word) { return word == GbxChunkMarkers::End; }, offset)) {
        return std::nullopt;
    }
    return offset;
}

}  // namespace DodoFormat
