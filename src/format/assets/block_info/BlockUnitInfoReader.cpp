#include "format/assets/block_info/BlockUnitInfoReader.h"

#include "format/assets/asset_gbx/AssetGbxCursor.h"

#include <algorithm>
#include <new>
#include <utility>

namespace DodoFormat {

namespace block_unit_reader_detail {

constexpr u32 MaxClipCount = 0x100000u;
constexpr u32 MaxUnitCount = 0x100000u;
constexpr u32 ClipPathCapacity = 160;
constexpr u32 SurfaceNameCapacity = 64;

bool SkipMarkedChunk(AssetGbxCursor& cursor)
{
    u32 marker = 0;
    return cursor.ReadNat32(marker) && marker == AssetGbxCursor::SkipMarker && cursor.SkipSizedBlock();
}

}  // namespace block_unit_reader_detail

bool ReadBlockUnitInfoBody(AssetGbxCursor& cursor, GmNat3& offset, BlockUnitDescriptor* descriptor)
{
    namespace d = block_unit_reader_detail;
    BlockUnitDescriptor unit;
    const bool keep = descriptor != nullptr;
    for (;;) {
        u32 chunkId = 0;
        if (!cursor.ReadNat32(chunkId)) {
            return false;
        }
        switch (chunkId) {
        case 0x03036000u: {
            u32 a = 0;
            u32 b = 0;
            u32 ignored = 0;
            u32 clipCount = 0;
            if (!cursor.ReadNat32(a) || !cursor.ReadNat32(b) || !cursor.ReadNat32(ignored) ||
                !cursor.ReadNat32(unit.offset.x) || !cursor.ReadNat32(unit.offset.y) ||
                !cursor.ReadNat32(unit.offset.z) || !cursor.ReadNat32(clipCount) || clipCount > d::MaxClipCount) {
                return false;
            }
            unit.junctionMask = a;
            unit.helperMask = b != 0 ? 255u : 0u;
            const bool keepClips = keep && clipCount == 4;
            for (u32 i = 0; i < clipCount; ++i) {
                std::string* path = keepClips ? &unit.clipPaths[i] : nullptr;
                if (!cursor.ReadDescriptorRefPath(path, d::ClipPathCapacity)) {
                    return false;
                }
            }
            break;
        }
        case 0x03036001u: {
            if (!cursor.ReadMwIdText(keep ? &unit.surfaceIdName : nullptr, d::SurfaceNameCapacity, nullptr) ||
                !cursor.Skip(8)) {
                return false;
            }
            break;
        }
        case 0x03036002u: {
            u32 marker = 0;
            u32 chunkSize = 0;
            u32 flag = 0;
            if (!cursor.ReadNat32(marker) || marker != AssetGbxCursor::SkipMarker || !cursor.ReadNat32(chunkSize) ||
                chunkSize < 4 || !cursor.ReadNat32(flag) || !cursor.Skip(chunkSize - 4)) {
                return false;
            }
            unit.underground = flag != 0;
            break;
        }
        case 0x03036003u: {
            u32 first = 0;
            u32 second = 0;
            if (!cursor.SkipNodeRef() || !cursor.SkipMwId() || !cursor.ReadNat32(first) || !cursor.ReadNat32(second)) {
                return false;
            }
            break;
        }
        case 0x03036004u:
            if (!cursor.ReadNat32(unit.helperMask)) {
                return false;
            }
            break;
        case 0x03036005u:
            if (!cursor.ReadMwIdRecord(unit.terrainModifier)) {
                return false;
            }
            break;
        case AssetGbxCursor::EndMarker:
            offset = unit.offset;
            if (keep) {
                *descriptor = std::move(unit);
            }
            return true;
        default:
            if (!d::SkipMarkedChunk(cursor)) {
                return false;
            }
            break;
        }
    }
}

bool ReadBlockUnitRef(AssetGbxCursor& cursor, GmNat3& offset, bool& isInline, BlockUnitDescriptor* descriptor)
{
    u32 nodeIndex = 0;
    if (!cursor.ReadNodeRef(nodeIndex)) {
        return false;
    }
    u32 next = 0;
    if (nodeIndex != AssetGbxCursor::NoneNodeIndex && cursor.PeekNat32(next) && next == AssetGbxCursor::UnitInfoClassId) {
        cursor.position += 4;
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
        if (!isInline) {
            continue;
        }
        if (offset.x == 0xFFFFFFFFu || offset.y == 0xFFFFFFFFu || offset.z == 0xFFFFFFFFu) {
            return false;
        }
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
