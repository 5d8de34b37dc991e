#include "format/assets/zone/ZoneArchive.h"

#include "format/assets/asset_gbx/AssetGbxCursor.h"
#include "format/assets/asset_gbx/AssetGbxHeader.h"

#include <new>

namespace DodoFormat {

namespace zone_archive_detail {

constexpr u32 NameCapacity = 64;
constexpr u32 SlotPathCapacity = 160;
constexpr u32 NoFamily = 0xFFFFFFFFu;

const std::string EmptySlot;

bool ReadSlot(AssetGbxCursor& cursor, ZoneArchiveContent& content, u32 index)
{
    return cursor.ReadDescriptorRefPath(&content.slots[index], SlotPathCapacity) && content.NoteSlot(index);
}

bool ReadChunk(AssetGbxCursor& cursor, u32 chunkId, ZoneArchiveContent& content, u32& family)
{
    switch (chunkId) {
    case 0x0305C000u:
        return cursor.Skip(8) && cursor.ReadNat32(family) && cursor.SkipNodeRefArray();
    case 0x0305C001u:
        return cursor.Skip(4) && cursor.ReadMwIdText(&content.name, NameCapacity, nullptr) &&
               cursor.ReadNat32(family) && cursor.SkipNodeRefArray();
    case 0x0305C002u:
        return cursor.Skip(4) && cursor.ReadMwIdText(&content.name, NameCapacity, nullptr) && cursor.ReadNat32(family);
    case 0x0305C003u: {
        u32 height = 0;
        std::string dropped;
        if (!cursor.ReadNat32(height)) {
            return false;
        }
        content.landZoneHeight = height;
        content.height = height;
        return cursor.ReadMwIdText(&content.name, NameCapacity, nullptr) &&
               cursor.ReadMwIdText(&dropped, NameCapacity, nullptr) && cursor.ReadNat32(family);
    }
    case 0x0305C004u: {
        u32 oldZone = 0;
        if (!cursor.Skip(8) || !cursor.ReadNat32(content.depth) || !cursor.ReadNat32(oldZone)) {
            return false;
        }
        content.oldZone = oldZone != 0;
        return true;
    }
    case 0x0305C005u: {
        u32 water = 0;
        if (!cursor.ReadNat32(water)) {
            return false;
        }
        content.hasWater = water != 0;
        return true;
    }
    case 0x0305D000u:
        return ReadSlot(cursor, content, 0) && ReadSlot(cursor, content, 1) && ReadSlot(cursor, content, 2);
    case 0x0305D001u:
        return ReadSlot(cursor, content, 0) && ReadSlot(cursor, content, 1) && ReadSlot(cursor, content, 2) &&
               ReadSlot(cursor, content, 3);
    case 0x0305D002u: {
        u32 word = 0;
        if (!cursor.ReadNat32(word)) {
            return false;
        }
        if (word == AssetGbxCursor::SkipMarker) {
            u32 size = 0;
            return cursor.ReadNat32(size) && cursor.Skip(size);
        }
        return cursor.Skip(8);
    }
    case 0x0305E000u:
    case 0x0305E001u:
        return cursor.ReadDescriptorRefPath(&content.slots[0], SlotPathCapacity) &&
               cursor.ReadMwIdText(&content.frontierParent, NameCapacity, nullptr) &&
               cursor.ReadMwIdText(&content.frontierChild, NameCapacity, nullptr) && content.NoteSlot(0);
    default:
        return false;
    }
}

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
            header.classId != (record.ref.IsFlat() ? FlatZoneClassId : FrontierZoneClassId)) {
            return false;
        }
        header.AttachPack(pack);
        AssetGbxCursor cursor;
        cursor.data = bytes;
        cursor.size = size;
        cursor.position = header.bodyOffset;
        cursor.header = &header;
        ZoneArchiveContent scratch;
        u32 family = zone_archive_detail::NoFamily;
        for (;;) {
            u32 chunkId = 0;
            if (!cursor.ReadNat32(chunkId)) {
                return false;
            }
            if (chunkId == AssetGbxCursor::EndMarker) {
                break;
            }
            if (!zone_archive_detail::ReadChunk(cursor, chunkId, scratch, family)) {
                return false;
            }
        }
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
