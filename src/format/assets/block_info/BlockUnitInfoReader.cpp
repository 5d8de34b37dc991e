/*
 * Reads block unit nodes from a cursor: a chunk table hands each chunk of a node to a small reader
 * that fills one shared UnitReader. ReadBlockUnitList reads a count and calls ReadBlockUnitRef per
 * element, which enters ReadBlockUnitInfoBody only when the unit class id follows the reference.
 * Data is consumed strictly forward, so a reader must take exactly its chunk's bytes or the next
 * chunk id is read from the wrong place. Callers that pass no descriptor or list still get offsets
 * and the extent.
 */
#include "format/assets/block_info/BlockUnitInfoReader.h"

#include "format/archive/ChunkTable.h"
#include "format/archive/ids/GameIds.h"
#include "format/assets/asset_gbx/AssetGbxCursor.h"

#include <algorithm>
#include <new>
#include <utility>

namespace DodoFormat {

namespace block_unit_reader_detail {

namespace ids = GameIds::BlockUnitInfo;

constexpr u32 MaxClipCount = 0x100000u;
constexpr u32 MaxUnitCount = 0x100000u;
constexpr u32 ClipPathCapacity = 160;
constexpr u32 SurfaceNameCapacity = 64;

struct UnitReader {
    AssetGbxCursor& cursor;
    BlockUnitDescriptor unit;
    // Set when the caller wants a descriptor. Otherwise clip paths and the surface name are read
    // with a null target, which still consumes their bytes.
    bool keep = false;
};

bool ReadPlacement(UnitReader& r, u32)
{
    AssetGbxCursor& cursor = r.cursor;
    BlockUnitDescriptor& unit = r.unit;
    u32 junctions = 0;
    u32 helper = 0;
    u32 ignored = 0;
    u32 clipCount = 0;
    if (!cursor.ReadNat32(junctions) || !cursor.ReadNat32(helper) || !cursor.ReadNat32(ignored) ||
        !cursor.ReadNat32(unit.offset.x) || !cursor.ReadNat32(unit.offset.y) || !cursor.ReadNat32(unit.offset.z) ||
        !cursor.ReadNat32(clipCount) || clipCount > MaxClipCount) {
        return false;
    }
    unit.junctionMask = junctions;
    // Any non-zero word becomes 255, so a stored 1 gives 255 and 0 stays 0. A helper-mask chunk
    // read afterwards replaces this with its raw value.
    unit.helperMask = helper != 0 ? 255u : 0u;
    // clipPaths has four slots, so indexing it by i is in range only because paths are kept for a
    // count of exactly 4. With 3 or 5 clips the references are still read, but into nothing.
    const bool keepClips = r.keep && clipCount == 4;
    for (u32 i = 0; i < clipCount; ++i) {
        std::string* path = keepClips ? &unit.clipPaths[i] : nullptr;
        if (!cursor.ReadDescriptorRefPath(path, ClipPathCapacity)) {
            return false;
        }
    }
    return true;
}

bool ReadSurface(UnitReader& r, u32)
{
    return r.cursor.ReadMwIdText(r.keep ? &r.unit.surfaceIdName : nullptr, SurfaceNameCapacity, nullptr) &&
           r.cursor.Skip(8);
}

// Stored behind a "SKIP" header; the flag opens the chunk.
bool ReadUnderground(UnitReader& r, u32)
{
    u32 marker = 0;
    u32 chunkSize = 0;
    u32 flag = 0;
    // The stored size includes the flag. A size below 4 could not hold it and would make chunkSize
    // - 4 wrap around; a size of 12 reads the flag and skips the other 8 bytes.
    if (!r.cursor.ReadNat32(marker) || marker != AssetGbxCursor::SkipMarker || !r.cursor.ReadNat32(chunkSize) ||
        chunkSize < 4 || !r.cursor.ReadNat32(flag) || !r.cursor.Skip(chunkSize - 4)) {
        return false;
    }
    r.unit.underground = flag != 0;
    return true;
}

bool ReadPylon(UnitReader& r, u32)
{
    u32 first = 0;
    u32 second = 0;
    return r.cursor.SkipNodeRef() && r.cursor.SkipMwId() && r.cursor.ReadNat32(first) && r.cursor.ReadNat32(second);
}

bool ReadHelperMask(UnitReader& r, u32) { return r.cursor.ReadNat32(r.unit.helperMask); }

bool ReadTerrainModifier(UnitReader& r, u32) { return r.cursor.ReadMwIdRecord(r.unit.terrainModifier); }

constexpr auto Chunks = MakeChunkTable<UnitReader>({
    {ids::PlacementChunk, ReadPlacement},
    {ids::SurfaceChunk, ReadSurface},
    {ids::UndergroundChunk, ReadUnderground},
    {ids::PylonChunk, ReadPylon},
    {ids::HelperMaskChunk, ReadHelperMask},
    {ids::TerrainModifierChunk, ReadTerrainModifier},
});

}  // namespace block_unit_reader_detail

bool ReadBlockUnitInfoBody(AssetGbxCursor& cursor, GmNat3& offset, BlockUnitDescriptor* descriptor)
{
    namespace d = block_unit_reader_detail;
    d::UnitReader reader{cursor, {}, descriptor != nullptr};
    if (!ReadChunkList(cursor, reader, d::Chunks, {EUnlistedChunk::SkipMarked})) {
        return false;
    }
    // Outputs are written only after the whole chunk list has been read, so a failed node leaves
    // the caller's offset and descriptor untouched.
    offset = reader.unit.offset;
    if (descriptor != nullptr) {
        *descriptor = std::move(reader.unit);
    }
    return true;
}

bool ReadBlockUnitRef(AssetGbxCursor& cursor, GmNat3& offset, bool& isInline, BlockUnitDescriptor* descriptor)
{
    u32 nodeIndex = 0;
    if (!cursor.ReadNodeRef(nodeIndex)) {
        return false;
    }
    u32 next = 0;
    // The word is peeked, not read: unless it is the unit class id it belongs to whatever comes
    // next in the stream and must stay there.
    if (nodeIndex != AssetGbxCursor::NoneNodeIndex && cursor.PeekNat32(next) && next == AssetGbxCursor::UnitInfoClassId) {
        cursor.Skip(4);
        BlockUnitDescriptor fresh;
        if (!ReadBlockUnitInfoBody(cursor, offset, descriptor != nullptr ? &fresh : nullptr)) {
            return false;
        }
        isInline = true;
        if (descriptor != nullptr) {
            *descriptor = std::move(fresh);
        }
        return true;
    }
    // A reference without an inline node is a success, with the outputs reset so that no values
    // from an earlier unit linger.
    isInline = false;
    offset = GmNat3{};
    if (descriptor != nullptr) {
        *descriptor = BlockUnitDescriptor{};
    }
    return true;
}

bool ReadBlockUnitList(AssetGbxCursor& cursor, BlockUnitGrid* grid, std::vector<BlockUnitDescriptor>* list)
{
    namespace d = block_unit_reader_detail;
    u32 count = 0;
    if (!cursor.ReadNat32(count) || count > d::MaxUnitCount) {
        return false;
    }
    GmNat3 size{1, 1, 1};
    std::vector<BlockUnitDescriptor> units;
    for (u32 i = 0; i < count; ++i) {
        GmNat3 offset;
        bool isInline = false;
        BlockUnitDescriptor unit;
        if (!ReadBlockUnitRef(cursor, offset, isInline, list != nullptr ? &unit : nullptr)) {
            return false;
        }
        // Such references add nothing to the extent or the list, so the list can end up shorter
        // than the stored count.
        if (!isInline) {
            continue;
        }
        // Adding 1 to this value would wrap to 0, and std::max would then hide the bad offset.
        if (offset.x == 0xFFFFFFFFu || offset.y == 0xFFFFFFFFu || offset.z == 0xFFFFFFFFu) {
            return false;
        }
        // The extent is the largest offset plus one on each axis: units at (0,0,0) and (2,0,1)
        // give 3, 1, 2. An empty list keeps 1, 1, 1.
        size.x = std::max(size.x, offset.x + 1);
        size.y = std::max(size.y, offset.y + 1);
        size.z = std::max(size.z, offset.z + 1);
        if (list != nullptr) {
            unit.offset = offset;
            try {
                units.push_back(std::move(unit));
            } catch (const std::bad_alloc&) {
                return false;
            }
        }
    }
    // The grid and list are touched only once every unit has been read, so a failure leaves both
    // as they were.
    if (grid != nullptr) {
        grid->valid = true;
        grid->size = size;
    }
    if (list != nullptr) {
        *list = std::move(units);
    }
    return true;
}

}  // namespace DodoFormat
