#include "format/assets/block_info/BlockInfoReader.h"

#include "format/archive/GbxReferenceTable.h"
#include "format/assets/asset_gbx/AssetGbxCursor.h"
#include "format/assets/asset_gbx/AssetGbxHeader.h"
#include "format/assets/block_info/BlockMobilReader.h"
#include "format/assets/block_info/BlockUnitInfoReader.h"

#include <new>

namespace DodoFormat {

namespace block_info_reader_detail {

enum class EChunkResult { Continue, Stop, Fail };

bool IsMainChunk(u32 chunkId)
{
    return chunkId == 0x0304E000u || chunkId == 0x0304E001u || chunkId == 0x0304E004u || chunkId == 0x0304E005u ||
           chunkId == 0x0304E008u;
}

bool SkipMarkedChunk(AssetGbxCursor& cursor)
{
    u32 marker = 0;
    return cursor.ReadNat32(marker) && marker == AssetGbxCursor::SkipMarker && cursor.SkipSizedBlock();
}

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
    if (chunkId == 0x0304E004u || chunkId == 0x0304E005u || chunkId == 0x0304E008u) {
        if (!cursor.Skip(7)) {
            return false;
        }
    }
    if (chunkId == 0x0304E005u || chunkId == 0x0304E008u) {
        if (!cursor.Skip(2)) {
            return false;
        }
    }
    return chunkId != 0x0304E008u || cursor.SkipSizedBlock();
}

// A failure inside one of these chunks ends the walk as a success: the
// descriptor keeps what was read before it.
EChunkResult ReadOptionalChunk(AssetGbxCursor& cursor, u32 chunkId, BlockInfoDescriptor& descriptor,
                               BlockMobilReadContext& context, bool& known)
{
    known = true;
    bool ok = true;
    switch (chunkId) {
    case 0x0304E002u:
        ok = cursor.SkipMwId();
        break;
    case 0x0304E003u:
        ok = cursor.Skip(8) && cursor.SkipMwId();
        break;
    case 0x0304E006u:
        ok = cursor.Skip(4) && cursor.SkipMwId();
        break;
    case 0x0304E007u: {
        std::array<float, 12> spawn{};
        ok = cursor.ReadReals(spawn);
        if (ok) {
            descriptor.groundSpawn = spawn;
            descriptor.airSpawn = spawn;
            descriptor.hasGroundSpawn = 1;
            descriptor.hasAirSpawn = 1;
        }
        break;
    }
    case 0x0304E009u:
    case 0x0304E00Du:
        ok = cursor.Skip(4);
        break;
    case 0x0304E00Au:
    case 0x0304E00Bu:
    case 0x0304E00Eu: {
        const bool withCommon = chunkId != 0x0304E00Au;
        BlockHelperMobilPaths paths;
        paths.common = descriptor.commonHelperPath;
        ok = ReadHelperMobilRefs(cursor, context, withCommon, paths);
        if (ok) {
            descriptor.groundHelperPath = std::move(paths.ground);
            descriptor.airHelperPath = std::move(paths.air);
            descriptor.commonHelperPath = std::move(paths.common);
        }
        break;
    }
    case 0x0304E00Cu: {
        std::array<float, 12> ground{};
        std::array<float, 12> air{};
        ok = cursor.ReadReals(ground) && cursor.ReadReals(air);
        if (ok) {
            descriptor.groundSpawn = ground;
            descriptor.airSpawn = air;
            descriptor.hasGroundSpawn = 1;
            descriptor.hasAirSpawn = 1;
        }
        break;
    }
    case 0x0304E00Fu: {
        u32 value = 0;
        ok = cursor.ReadNat32(value);
        if (ok) {
            descriptor.respawnUsesCurrentTransform = value != 0 ? 1u : 0u;
        }
        break;
    }
    default:
        known = false;
        return EChunkResult::Continue;
    }
    return ok ? EChunkResult::Continue : EChunkResult::Stop;
}

bool SkipPrePassChunk(AssetGbxCursor& cursor, u32 chunkId)
{
    switch (chunkId) {
    case 0x0304E002u:
    case 0x03053002u:
        return cursor.SkipMwId();
    case 0x0304E003u:
        return cursor.Skip(8) && cursor.SkipMwId();
    case 0x0304E006u:
        return cursor.Skip(4) && cursor.SkipMwId();
    case 0x0304E007u:
        return cursor.Skip(48);
    case 0x0304E009u:
    case 0x0304E00Du:
    case 0x0304E00Fu:
        return cursor.Skip(4);
    case 0x0304E00Au:
        return cursor.Skip(4) && cursor.SkipNodeRef() && cursor.SkipNodeRef();
    case 0x0304E00Bu:
    case 0x0304E00Eu:
        return cursor.Skip(4) && cursor.SkipNodeRef() && cursor.SkipNodeRef() && cursor.SkipNodeRef();
    case 0x0304E00Cu:
        return cursor.Skip(96);
    case 0x03052000u:
        return cursor.SkipNodeRef();
    case 0x03055000u:
        return cursor.SkipNodeRef() && cursor.SkipNodeRef() && cursor.SkipNodeRef();
    default:
        return SkipMarkedChunk(cursor);
    }
}

}  // namespace block_info_reader_detail

