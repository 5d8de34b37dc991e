#include "format/assets/block_info/BlockSceneChunkIds.h"

namespace DodoFormat {

u32 RemapLegacySceneChunkId(u32 chunkId)
{
    const u32 low = chunkId & 0xFFFFu;
    const u32 high = chunkId & 0xFFFF0000u;
    if (high != 0x0A000000u && low >= 0x5000u && low <= 0x5004u) {
        return 0x0A000000u | low;
    }
    if (high != 0x0A010000u && low >= 0x1000u && low <= 0x1006u) {
        return 0x0A010000u | low;
    }
    return chunkId;
}

bool IsClass0A005000ChunkKind1(u32 chunkId)
{
    return chunkId == 0x01001000u || chunkId == 0x0A005000u || chunkId == 0x0A005002u || chunkId == 0x0A005004u;
}

bool IsClass0A005000ChunkKind3(u32 chunkId) { return chunkId == 0x0A005001u || chunkId == 0x0A005003u; }

bool IsClass0A011000ChunkKind1(u32 chunkId)
{
    return chunkId == 0x0A011000u || chunkId == 0x0A011001u || chunkId == 0x0A011002u || chunkId == 0x0A011004u;
}

bool IsClass0A011000ChunkKind3(u32 chunkId)
{
    return chunkId == 0x0A011003u || chunkId == 0x0A011005u || chunkId == 0x0A011006u;
}

bool MatchesSceneObjectClassIds(u32 classId)
{
    return (classId >= 0x0A014000u && classId <= 0x0A014003u) || (classId >= 0x0A00F000u && classId <= 0x0A00F002u);
}

bool IsSceneMobilChunkId(u32 chunkId) { return IsClass0A005000ChunkKind3(chunkId) || IsClass0A011000ChunkKind3(chunkId); }

u32 RemapLegacySolidChunkId(u32 chunkId)
{
    const u32 low = chunkId & 0xFFFFu;
    if ((chunkId & 0xFFFF0000u) != 0x09000000u && low >= 0x5000u && low <= 0x5012u) {
        return 0x09000000u | low;
    }
    return chunkId;
}

bool IsSolidChunkId(u32 chunkId)
{
    const u32 id = RemapLegacySolidChunkId(chunkId);
    return id == 0x09007161u || id == 0xFACADE01u || id == 0xFFFFFFFFu || (id >= 0x09005000u && id <= 0x09005012u);
}

}  // namespace DodoFormat
