/*
 * Reads a block info file into a descriptor by walking the chunks of its body.
 * ReadBlockInfoDescriptor guards the whole read, and ReadDescriptor does the work in two passes
 * over the same bytes: a pre-pass that stops at the first main chunk and yields only the unit
 * grids, then the real walk that fills the descriptor. Both start by stepping over the same
 * collector chunks. The mobil context is shared by the chunk readers of the second pass and
 * carries the count of external reads back out. Two conversions for users of the descriptor follow
 * at the end.
 */
#include "format/assets/block_info/BlockInfoReader.h"

#include "format/archive/ChunkTable.h"
#include "format/archive/GbxReferenceTable.h"
#include "format/archive/ids/GameIds.h"
#include "format/assets/asset_gbx/AssetGbxCursor.h"
#include "format/assets/asset_gbx/AssetGbxHeader.h"
#include "format/assets/block_info/BlockMobilReader.h"
#include "format/assets/block_info/BlockUnitInfoReader.h"

#include <new>

namespace DodoFormat {

namespace block_info_reader_detail {

namespace ids = GameIds;

// These ids share the same leading fields; ReadMainChunk tells their tails apart.
bool IsMainChunk(u32 chunkId)
{
    return chunkId == ids::BlockInfo::MainChunk || chunkId == ids::BlockInfo::MainChunkV1 ||
           chunkId == ids::BlockInfo::MainChunkV4 || chunkId == ids::BlockInfo::MainChunkV5 ||
           chunkId == ids::BlockInfo::MainChunkV8;
}

// Reads ground before air, both for the units and for the mobil lists, although mobilCounts keeps
// air at index 0. Only the first main chunk of a file fills the mobil lists; a later one has them
// stepped over, as mobilListsRead is set before the attempt.
bool ReadMainChunk(AssetGbxCursor& cursor, u32 chunkId, BlockInfoDescriptor& descriptor,
                   BlockMobilReadContext& context, bool& mobilListsRead)
{
    u32 ignored = 0;
    if (!cursor.SkipMwId() || !cursor.Skip(20) || !cursor.ReadNat32(ignored) || !cursor.SkipNodeRef()) {
        return false;
    }
    if (!ReadBlockUnitList(cursor, nullptr, &descriptor.groundUnits) ||
        !ReadBlockUnitList(cursor, nullptr, &descriptor.airUnits)) {
        return false;
    }
    if (!mobilListsRead) {
        mobilListsRead = true;
        if (!ReadMobilVariantList(cursor, context, GroundMobilFamilyKind, descriptor.mobilCounts) ||
            !ReadMobilVariantList(cursor, context, AirMobilFamilyKind, descriptor.mobilCounts)) {
            return false;
        }
    } else if (!cursor.SkipNodeRefArrays() || !cursor.SkipNodeRefArrays()) {
        return false;
    }
    const bool fromV4 = chunkId == ids::BlockInfo::MainChunkV4 || chunkId == ids::BlockInfo::MainChunkV5 ||
                        chunkId == ids::BlockInfo::MainChunkV8;
    const bool fromV5 = chunkId == ids::BlockInfo::MainChunkV5 || chunkId == ids::BlockInfo::MainChunkV8;
    // The tails add up by version: V4 has 7 bytes, V5 has 7 + 2 = 9, and V8 has these 9 and then a
    // sized block. The two older forms end after the mobil lists.
    return (!fromV4 || cursor.Skip(7)) && (!fromV5 || cursor.Skip(2)) &&
           (chunkId != ids::BlockInfo::MainChunkV8 || cursor.SkipSizedBlock());
}

// The chunks that may follow the main chunk. A failure inside one of them
// ends the walk as a success: the descriptor keeps what was read before it.
struct OptionalChunkReader {
    AssetGbxCursor& cursor;
    BlockInfoDescriptor& descriptor;
    BlockMobilReadContext& context;
};

// The three name chunks differ only in the bytes before the id: 8, 4 or none.
bool SkipName(OptionalChunkReader& r, u32 chunkId)
{
    const u32 before = chunkId == ids::BlockInfo::NameAfterEightBytesChunk  ? 8
                       : chunkId == ids::BlockInfo::NameAfterFourBytesChunk ? 4
                                                                             : 0;
    return r.cursor.Skip(before) && r.cursor.SkipMwId();
}

bool SkipWord(OptionalChunkReader& r, u32) { return r.cursor.Skip(4); }

// One transform serves both families. It is read into a local first because a failure here still
// lets the descriptor through, which must then not hold half a transform.
bool ReadSpawn(OptionalChunkReader& r, u32)
{
    std::array<float, 12> spawn{};
    if (!r.cursor.ReadReals(spawn)) {
        return false;
    }
    r.descriptor.groundSpawn = spawn;
    r.descriptor.airSpawn = spawn;
    r.descriptor.hasGroundSpawn = 1;
    r.descriptor.hasAirSpawn = 1;
    return true;
}

// Both transforms must be read before either is stored, so a failure in the second also leaves the
// ground spawn as it was.
bool ReadGroundAndAirSpawn(OptionalChunkReader& r, u32)
{
    std::array<float, 12> ground{};
    std::array<float, 12> air{};
    if (!r.cursor.ReadReals(ground) || !r.cursor.ReadReals(air)) {
        return false;
    }
    r.descriptor.groundSpawn = ground;
    r.descriptor.airSpawn = air;
    r.descriptor.hasGroundSpawn = 1;
    r.descriptor.hasAirSpawn = 1;
    return true;
}

bool ReadHelperMobils(OptionalChunkReader& r, u32 chunkId)
{
    BlockHelperMobilPaths paths;
    // Seeded with the path read so far because all three paths are moved back afterwards; an empty
    // start would lose it when the chunk brings no common helper.
    paths.common = r.descriptor.commonHelperPath;
    if (!ReadHelperMobilRefs(r.cursor, r.context, chunkId != ids::BlockInfo::HelperMobilsChunk, paths)) {
        return false;
    }
    r.descriptor.groundHelperPath = std::move(paths.ground);
    r.descriptor.airHelperPath = std::move(paths.air);
    r.descriptor.commonHelperPath = std::move(paths.common);
    return true;
}

bool ReadRespawnTransform(OptionalChunkReader& r, u32)
{
    u32 value = 0;
    if (!r.cursor.ReadNat32(value)) {
        return false;
    }
    // Any nonzero word is stored as 1, so 5 becomes 1.
    r.descriptor.respawnUsesCurrentTransform = value != 0 ? 1u : 0u;
    return true;
}

// Being listed here decides how a failure counts: ReadDescriptor ends the walk and keeps the
// descriptor. Main, road and pylon chunks are handled apart because a failure in them refuses the
// file.
constexpr auto OptionalChunks = MakeChunkTable<OptionalChunkReader>({
    {ids::BlockInfo::NameChunk, SkipName},
    {ids::BlockInfo::NameAfterEightBytesChunk, SkipName},
    {ids::BlockInfo::NameAfterFourBytesChunk, SkipName},
    {ids::BlockInfo::SpawnChunk, ReadSpawn},
    {ids::BlockInfo::Chunk(0x09), SkipWord},
    {ids::BlockInfo::Chunk(0x0D), SkipWord},
    {ids::BlockInfo::HelperMobilsChunk, ReadHelperMobils},
    {ids::BlockInfo::HelperMobilsWithCommonChunk, ReadHelperMobils},
    {ids::BlockInfo::HelperMobilsWithCommonChunkV2, ReadHelperMobils},
    {ids::BlockInfo::GroundAndAirSpawnChunk, ReadGroundAndAirSpawn},
    {ids::BlockInfo::RespawnTransformChunk, ReadRespawnTransform},
});

// The chunks before the first main chunk, stepped over by their sizes alone.
bool SkipNodeRefs(AssetGbxCursor& cursor, u32 count)
{
    for (u32 i = 0; i < count; ++i) {
        if (!cursor.SkipNodeRef()) {
            return false;
        }
    }
    return true;
}

// Has to step over the same bytes as SkipName, or the pre-pass loses its place before the main
// chunk.
bool PrePassName(AssetGbxCursor& cursor, u32 chunkId)
{
    const u32 before = chunkId == ids::BlockInfo::NameAfterEightBytesChunk  ? 8
                       : chunkId == ids::BlockInfo::NameAfterFourBytesChunk ? 4
                                                                             : 0;
    return cursor.Skip(before) && cursor.SkipMwId();
}

bool PrePassWord(AssetGbxCursor& cursor, u32) { return cursor.Skip(4); }
// One transform of 12 floats at 4 bytes each is 48 bytes; the ground and air pair below is twice
// that, 96.
bool PrePassSpawn(AssetGbxCursor& cursor, u32) { return cursor.Skip(48); }
bool PrePassGroundAndAirSpawn(AssetGbxCursor& cursor, u32) { return cursor.Skip(96); }
bool PrePassRoad(AssetGbxCursor& cursor, u32) { return SkipNodeRefs(cursor, 1); }
bool PrePassPylonSources(AssetGbxCursor& cursor, u32) { return SkipNodeRefs(cursor, 3); }

// A word comes first, then the ground and air references, and a third for the common helper in the
// forms that have one.
bool PrePassHelperMobils(AssetGbxCursor& cursor, u32 chunkId)
{
    return cursor.Skip(4) && SkipNodeRefs(cursor, chunkId == ids::BlockInfo::HelperMobilsChunk ? 2 : 3);
}

constexpr auto PrePassChunks = MakeChunkTable<AssetGbxCursor>({
    {ids::BlockInfo::NameChunk, PrePassName},
    {ids::BlockInfoClip::NameChunk, PrePassName},
    {ids::BlockInfo::NameAfterEightBytesChunk, PrePassName},
    {ids::BlockInfo::NameAfterFourBytesChunk, PrePassName},
    {ids::BlockInfo::SpawnChunk, PrePassSpawn},
    {ids::BlockInfo::Chunk(0x09), PrePassWord},
    {ids::BlockInfo::Chunk(0x0D), PrePassWord},
    {ids::BlockInfo::RespawnTransformChunk, PrePassWord},
    {ids::BlockInfo::HelperMobilsChunk, PrePassHelperMobils},
    {ids::BlockInfo::HelperMobilsWithCommonChunk, PrePassHelperMobils},
    {ids::BlockInfo::HelperMobilsWithCommonChunkV2, PrePassHelperMobils},
    {ids::BlockInfo::GroundAndAirSpawnChunk, PrePassGroundAndAirSpawn},
    {ids::BlockInfoRoad::RoadChunk, PrePassRoad},
    {ids::BlockInfoPylon::SourcesChunk, PrePassPylonSources},
});

// A chunk without a handler can only be passed if it is marked as skippable. A failure costs the
// unit grids alone, since ReadDescriptor goes on without them.
bool SkipPrePassChunk(AssetGbxCursor& cursor, u32 chunkId)
{
    const auto* handler = PrePassChunks.Find(chunkId);
    return handler != nullptr ? handler->read(cursor, chunkId) : cursor.SkipMarkedChunk();
}

}  // namespace block_info_reader_detail

// Expects these five chunks in exactly this order and fails on any other id. The chain stops at
// the first failure and reads from left to right, so the flag is known when it is tested: a
// nonzero flag is followed by 4 more bytes, a zero flag by the next id at once.
bool SkipCollectorPrefixChunks(AssetGbxCursor& cursor)
{
    namespace collector = GameIds::Collector;
    u32 flag = 0;
    return cursor.ExpectNat32(collector::FlagsChunk) && cursor.Skip(4) && cursor.ExpectNat32(collector::IconChunk) &&
           cursor.Skip(24) && cursor.ExpectNat32(collector::DescriptionChunk) && cursor.SkipSizedBlock() &&
           cursor.ReadNat32(flag) && (flag == 0 || cursor.Skip(4)) && cursor.SkipMwId() &&
           cursor.ExpectNat32(collector::CollectionIdChunk) && cursor.SkipMwId() &&
           cursor.ExpectNat32(collector::IdentityChunk) && cursor.SkipMwId() && cursor.SkipMwId() && cursor.SkipMwId();
}

// Finds the body itself and needs no parsed header. An end marker before any main chunk leaves
// both grids as reset, and the result then rests on their valid flags like in the normal case.
bool ReadBlockInfoUnitGrids(const u8* bytes, u32 size, std::pair<BlockUnitGrid, BlockUnitGrid>& grids)
{
    namespace d = block_info_reader_detail;
    u32 classId = 0;
    u32 bodyOffset = 0;
    if (!LocateGbxBody(bytes, size, classId, bodyOffset)) {
        return false;
    }
    grids.first = BlockUnitGrid{};
    grids.second = BlockUnitGrid{};
    AssetGbxCursor cursor(bytes, size, bodyOffset);
    if (!SkipCollectorPrefixChunks(cursor)) {
        return false;
    }
    for (;;) {
        u32 chunkId = 0;
        if (!cursor.ReadNat32(chunkId)) {
            return false;
        }
        if (chunkId == AssetGbxCursor::EndMarker) {
            break;
        }
        if (d::IsMainChunk(chunkId)) {
            u32 ignored = 0;
            // The same leading fields as in ReadMainChunk, but the unit lists go into the grids
            // and no units are kept. The rest of the chunk can stay unread because the walk ends
            // here.
            if (!cursor.SkipMwId() || !cursor.Skip(20) ||
                !cursor.ReadNat32(ignored) || !cursor.SkipNodeRef() ||
                !ReadBlockUnitList(cursor, &grids.first, nullptr) || !ReadBlockUnitList(cursor, &grids.second, nullptr)) {
                return false;
            }
            break;
        }
        if (!d::SkipPrePassChunk(cursor, chunkId)) {
            return false;
        }
    }
    return grids.first.valid && grids.second.valid;
}

namespace block_info_reader_detail {

// The caller owns the context to learn what the read spent; its pointers
// are not used once this returns.
std::optional<BlockInfoDescriptor> ReadDescriptor(const BlockInfoReadRequest& request, BlockMobilReadContext& context,
                                                   BlockInfoReadNotes& notes)
{
    if (request.bytes == nullptr || request.path == nullptr) {
        return std::nullopt;
    }
    AssetGbxHeader header;
    if (!ParseAssetGbxHeader(header, request.bytes, request.size)) {
        return std::nullopt;
    }
    // Must follow the parse, which clears the pack and the environment.
    header.AttachPack(request.pack);

    BlockInfoDescriptor descriptor;
    descriptor.classId = header.classId;
    descriptor.path = request.path;

    std::pair<BlockUnitGrid, BlockUnitGrid> grids;
    // Failing to get the grids does not fail the read; BuildBlockInfo then uses a size of 1 by 1
    // by 1.
    if (ReadBlockInfoUnitGrids(request.bytes, request.size, grids)) {
        descriptor.unitGrids = grids;
    }

    AssetGbxCursor cursor(request.bytes, request.size, header);
    if (!SkipCollectorPrefixChunks(cursor)) {
        return std::nullopt;
    }

    context.blockPath = &descriptor.path;
    context.header = &header;
    context.mobils = &descriptor.mobils;
    bool mobilListsRead = false;
    for (;;) {
        u32 chunkId = 0;
        // Running out of bytes before the end marker refuses the file, unless the walk was ended
        // earlier.
        if (!cursor.ReadNat32(chunkId)) {
            return std::nullopt;
        }
        if (chunkId == AssetGbxCursor::EndMarker) {
            break;
        }
        if (IsMainChunk(chunkId)) {
            if (!ReadMainChunk(cursor, chunkId, descriptor, context, mobilListsRead)) {
                return std::nullopt;
            }
            // Optional chunks that stand before the main chunk have been read by now; those behind
            // it are given up.
            if (!request.fullParse) {
                break;
            }
            continue;
        }
        if (const auto* optional = OptionalChunks.Find(chunkId)) {
            OptionalChunkReader reader{cursor, descriptor, context};
            // The cursor may have stopped inside the chunk, so no further chunk id can be read
            // from here.
            if (!optional->read(reader, chunkId)) {
                break;
            }
            continue;
        }
        if (chunkId == ids::BlockInfoRoad::RoadChunk) {
            if (descriptor.classId != ids::BlockInfoRoad::ClassId || !cursor.SkipNodeRef()) {
                return std::nullopt;
            }
            continue;
        }
        if (chunkId == ids::BlockInfoPylon::SourcesChunk) {
            // The note lets the caller tell this refusal from other failures, which all look the
            // same in the result.
            if (descriptor.classId != ids::BlockInfoPylon::ClassId) {
                notes.pylonChunkSeen = true;
                return std::nullopt;
            }
            // A second sources chunk is refused. The flag is set only after a full read, and
            // BuildBlockInfo refuses a pylon without it, so a pylon needs a walk that reaches this
            // chunk.
            if (descriptor.pylonSourcesRead || !ReadPylonSourceRefs(cursor, context, descriptor.pylonSources)) {
                return std::nullopt;
            }
            descriptor.pylonSourcesRead = true;
            continue;
        }
        if (!cursor.SkipMarkedChunk()) {
            return std::nullopt;
        }
    }
    return descriptor;
}

}  // namespace block_info_reader_detail

// Running out of memory gives no descriptor instead of an exception. The notes and the context
// live outside the try block, so what they gathered is still reported to the caller after a
// failure.
std::optional<BlockInfoDescriptor> ReadBlockInfoDescriptor(const BlockInfoReadRequest& request)
{
    BlockInfoReadNotes notes;
    BlockMobilReadContext context;
    std::optional<BlockInfoDescriptor> descriptor;
    try {
        descriptor = block_info_reader_detail::ReadDescriptor(request, context, notes);
    } catch (const std::bad_alloc&) {
        descriptor.reset();
    }
    // A refused external read fails the file even where the chunk it stood in may end the walk.
    notes.externalMobilBudgetSpent = context.externalReads.spent;
    if (notes.externalMobilBudgetSpent) {
        descriptor.reset();
    }
    if (request.notes != nullptr) {
        *request.notes = notes;
    }
    return descriptor;
}

// The first nine floats hold the rotation row by row, while the basis vectors are its columns:
// rows 1 2 3, 4 5 6 and 7 8 9 give a basisX of 1, 4, 7. The last three are the translation.
GmIso4 ArchiveBasisToGmIso4(const std::array<float, 12>& v)
{
    GmIso4 iso;
    iso.rotation.basisX = GmVec3{v[0], v[3], v[6]};
    iso.rotation.basisY = GmVec3{v[1], v[4], v[7]};
    iso.rotation.basisZ = GmVec3{v[2], v[5], v[8]};
    iso.translation = GmVec3{v[9], v[10], v[11]};
    return iso;
}

// An id without a case gives no value rather than a default type, so the caller has to decide what
// to do with it.
std::optional<EBlockType> BlockTypeForClassId(u32 classId)
{
    namespace ids = GameIds;
    switch (classId) {
    case ids::BlockInfoFlat::ClassId:
        return EBlockType::Flat;
    case ids::BlockInfoFrontier::ClassId:
        return EBlockType::Frontier;
    case ids::BlockInfoClassic::ClassId:
        return EBlockType::Classic;
    case ids::BlockInfoRoad::ClassId:
        return EBlockType::Road;
    case ids::BlockInfoClip::ClassId:
        return EBlockType::Clip;
    case ids::BlockInfoSlope::ClassId:
        return EBlockType::Slope;
    case ids::BlockInfoPylon::ClassId:
        return EBlockType::Pylon;
    case ids::BlockInfoRectAsym::ClassId:
        return EBlockType::RectAsym;
    default:
        return std::nullopt;
    }
}

}  // namespace DodoFormat