bool SkipCollectorPrefixChunks(AssetGbxCursor& cursor)
{
    u32 word = 0;
    u32 value = 0;
    if (!cursor.ReadNat32(word) || word != 0x0301A006u || !cursor.ReadNat32(value)) {
        return false;
    }
    if (!cursor.ReadNat32(word) || word != 0x0301A007u || !cursor.Skip(24)) {
        return false;
    }
    u32 flag = 0;
    if (!cursor.ReadNat32(word) || word != 0x0301A009u || !cursor.SkipSizedBlock() || !cursor.ReadNat32(flag) ||
        (flag != 0 && !cursor.Skip(4)) || !cursor.SkipMwId()) {
        return false;
    }
    if (!cursor.ReadNat32(word) || word != 0x0301A00Au || !cursor.SkipMwId()) {
        return false;
    }
    return cursor.ReadNat32(word) && word == 0x0301A00Bu && cursor.SkipMwId() && cursor.SkipMwId() &&
           cursor.SkipMwId();
}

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
    AssetGbxCursor cursor;
    cursor.data = bytes;
    cursor.size = size;
    cursor.position = bodyOffset;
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
            if (!cursor.SkipMwId() || !cursor.Skip(12) || !cursor.Skip(4) || !cursor.Skip(4) ||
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

std::optional<BlockInfoDescriptor> ReadBlockInfoDescriptor(const BlockInfoReadRequest& request)
{
    namespace d = block_info_reader_detail;
    if (request.pylonChunkSeen != nullptr) {
        *request.pylonChunkSeen = false;
    }
    if (request.bytes == nullptr || request.path == nullptr) {
        return std::nullopt;
    }
    try {
        AssetGbxHeader header;
        if (!ParseAssetGbxHeader(header, request.bytes, request.size)) {
            return std::nullopt;
        }
        header.AttachPack(request.pack);

        BlockInfoDescriptor descriptor;
        descriptor.classId = header.classId;
        descriptor.path = request.path;

        std::pair<BlockUnitGrid, BlockUnitGrid> grids;
        if (ReadBlockInfoUnitGrids(request.bytes, request.size, grids)) {
            descriptor.unitGrids = grids;
        }

        AssetGbxCursor cursor;
        cursor.data = request.bytes;
        cursor.size = request.size;
        cursor.position = header.bodyOffset;
        cursor.header = &header;
        if (!SkipCollectorPrefixChunks(cursor)) {
            return std::nullopt;
        }

        BlockMobilReadContext context;
        context.blockPath = &descriptor.path;
        context.header = &header;
        context.mobils = &descriptor.mobils;
        bool mobilListsRead = false;
        for (;;) {
            u32 chunkId = 0;
            if (!cursor.ReadNat32(chunkId)) {
                return std::nullopt;
            }
            if (chunkId == AssetGbxCursor::EndMarker) {
                break;
            }
            if (d::IsMainChunk(chunkId)) {
                if (!d::ReadMainChunk(cursor, chunkId, descriptor, context, mobilListsRead)) {
                    return std::nullopt;
                }
                if (!request.fullParse) {
                    break;
                }
                continue;
            }
            bool known = false;
            const d::EChunkResult result = d::ReadOptionalChunk(cursor, chunkId, descriptor, context, known);
            if (known) {
                if (result == d::EChunkResult::Stop) {
                    break;
                }
                continue;
            }
            if (chunkId == BlockInfoRoadClassId) {
                if (descriptor.classId != BlockInfoRoadClassId || !cursor.SkipNodeRef()) {
                    return std::nullopt;
                }
                continue;
            }
            if (chunkId == BlockInfoPylonClassId) {
                if (descriptor.classId != BlockInfoPylonClassId) {
                    if (request.pylonChunkSeen != nullptr) {
                        *request.pylonChunkSeen = true;
                    }
                    return std::nullopt;
                }
                if (descriptor.pylonSourcesRead || !ReadPylonSourceRefs(cursor, context, descriptor.pylonSources)) {
                    return std::nullopt;
                }
                descriptor.pylonSourcesRead = true;
                continue;
            }
            if (!d::SkipMarkedChunk(cursor)) {
                return std::nullopt;
            }
        }
        return descriptor;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

GmIso4 ArchiveBasisToGmIso4(const std::array<float, 12>& v)
{
    GmIso4 iso;
    iso.rotation.basisX = GmVec3{v[0], v[3], v[6]};
    iso.rotation.basisY = GmVec3{v[1], v[4], v[7]};
    iso.rotation.basisZ = GmVec3{v[2], v[5], v[8]};
    iso.translation = GmVec3{v[9], v[10], v[11]};
    return iso;
}

std::optional<EBlockType> BlockTypeForClassId(u32 classId)
{
    switch (classId) {
    case 0x0304F000u:
        return EBlockType::Flat;
    case 0x03050000u:
        return EBlockType::Frontier;
    case 0x03051000u:
        return EBlockType::Classic;
    case 0x03052000u:
        return EBlockType::Road;
    case 0x03053000u:
        return EBlockType::Clip;
    case 0x03054000u:
        return EBlockType::Slope;
    case 0x03055000u:
        return EBlockType::Pylon;
    case 0x03056000u:
        return EBlockType::RectAsym;
    default:
        return std::nullopt;
    }
}

}  // namespace DodoFormat
