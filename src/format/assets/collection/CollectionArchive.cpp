/*
 * Loads one collection from a pack into a CollectionArchive, in a fixed order of steps.
 * ReadHeadChunk fills the zone list and sizes and leaves the cursor where ReadChunks goes on,
 * which keeps only the water values from the remaining chunks. LoadZones then reads the zone
 * files, whose slots LoadDefaultIdentifiers needs to find the default base block and pylon.
 * CheckReferences finally makes sure that the external references resolve. A failed step ends the
 * load but leaves what was already filled in, so the archive is complete only after a true result.
 */
#include "format/assets/collection/CollectionArchive.h"

#include "format/archive/ChunkTable.h"
#include "format/archive/GbxChunkMarkers.h"
#include "format/archive/GbxReferenceTable.h"
#include "format/archive/ids/GameIds.h"
#include "format/assets/AssetFileLimits.h"
#include "format/assets/block_info/InstalledBlockInfoArchive.h"
#include "format/assets/collection/CollectionBodyCursor.h"
#include "format/assets/collection/CollectionFile.h"
#include "format/pack/CPlugFilePack.h"

#include <array>
#include <cmath>
#include <limits>
#include <new>

namespace DodoFormat {

namespace collection_archive_detail {

namespace ids = GameIds::Collection;

constexpr u32 MaxZoneCount = 65536;
constexpr u32 MaxListCount = 0x100000u;
// Chunks come in ascending order of their index, each at most once.
constexpr u32 HighestChunkIndex = 0x24u;

// Collects water settings while the chunks are read. The defaults stand for chunks the file lacks,
// and present becomes true when either water chunk is read.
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
    cursor = CollectionBodyCursor(file.bytes.data(), static_cast<u32>(file.bytes.size()), header.bodyOffset);
    u32 unused = 0;
    u32 count = 0;
    // The count is checked against the header's node count and the fixed limit before the loop, so
    // an oversized one fails before any zone is added.
    if (!cursor.ExpectNat32(ids::HeadChunk) || !cursor.SkipCollectionId() || !cursor.ReadNat32(unused) ||
        !cursor.ReadNat32(count) || count > header.nodeCount || count > MaxZoneCount) {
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
    // The default node must resolve as a zone reference itself. Its kind is kept because it
    // decides whether LoadDefaultIdentifiers has anything to look up.
    if (!ReadZoneRef(header, archive.defaultZoneNode, defaultRef)) {
        return false;
    }
    archive.defaultZoneKind = defaultRef.kind;
    return true;
}

struct ChunkReader {
    CollectionBodyCursor& cursor;
    WaterValues water;
};

// Size is the payload length in bytes, so a chunk of fixed length needs only a table row and no
// reader of its own.
template <u32 Size>
bool SkipFixed(ChunkReader& r, u32)
{
    return r.cursor.Skip(Size);
}

// Each entry is two ids and a 4-byte word. The 8 bytes after the list are there even when the
// count is 0.
bool SkipSurfaceReplacements(ChunkReader& r, u32)
{
    u32 count = 0;
    if (!r.cursor.ReadNat32(count) || count > MaxListCount) {
        return false;
    }
    for (u32 i = 0; i < count; ++i) {
        if (!r.cursor.SkipCollectionId() || !r.cursor.SkipCollectionId() || !r.cursor.Skip(4)) {
            return false;
        }
    }
    return r.cursor.Skip(8);
}

bool ReadFlag(CollectionBodyCursor& cursor, bool& flag)
{
    u32 value = 0;
    // Only 0 and 1 are accepted, so a misplaced read is likely to fail here instead of passing as
    // true. The caller's flag is unchanged on failure.
    if (!cursor.ReadNat32(value) || value > 1) {
        return false;
    }
    flag = value != 0;
    return true;
}

bool ReadWaterOffsets(ChunkReader& r, u32)
{
    WaterValues& water = r.water;
    // NaN or infinity fails the load. The values may already sit in the reader by then, but they
    // reach the archive only at the end marker.
    if (!r.cursor.ReadReal(water.surfaceOffset) || !r.cursor.ReadReal(water.secondaryOffset) ||
        !r.cursor.ReadReal(water.renderCullOffset) || !ReadFlag(r.cursor, water.defaultWater) ||
        !std::isfinite(water.surfaceOffset) || !std::isfinite(water.secondaryOffset) ||
        !std::isfinite(water.renderCullOffset)) {
        return false;
    }
    water.present = true;
    return true;
}

bool SkipWordList(ChunkReader& r, u32)
{
    u32 count = 0;
    // The list limit keeps count * 4 at or below 0x400000, so it cannot overflow, and the
    // comparison with the remaining bytes stops a skip past the end: with 10 bytes left, at most 2
    // words pass.
    return r.cursor.ReadNat32(count) && count <= MaxListCount && count <= r.cursor.Remaining() / 4u &&
           r.cursor.Skip(count * 4u);
}

bool SkipFourBlocks(ChunkReader& r, u32)
{
    return r.cursor.SkipSizedBlock() && r.cursor.SkipSizedBlock() && r.cursor.SkipSizedBlock() &&
           r.cursor.SkipSizedBlock();
}

bool SkipBlock(ChunkReader& r, u32) { return r.cursor.SkipSizedBlock(); }

bool ReadWaterPlanes(ChunkReader& r, u32)
{
    if (!ReadFlag(r.cursor, r.water.geometryWaterPlanes)) {
        return false;
    }
    r.water.present = true;
    return true;
}

bool SkipFlag(ChunkReader& r, u32)
{
    bool ignored = false;
    return ReadFlag(r.cursor, ignored);
}

// ReadChunks fails on an id that has no row here. Supporting another chunk takes a row and, for an
// index above 0x24, a higher HighestChunkIndex.
constexpr auto Chunks = MakeChunkTable<ChunkReader>({
    {ids::Chunk(0x0C), SkipFixed<8>},
    {ids::Chunk(0x0D), SkipFixed<16>},
    {ids::Chunk(0x0E), SkipFixed<4>},
    {ids::Chunk(0x11), SkipFixed<4>},
    {ids::Chunk(0x19), SkipFixed<4>},
    {ids::Chunk(0x1A), SkipFixed<48>},
    {ids::SurfaceReplacementsChunk, SkipSurfaceReplacements},
    {ids::WaterOffsetsChunk, ReadWaterOffsets},
    {ids::Chunk(0x1F), SkipWordList},
    {ids::Chunk(0x20), SkipFourBlocks},
    {ids::Chunk(0x21), SkipBlock},
    {ids::WaterPlanesChunk, ReadWaterPlanes},
    {ids::Chunk(0x23), SkipFlag},
    {ids::Chunk(0x24), SkipFixed<28>},
});

// Applied before the order check, so an older id takes the place of its replacement: the
// sixteen-byte one counts as index 0x0D, and a 0x0D chunk after it is refused as a repeat.
u32 RemapLegacyChunkId(u32 chunkId)
{
    if (chunkId == ids::LegacySurfaceReplacementsChunk) {
        return ids::SurfaceReplacementsChunk;
    }
    return chunkId == ids::LegacySixteenByteChunk ? ids::Chunk(0x0D) : chunkId;
}

bool ReadChunks(CollectionArchive& archive, CollectionBodyCursor& cursor)
{
    ChunkReader reader{cursor, {}};
    // Starting at the head chunk's index refuses a second head chunk and anything ordered before
    // it.
    u32 previous = ids::HeadChunk - ids::ClassId;
    for (;;) {
        u32 chunkId = 0;
        if (!cursor.ReadNat32(chunkId)) {
            return false;
        }
        chunkId = RemapLegacyChunkId(chunkId);
        if (chunkId == GbxChunkMarkers::End) {
            // Bytes left after the end marker mean the chunks were not read as stored, so the file
            // is refused.
            if (!cursor.AtEnd()) {
                return false;
            }
            const WaterValues& water = reader.water;
            // The archive gets the water values only once the whole body has been read; until then
            // they live in the reader.
            archive.surfaceOffset = water.surfaceOffset;
            archive.secondaryOffset = water.secondaryOffset;
            archive.renderCullOffset = water.renderCullOffset;
            archive.defaultWater = water.defaultWater;
            archive.geometryWaterPlanes = water.geometryWaterPlanes;
            archive.hasWaterSettings = water.present;
            return true;
        }
        // The subtraction is unsigned, so an id just below the class id wraps to 0xFFFFFFFF and
        // fails the upper bound.
        const u32 index = chunkId - ids::ClassId;
        const auto* handler = Chunks.Find(chunkId);
        // The handler runs last, after the order and range checks. Following index 0x0D, another
        // 0x0D or a 0x0C is refused, while 0x11 passes.
        if (index <= previous || index > HighestChunkIndex || handler == nullptr || !handler->read(reader, chunkId)) {
            return false;
        }
        previous = index;
    }
}

bool ReadWholeFile(const CPlugFilePack& pack, std::string_view name, std::vector<u8>& bytes)
{
    // The bound keeps every size within 32 bits.
    return pack.ReadFile(name, bytes, MaxAssetFileBytes) && !bytes.empty();
}

bool LoadZones(CollectionArchive& archive, const CPlugFilePack& pack)
{
    for (CollectionZoneRecord& record : archive.zones) {
        // Zones that are neither flat nor frontier, or that have no path, stay in the list without
        // content and do not count as failures.
        if ((!record.ref.IsFlat() && !record.ref.IsFrontier()) || record.ref.path.empty()) {
            continue;
        }
        std::array<char, 192> resolved{};
        std::vector<u8> bytes;
        // One zone file that cannot be resolved, read or parsed fails the whole collection.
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
    // A default zone of another kind has no identifiers to find, so this is a success with both
    // left empty.
    if (archive.defaultZoneKind != 1) {
        return true;
    }
    const CollectionZoneRecord* zone = archive.DefaultZone();
    // The default node resolved in the head chunk, but it need not be among the listed zones.
    if (zone == nullptr) {
        return false;
    }
    const std::string& basePath = zone->content.Slot(ZoneArchiveContent::BlockInfoSlot);
    std::vector<u8> bytes;
    BlockInfoCollectorIdentity identity;
    // The base block is required: an empty slot path or an unreadable identity fails the load.
    if (basePath.empty() || !ReadWholeFile(pack, basePath, bytes) ||
        !ReadCollectorIdentity(bytes.data(), static_cast<u32>(bytes.size()), identity) ||
        identity.identifier.empty()) {
        return false;
    }
    archive.defaultBaseIdentifier = identity.identifier;

    const std::string& pylonPath = zone->content.Slot(ZoneArchiveContent::PylonSlot);
    // The pylon is optional. With no path its identifier stays empty, and DefaultPylonIdentifier
    // returns nothing.
    if (pylonPath.empty()) {
        return true;
    }
    u32 classId = 0;
    u32 bodyOffset = 0;
    BlockInfoCollectorIdentity pylon;
    // Once a pylon path is given, the file must hold the pylon class and name the collection being
    // loaded. The base block above is not held to a collection match.
    if (!ReadWholeFile(pack, pylonPath, bytes) ||
        !LocateGbxBody(bytes.data(), static_cast<u32>(bytes.size()), classId, bodyOffset) ||
        classId != GameIds::BlockInfoPylon::ClassId ||
        bodyOffset >= bytes.size() || !ReadCollectorIdentity(bytes.data(), static_cast<u32>(bytes.size()), pylon) ||
        pylon.identifier.empty() || pylon.collection != collectionName) {
        return false;
    }
    archive.defaultPylonIdentifier = pylon.identifier;
    return true;
}

// The resolved references are thrown away; only whether each one resolves matters.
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
        // An assignment that runs out of memory may have copied some members already, so the
        // archive is emptied instead of being left as a mix of both.
        Reset();
        return false;
    }
}

std::optional<std::string> CollectionArchive::DefaultBaseIdentifier() const
{
    // The kind is tested as well as the text, so an identifier left from elsewhere is not reported
    // for a zone of another kind.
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
    // The first record with the node index wins. The pointer leads into zones and must not be kept
    // across changes to that list.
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
    // A missing default zone and an empty slot give the same answer.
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
        // The record starts with empty content, which LoadZones fills in later.
        zones.push_back(CollectionZoneRecord{ref, {}, false});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool LoadCollectionArchive(CollectionArchive& archive, const CPlugFilePack* pack, std::string_view collectionName)
{
    archive.Reset();
    // Having no pack or no name is not an error: the result is true with a freshly reset archive.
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
