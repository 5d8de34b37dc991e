#include "format/replay/ReplayChunkReading.h"

#include "format/archive/GbxChunkMarkers.h"
#include "format/archive/RemapArchiveClassId.h"

using DodoFormat::ByteCursor;

u32 NormalizeReplayChunkId(u32 chunkId)
{
    return (chunkId & 0xFFFu) | RemapArchiveClassId(chunkId & 0xFFFFF000u);
}

bool SkipReplayChunk(ByteCursor& cursor)
{
    ByteCursor ahead = cursor;
    if (!ahead.Skip(4) || !ahead.SkipMarkedChunk()) {
        return false;
    }
    cursor = ahead;
    return true;
}

bool ReadReplayValueChunk(ByteCursor& cursor, u32& value)
{
    ByteCursor ahead = cursor;
    if (!ahead.Skip(4) || !ahead.ExpectNat32(GbxChunkMarkers::Skip) || !ahead.ExpectNat32(4) ||
        !ahead.ReadNat32(value)) {
        return false;
    }
    cursor = ahead;
    return true;
}

std::optional<u32> FindReplayEndMarker(const ByteCursor& cursor, u32 start)
{
    u32 word = 0;
    for (u32 offset = start; cursor.PeekNat32At(offset, word); ++offset) {
        if (word == GbxChunkMarkers::End) {
            return offset;
        }
    }
    return std::nullopt;
}
