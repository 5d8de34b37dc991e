#include "format/assets/collection/CollectionArchive.h"

#include "format/archive/GbxReferenceTable.h"
#include "format/assets/block_info/InstalledBlockInfoArchive.h"
#include "format/assets/collection/CollectionBodyCursor.h"
#include "format/assets/collection/CollectionFile.h"
#include "format/pack/CPlugFilePack.h"
#include "format/archive/GbxChunkMarkers.h"

#include <array>
#include <cmath>
#include <limits>
#include <new>

namespace DodoFormat {

namespace collection_archive_detail {

constexpr u32 HeadChunkId = 0x03033009u;
constexpr u32 EndMarker = GbxChunkMarkers::End;
constexpr u32 MaxZoneCount = 65536;
constexpr u32 PylonClassId = 0x03055000u;

struct WaterValues {
    float surfaceOffset = -1000.0f;
    float secondaryOffset = -1000.0f;
    float renderCullOffset = -1000.0f;
    bool defaultWater = true;
    bool geometryWaterPlanes = false;
    bool present = false;
};

bool ReadHeadChunk(CollectionArchive& archive, const CollectionFile& file, CollectionBodyCursor& cursor)
{
    const AssetGbxHeader& header = file.header;
    if (file.bytes.size() < header.bodyOffset) {
        return false;
    }
    cursor.data = file.bytes.data();
    cursor.size = static_cast<u32>(file.bytes.size());
    cursor.position = header.bodyOffset;
    u32 chunkId = 0;
    u32 unused = 0;
    u32 count = 0;
    if (!cursor.ReadNat32(chunkId) || chunkId != HeadChunkId || !cursor.SkipCollectionId() ||
        !cursor.ReadNat32(unused) || !cursor.ReadNat32(count) || count > header.nodeCount || count > MaxZoneCount) {
        return false;
    }
    for (u32 i = 0; i < count; ++i) {
        u32 node = 0;
        CollectionZoneRef ref;
        if (!cursor.ReadNat32(node) || !ReadZoneRef(header, node, ref) || !archive.AddZone(ref)) {
            return false;
        }
    }
    if (!cursor.ReadNat32(archive.defaultZoneNode) || !cursor.ReadNat32(unused) ||
        !cursor.ReadReal(archive.squareSize) || !cursor.ReadReal(archive.squareHeight)) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (!cursor.SkipCollectionNameId()) {
            return false;
        }
    }
    CollectionZoneRef defaultRef;
    if (!ReadZoneRef(header, archive.defaultZoneNode, defaultRef)) {
        return false;
    }
    archive.defaultZoneKind = defaultRef.kind;
    return true;
}

bool ReadChunk(CollectionBodyCursor& cursor, u32 chunkId, WaterValues& water)
{
    u32 value = 0;
    switch (chunkId) {
    case 0x0303300Cu:
        return cursor.Skip(8);
    case 0x0303300Du:
        return cursor.Skip(16);
    case 0x0303300Eu:
    case 0x03033011u:
    case 0x03033019u:
        return cursor.Skip(4);
    case 0x0303301Au:
        return cursor.Skip(48);
    case 0x0303301Du: {
        if (!cursor.ReadNat32(value) || value > 0x100000u) {
            return false;
        }
        for (u32 i = 0; i < value; ++i) {
            if (!cursor.SkipCollectionId() || !cursor.SkipCollectionId() || !cursor.Skip(4)) {
                return false;
            }
        }
        return cursor.Skip(8);
    }
    case 0x0303301Eu:
        if (!cursor.ReadReal(water.surfaceOffset) || !cursor.ReadReal(water.secondaryOffset) ||
            !cursor.ReadReal(water.renderCullOffset) || !cursor.ReadNat32(value) || value > 1 ||
            !std::isfinite(water.surfaceOffset) || !std::isfinite(water.secondaryOffset) ||
            !std::isfinite(water.renderCullOffset)) {
            return false;
        }
        water.defaultWater = value != 0;
        water.present = true;
        return true;
    case 0x0303301Fu:
        return cursor.ReadNat32(value) && value <= 0x100000u && value <= cursor.Remaining() / 4u &&
               cursor.Skip(value * 4u);
    case 0x03033020u:
        return cursor.SkipSizedBlock() && cursor.SkipSizedBlock() && cursor.SkipSizedBlock() && cursor.SkipSizedBlock();
    case 0x03033021u:
        return cursor.SkipSizedBlock();
    case 0x03033022u:
        if (!cursor.ReadNat32(value) || value > 1) {
            return false;
        }
        water.geometryWaterPlanes = value != 0;
        water.present = true;
        return true;
    case 0x03033023u:
        return cursor.ReadNat32(value) && value <= 1;
    case 0x03033024u:
        return cursor.Skip(28);
    default:
        return false;
    }
}

bool ReadChunks(CollectionArchive& archive, CollectionBodyCursor& cursor)
{
    WaterValues water;
    u32 previous = HeadChunkId & 0xFFu;
    for (;;) {
        u32 chunkId = 0;
        if (!cursor.ReadNat32(chunkId)) {
            return false;
        }
        if (chunkId == 0x5601D808u) {
            chunkId = 0x0303301Du;
        } else if (chunkId == 0xA803300Du) {
            chunkId = 0x0303300Du;
        }
        if (chunkId == EndMarker) {
            if (cursor.position != cursor.size) {
                return false;
            }
            archive.surfaceOffset = water.surfaceOffset;
            archive.secondaryOffset = water.secondaryOffset;
            archive.renderCullOffset = water.renderCullOffset;
            archive.defaultWater = water.defaultWater;
            archive.geometryWaterPlanes = water.geometryWaterPlanes;
            archive.hasWaterSettings = water.present;
            return true;
        }
        const u32 index = chunkId & 0xFFu;
        if ((chunkId & 0xFFFFFF00u) != 0x03033000u || index <= previous || index > 0x24u ||
            !ReadChunk(cursor, chunkId, water)) {
            return false;
        }
        previous = index;
    }
}

bool ReadWholeFile(const CPlugFilePack& pack, std::string_view name, std::vector<u8>& bytes)
{
    return pack.ReadFile(name, bytes) && !bytes.empty() && bytes.size() <= std::numeric_limits<u32>::max();
}

bool LoadZones(CollectionArchive& archive, const CPlugFilePack& pack)
{
    for (CollectionZoneRecord& record : archive.zones) {
        if ((!record.ref.IsFlat() && !record.ref.IsFrontier()) || record.ref.path.empty()) {
            continue;
        }
        std::array<char, 192> resolved{};
        std::vector<u8> bytes;
        if (!pack.ResolveFileName(record.ref.path.c_str(), resolved.data(), resolved.size()) ||
            !ReadWholeFile(pack, resolved.data(), bytes) ||
            !ReadZoneArchive(record, bytes.data(), static_cast<u32>(bytes.size()), &pack)) {
            return false;
        }
    }
    return true;
}

bool LoadDefaultIdentifiers(CollectionArchive& archive, const CPlugFilePack& pack, std::string_view collectionName)
{
    if (archive.defaultZoneKind != 1) {
        return true;
    }
    const CollectionZoneRecord* zone = archive.DefaultZone();
    if (zone == nullptr) {
        return false;
    }
    const std::string& basePath = zone->content.Slot(ZoneArchiveContent::BlockInfoSlot);
    std::vector<u8> bytes;
    BlockInfoCollectorIdentity identity;
    if (basePath.empty() || !ReadWholeFile(pack, basePath, bytes) ||
        !ReadCollectorIdentity(bytes.data(), static_cast<u32>(bytes.size()), identity) ||
        identity.identifier.empty()) {
        return false;
    }
    archive.defaultBaseIdentifier = identity.identifier;

    const std::string& pylonPath = zone->content.Slot(ZoneArchiveContent::PylonSlot);
    if (pylonPath.empty()) {
        return true;
    }
    u32 classId = 0;
    u32 bodyOffset = 0;
    BlockInfoCollectorIdentity pylon;
    if (!ReadWholeFile(pack, pylonPath, bytes) ||
        !LocateGbxBody(bytes.data(), static_cast<u32>(bytes.size()), classId, bodyOffset) || classId != PylonClassId ||
        bodyOffset >= bytes.size() || !ReadCollectorIdentity(bytes.data(), static_cast<u32>(bytes.size()), pylon) ||
        pylon.identifier.empty() || pylon.collection != collectionName) {
        return false;
    }
    archive.defaultPylonIdentifier = pylon.identifier;
    return true;
}

bool CheckReferences(const AssetGbxHeader& header)
{
    for (const AssetGbxExternalRef& reference : header.externals) {
        CollectionZoneRef ref;
        if (!ReadZoneRef(header, reference.nodeIndex, ref)) {
            return false;
        }
    }
    return true;
}

}  // namespace collection_archive_detail

