#include "format/assets/zone/ZoneArchive.h"

#include "format/assets/asset_gbx/AssetGbxCursor.h"
#include "format/archive/ChunkTable.h"
#include "format/archive/ids/GameIds.h"
#include "format/assets/asset_gbx/AssetGbxHeader.h"

#include <new>

namespace DodoFormat {

namespace zone_archive_detail {

namespace ids = GameIds;

constexpr u32 NameCapacity = 64;
constexpr u32 SlotPathCapacity = 160;
constexpr u32 NoFamily = 0xFFFFFFFFu;

const std::string EmptySlot;

struct ZoneReader {
    AssetGbxCursor& cursor;
    ZoneArchiveContent& content;
    u32 family = NoFamily;

    bool Slot(u32 index)
    {
        return cursor.ReadDescriptorRefPath(&content.slots[index], SlotPathCapacity) && content.NoteSlot(index);
    }
    bool Name(std::string& name) { return cursor.ReadMwIdText(&name, NameCapacity, nullptr); }
};

bool ReadFamily(ZoneReader& r, u32)
{
    return r.cursor.Skip(8) && r.cursor.ReadNat32(r.family) && r.cursor.SkipNodeRefArray();
}

bool ReadNamedFamily(ZoneReader& r, u32 chunkId)
{
    return r.cursor.Skip(4) && r.Name(r.content.name) && r.cursor.ReadNat32(r.family) &&
           (chunkId == ids::Zone::NamedFamilyChunkV2 || r.cursor.SkipNodeRefArray());
}

bool ReadHeight(ZoneReader& r, u32)
{
    u32 height = 0;
    if (!r.cursor.ReadNat32(height)) {
        return false;
    }
    r.content.landZoneHeight = height;
    r.content.height = height;
    std::string dropped;
    return r.Name(r.content.name) && r.Name(dropped) && r.cursor.ReadNat32(r.family);
}

bool ReadDepth(ZoneReader& r, u32)
{
    u32 oldZone = 0;
    if (!r.cursor.Skip(8) || !r.cursor.ReadNat32(r.content.depth) || !r.cursor.ReadNat32(oldZone)) {
        return false;
    }
    r.content.oldZone = oldZone != 0;
    return true;
}

bool ReadWater(ZoneReader& r, u32)
{
    u32 water = 0;
    if (!r.cursor.ReadNat32(water)) {
        return false;
    }
    r.content.hasWater = water != 0;
    return true;
}

bool ReadFlatSlots(ZoneReader& r, u32 chunkId)
{
    return r.Slot(0) && r.Slot(1) && r.Slot(2) && (chunkId == ids::ZoneFlat::SlotsChunk || r.Slot(3));
}

// Either a skippable chunk or 8 bytes.
bool ReadFlatChunk02(ZoneReader& r, u32)
{
    u32 word = 0;
    if (!r.cursor.ReadNat32(word)) {
        return false;
    }
    return word == AssetGbxCursor::SkipMarker ? r.cursor.SkipSizedBlock() : r.cursor.Skip(8);
}

bool ReadFrontier(ZoneReader& r, u32)
{
    return r.cursor.ReadDescriptorRefPath(&r.content.slots[0], SlotPathCapacity) &&
           r.Name(r.content.frontierParent) && r.Name(r.content.frontierChild) && r.content.NoteSlot(0);
}

constexpr auto Chunks = MakeChunkTable<ZoneReader>({
    {ids::Zone::FamilyChunk, ReadFamily},
    {ids::Zone::NamedFamilyChunk, ReadNamedFamily},
    {ids::Zone::NamedFamilyChunkV2, ReadNamedFamily},
    {ids::Zone::HeightChunk, ReadHeight},
    {ids::Zone::DepthChunk, ReadDepth},
    {ids::Zone::WaterChunk, ReadWater},
    {ids::ZoneFlat::SlotsChunk, ReadFlatSlots},
    {ids::ZoneFlat::SlotsWithPylonChunk, ReadFlatSlots},
    {ids::ZoneFlat::Chunk(0x02), ReadFlatChunk02},
    {ids::ZoneFrontier::FrontierChunk, ReadFrontier},
    {ids::ZoneFrontier::FrontierChunkV1, ReadFrontier},
});

}  // namespace zone_archive_detail

const std::string& ZoneArchiveContent::Slot(u32 index) const
{
    return index < SlotCount && index < slotCount ? slots[index] : zone_archive_detail::EmptySlot;
}

bool ZoneArchiveContent::NoteSlot(u32 index)
{
    if (index >= SlotCount) {
        return false;
    }
    if (!slots[index].empty() && slotCount < index + 1) {
        slotCount = index + 1;
    }
    return true;
}

bool ZoneNameFromPath(const CollectionZoneRecord& record, std::string& name, u32 capacity)
{
    const std::string& path = record.ref.path;
    if (capacity == 0 || path.empty()) {
        return false;
    }
    const std::size_t slash = path.rfind('\\');
    const std::string_view file = slash == std::string::npos ? std::string_view(path)
                                                             : std::string_view(path).substr(slash + 1);
    const std::size_t marker = file.find(".TMZone");
    if (marker == std::string_view::npos || marker == 0 || marker >= capacity) {
        return false;
    }
    try {
        name.assign(file.substr(0, marker));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool ReadZoneArchive(CollectionZoneRecord& record, const u8* bytes, u32 size, const CPlugFilePack* pack)
{
    record.content = ZoneArchiveContent{};
    record.loaded = false;
    if (bytes == nullptr || size <= 16 || (!record.ref.IsFlat() && !record.ref.IsFrontier())) {
        return false;
    }
    try {
        AssetGbxHeader header;
        if (!ParseAssetGbxHeader(header, bytes, size) ||
            header.classId != (record.ref.IsFlat() ? GameIds::ZoneFlat::ClassId : GameIds::ZoneFrontier::ClassId)) {
            return false;
        }
        header.AttachPack(pack);
        AssetGbxCursor cursor(bytes, size, header);
        ZoneArchiveContent scratch;
        zone_archive_detail::ZoneReader reader{cursor, scratch};
        if (!ReadChunkList(cursor, reader, zone_archive_detail::Chunks)) {
            return false;
        }
        const u32 family = reader.family;
        if (scratch.name.empty() && !ZoneNameFromPath(record, scratch.name, zone_archive_detail::NameCapacity)) {
            return false;
        }
        if (family != zone_archive_detail::NoFamily && family != record.ref.kind - 1) {
            return false;
        }
        record.content = std::move(scratch);
        record.loaded = true;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace DodoFormat
