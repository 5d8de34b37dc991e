/*
 * Sorts 32-bit chunk ids into those of scene objects, scene mobils and solids, and maps ids
 * numbered under another class back into the right range. A remap keeps the low 16 bits and swaps
 * the high half. The scene predicates compare the id exactly as given, so a caller holding a
 * legacy id runs RemapLegacySceneChunkId first. IsSolidChunkId does its own remap.
 */
#include "format/assets/block_info/BlockSceneChunkIds.h"

#include "format/archive/GbxChunkMarkers.h"
#include "format/archive/ids/MwIds.h"
#include "format/archive/ids/PlugIds.h"
#include "format/archive/ids/SceneIds.h"

namespace DodoFormat {

namespace block_scene_chunk_ids_detail {

// The 64K chunk ids that belong to the classes of one class id's range.
constexpr u32 ClassRange(u32 classId) { return classId & 0xFFFF0000u; }

// An id outside the class's range whose low 16 bits lie in [first, last] is
// the class's chunk of those bits.
u32 RemapIntoClass(u32 chunkId, u32 classId, u32 first, u32 last)
{
    const u32 low = chunkId & 0xFFFFu;
    // With classId 0x12345000 and limits 0x5000 to 0x5004, 0x99995002 becomes 0x12345002, while
    // 0x99995005 comes back unchanged.
    if ((chunkId & 0xFFFF0000u) != ClassRange(classId) && low >= first && low <= last) {
        return ClassRange(classId) | low;
    }
    return chunkId;
}

bool InRange(u32 chunkId, u32 first, u32 last) { return chunkId >= first && chunkId <= last; }

}  // namespace block_scene_chunk_ids_detail

u32 RemapLegacySceneChunkId(u32 chunkId)
{
    namespace d = block_scene_chunk_ids_detail;
    // The two low ranges, 0x5000 to 0x5004 and 0x1000 to 0x1006, do not overlap, so an id can be
    // remapped by one of the calls at most.
    const u32 sceneObject = d::RemapIntoClass(chunkId, SceneIds::SceneObject::ClassId, 0x5000u, 0x5004u);
    if (sceneObject != chunkId) {
        return sceneObject;
    }
    return d::RemapIntoClass(chunkId, SceneIds::SceneMobil::ClassId, 0x1000u, 0x1006u);
}

bool IsSceneObjectSkippedChunk(u32 chunkId)
{
    namespace object = SceneIds::SceneObject;
    return chunkId == MwIds::Nod::BaseChunk || chunkId == object::Chunk(0x00) || chunkId == object::Chunk(0x02) ||
           chunkId == object::Chunk(0x04);
}

bool IsSceneObjectReadChunk(u32 chunkId)
{
    return chunkId == SceneIds::SceneObject::NameChunk || chunkId == SceneIds::SceneObject::MotionChunk;
}

bool IsSceneMobilSkippedChunk(u32 chunkId)
{
    namespace mobil = SceneIds::SceneMobil;
    return chunkId == mobil::Chunk(0x00) || chunkId == mobil::Chunk(0x01) || chunkId == mobil::Chunk(0x02) ||
           chunkId == mobil::Chunk(0x04);
}

bool IsSceneMobilReadChunk(u32 chunkId)
{
    namespace mobil = SceneIds::SceneMobil;
    return chunkId == mobil::SceneObjectsChunk || chunkId == mobil::ItemChunk || chunkId == mobil::SolidChunk;
}

bool MatchesSceneObjectClassIds(u32 classId)
{
    namespace d = block_scene_chunk_ids_detail;
    // Each range runs from the class id up to a chunk id, so a bare class id and the chunk ids
    // after it both match.
    return d::InRange(classId, SceneIds::ListedSceneObject::ClassId, SceneIds::ListedSceneObject::NameChunk) ||
           d::InRange(classId, SceneIds::LocatedChild::ClassId, SceneIds::LocatedChild::Chunk(0x02));
}

bool IsSceneMobilChunkId(u32 chunkId) { return IsSceneObjectReadChunk(chunkId) || IsSceneMobilReadChunk(chunkId); }

u32 RemapLegacySolidChunkId(u32 chunkId)
{
    return block_scene_chunk_ids_detail::RemapIntoClass(chunkId, PlugIds::Solid::ClassId, 0x5000u, 0x5012u);
}

bool IsSolidChunkId(u32 chunkId)
{
    const u32 id = RemapLegacySolidChunkId(chunkId);
    // 0xFFFFFFFF passes through the remap untouched, because its low half 0xFFFF lies above
    // 0x5012.
    return id == PlugIds::Solid::ForeignChunk || id == GbxChunkMarkers::End || id == 0xFFFFFFFFu ||
           block_scene_chunk_ids_detail::InRange(id, PlugIds::Solid::ClassId, PlugIds::Solid::LastChunk);
}

}  // namespace DodoFormat