bool CollectionArchive::CopyFrom(const CollectionArchive& other)
{
    try {
        *this = other;
        return true;
    } catch (const std::bad_alloc&) {
        Reset();
        return false;
    }
}

std::optional<std::string> CollectionArchive::DefaultBaseIdentifier() const
{
    if (defaultZoneKind != 1 || defaultBaseIdentifier.empty()) {
        return std::nullopt;
    }
    return defaultBaseIdentifier;
}

std::optional<std::string> CollectionArchive::DefaultPylonIdentifier() const
{
    if (defaultPylonIdentifier.empty()) {
        return std::nullopt;
    }
    return defaultPylonIdentifier;
}

const CollectionZoneRecord* CollectionArchive::DefaultZone() const
{
    for (const CollectionZoneRecord& record : zones) {
        if (record.ref.nodeIndex == defaultZoneNode) {
            return &record;
        }
    }
    return nullptr;
}

std::optional<std::string> CollectionArchive::DefaultZoneSlotPath(u32 slot) const
{
    const CollectionZoneRecord* zone = DefaultZone();
    if (zone == nullptr || zone->content.Slot(slot).empty()) {
        return std::nullopt;
    }
    return zone->content.Slot(slot);
}

bool CollectionArchive::AddZone(const CollectionZoneRef& ref)
{
    if (zones.size() >= std::numeric_limits<u32>::max()) {
        return false;
    }
    try {
        zones.push_back(CollectionZoneRecord{ref, {}, false});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool LoadCollectionArchive(CollectionArchive& archive, const CPlugFilePack* pack, std::string_view collectionName)
{
    archive.Reset();
    if (pack == nullptr || collectionName.empty()) {
        return true;
    }
    try {
        CollectionFile file;
        CollectionBodyCursor cursor;
        return OpenCollectionFile(file, pack, collectionName) &&
               collection_archive_detail::ReadHeadChunk(archive, file, cursor) &&
               collection_archive_detail::ReadChunks(archive, cursor) &&
               collection_archive_detail::LoadZones(archive, *pack) &&
               collection_archive_detail::LoadDefaultIdentifiers(archive, *pack, collectionName) &&
               collection_archive_detail::CheckReferences(file.header);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace DodoFormat
