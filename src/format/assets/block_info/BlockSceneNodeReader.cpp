#include "format/assets/block_info/BlockSceneNodeReader.h"

#include "format/assets/asset_gbx/AssetGbxCursor.h"
#include "format/assets/asset_gbx/AssetGbxHeader.h"
#include "format/assets/block_info/BlockSceneChunkIds.h"
#include "format/pack/PackHashedFileName.h"
#include "format/archive/LittleEndian.h"

#include <map>
#include <new>

namespace DodoFormat {

namespace block_scene_node_detail {

constexpr u32 MaxSceneObjectCount = 0x100000u;
constexpr u32 MaxMotionCount = 0x100000u;
constexpr u32 MaxMotionDepth = 64;
constexpr u32 SceneObjectClassId = 0x0A014000u;
constexpr u32 LocationSpan = 52;
constexpr u32 MaxResyncDistance = 64;
constexpr u32 SolidRefPathCapacity = 192;

u32 WordAt(const AssetGbxCursor& cursor, u32 offset)
{
    const u8* p = cursor.data + offset;
    return LoadLittleEndianU32(p);
}

bool IsTriggerChildName(const std::string& name) { return name == "TriggerCheckpoint" || name == "TriggerFinishLine"; }

void MarkChildren(BlockMobilReadContext& context, std::size_t start, bool triggers)
{
    std::vector<BlockMobilDescriptor>& descriptors = context.mobils->descriptors;
    for (std::size_t i = start; i < descriptors.size(); ++i) {
        descriptors[i].isChild = true;
        if (triggers) {
            descriptors[i].isTrigger = true;
        }
    }
}

// The location is 48 bytes of transform and 4 more, followed by an end
// marker or the next scene object.
bool SearchLocation(AssetGbxCursor& cursor, BlockMobilReadContext& context, std::size_t start,
                    bool requireChunkBoundary)
{
    const u32 first = cursor.position;
    for (u32 at = first; at <= cursor.size && cursor.size - at >= 56; ++at) {
        if (requireChunkBoundary && at != first && (at < 4 || WordAt(cursor, at - 4) != AssetGbxCursor::EndMarker)) {
            continue;
        }
        const u32 following = WordAt(cursor, at + LocationSpan);
        if (following != AssetGbxCursor::EndMarker && !MatchesSceneObjectClassIds(following)) {
            continue;
        }
        cursor.position = at;
        AssetGbxCursor probe = cursor;
        std::array<float, 12> location{};
        if (!probe.ReadReals(location)) {
            return false;
        }
        std::vector<BlockMobilDescriptor>& descriptors = context.mobils->descriptors;
        for (std::size_t i = start; i < descriptors.size(); ++i) {
            if (descriptors[i].isTrigger) {
                descriptors[i].hasRelativeLocation = true;
                descriptors[i].relativeLocation = location;
            }
        }
        return true;
    }
    return false;
}

u32 SolidChunkFixedSize(u32 chunkId)
{
    switch (chunkId) {
    case 0x09005000u:
    case 0x09005010u:
    case 0x09007161u:
        return 4;
    case 0x0900500Eu:
        return 64;
    case 0x0900500Fu:
    case 0x09005011u:
        return 8;
    case 0x09005012u:
        return 1;
    default:
        return 0;
    }
}

// Parts of solid nodes are not understood: find the next solid chunk id
// within reach, picking up a solid reference that stands right before it.
bool Resynchronise(AssetGbxCursor& cursor, BlockMobilReadContext& context, const BlockMobilPlacement& placement)
{
    if (cursor.Remaining() < 4) {
        return true;
    }
    const u32 here = RemapLegacySolidChunkId(WordAt(cursor, cursor.position));
    if (IsSolidChunkId(here) && cursor.Remaining() - 4 >= SolidChunkFixedSize(here)) {
        return true;
    }
    u32 found = 0;
    bool any = false;
    for (u32 i = 1; i <= MaxResyncDistance && cursor.Remaining() >= i + 4; ++i) {
        if (IsSolidChunkId(RemapLegacySolidChunkId(WordAt(cursor, cursor.position + i)))) {
            found = cursor.position + i;
            any = true;
            break;
        }
    }
    if (!any) {
        return true;
    }
    if (found >= 12 && WordAt(cursor, found - 12) == 1 && WordAt(cursor, found - 8) == 1 && context.header != nullptr) {
        const AssetGbxExternalRef* reference = context.header->FindExternalRef(WordAt(cursor, found - 4));
        if (reference != nullptr && !reference->name.empty()) {
            std::string path;
            if (!context.header->ExternalRefPath(*reference, path, SolidRefPathCapacity)) {
                return false;
            }
            if (IsMediaSolidPath(path.c_str()) && !AddSolidMobilDescriptor(context, placement, *reference, nullptr)) {
                return false;
            }
        }
    }
    cursor.position = found;
    return true;
}

bool ReadTwoReferenceChunk(AssetGbxCursor& cursor, BlockMobilReadContext& context,
                           const BlockMobilPlacement& placement, bool solidReading)
{
    u32 c = 0;
    u32 d = 0;
    if (!cursor.ReadNat32(c) || !cursor.ReadNat32(d)) {
        return false;
    }
    if (d != 0) {
        if (solidReading) {
            u32 v = 0;
            if (!cursor.ReadNat32(v)) {
                return false;
            }
            if (v == 0) {
                if (!ReadMobilRef(cursor, context, placement, nullptr, EBlockMobilRefMode::InlineOnly, nullptr)) {
                    return false;
                }
            } else {
                u32 nodeIndex = 0;
                if (!cursor.ReadNodeRef(nodeIndex)) {
                    return false;
                }
                const AssetGbxExternalRef* reference =
                    context.header != nullptr ? context.header->FindExternalRef(nodeIndex) : nullptr;
                if (reference != nullptr && !AddSolidMobilDescriptor(context, placement, *reference, nullptr)) {
                    return false;
                }
            }
        } else if (!ReadMobilRef(cursor, context, placement, nullptr, EBlockMobilRefMode::Solid, nullptr)) {
            return false;
        }
    }
    if (c != 0 && d != 0) {
        return true;
    }
    return ReadMobilRef(cursor, context, placement, nullptr, EBlockMobilRefMode::InlineOnly, nullptr);
}

struct MotionNodeInfo {
    u32 classId = 0;
    u32 keyCount = 0;
    bool keysKnown = false;
    u32 keySource = AssetGbxCursor::NoneNodeIndex;
};

class MotionWalk {
public:
    MotionWalk(AssetGbxCursor& cursor, const AssetGbxHeader& header) : cursor_(cursor), header_(header) {}

    bool Walk(u32 nodeIndex, u32 classId);
    bool changedLocations = false;  // a 0x08037000 node
    bool usedInitialTransform = false;  // a 0x0804C000 node

    static bool IsAcceptedClass(u32 classId)
    {
        switch (classId) {
        case 0x05005000u:
        case 0x05006000u:
        case 0x05030000u:
        case 0x08028000u:
        case 0x0802B000u:
        case 0x08034000u:
        case 0x08037000u:
        case 0x0804C000u:
        case 0x0804D000u:
            return true;
        default:
            return false;
        }
    }

    bool Register(u32 nodeIndex, u32 classId)
    {
        const auto known = nodes_.find(nodeIndex);
        if (known != nodes_.end()) {
            return known->second.classId == classId;
        }
        try {
            nodes_[nodeIndex].classId = classId;
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (classId == 0x08037000u) {
            changedLocations = true;
        }
        if (classId == 0x0804C000u) {
            usedInitialTransform = true;
        }
        return true;
    }

private:
    static bool Accepts(u32 classId, u32 chunkId);
    bool ReadChunk(u32 nodeIndex, u32 classId, u32 chunkId);
    bool NestedReference(u32* nodeIndexOut = nullptr);
    bool NestedReferences(u32 count);
    bool ReadKeyList(u32 nodeIndex, bool withValues);
    bool ReadTrack(u32 chunkId);
    bool Nat32(u32& value) { return cursor_.ReadNat32(value); }

    AssetGbxCursor& cursor_;
    const AssetGbxHeader& header_;
    std::map<u32, MotionNodeInfo> nodes_;
    u32 depth_ = 0;
};

bool MotionWalk::Accepts(u32 classId, u32 chunkId)
{
    switch (classId) {
    case 0x05005000u:
        return chunkId >= 0x05005000u && chunkId <= 0x05005002u;
    case 0x05006000u:
        return (chunkId >= 0x05002000u && chunkId <= 0x05002003u) || chunkId == 0x05006000u || chunkId == 0x05006001u;
    case 0x05030000u:
        return (chunkId >= 0x05002000u && chunkId <= 0x05002003u) || chunkId == 0x05030000u;
    case 0x08028000u:
        return chunkId == 0x08001000u || chunkId == 0x08028000u || chunkId == 0x08028001u;
    case 0x0802B000u:
        return chunkId == 0x0802B000u;
    case 0x08034000u:
        return chunkId == 0x08001000u || (chunkId >= 0x08034000u && chunkId <= 0x08034004u);
    case 0x08037000u:
        return chunkId == 0x08037000u;
    case 0x0804C000u:
        return chunkId == 0x08001000u || chunkId == 0x0804C000u || chunkId == 0x0804C001u;
    case 0x0804D000u:
        return chunkId == 0x0804C000u;
    default:
        return false;
    }
}

bool MotionWalk::Walk(u32 nodeIndex, u32 classId)
{
    ++depth_;
    struct DepthGuard {
        u32& depth;
        ~DepthGuard() { --depth; }
    } guard{depth_};
    if (depth_ >= MaxMotionDepth) {
        return false;
    }
    while (cursor_.Remaining() >= 4) {
        u32 chunkId = 0;
        cursor_.PeekNat32(chunkId);
        if (chunkId == AssetGbxCursor::EndMarker) {
            cursor_.position += 4;
            return true;
        }
        if (!Accepts(classId, chunkId)) {
            const u32 scene = RemapLegacySceneChunkId(chunkId);
            const bool sceneChunk = IsClass0A005000ChunkKind1(scene) || IsClass0A005000ChunkKind3(scene) ||
                                    IsClass0A011000ChunkKind1(scene) || IsClass0A011000ChunkKind3(scene);
            return depth_ == 1 && sceneChunk;
        }
        cursor_.position += 4;
        if (!ReadChunk(nodeIndex, classId, chunkId)) {
            return false;
        }
    }
    return false;
}

bool MotionWalk::NestedReference(u32* nodeIndexOut)
{
    u32 nodeIndex = 0;
    if (!cursor_.ReadNodeRef(nodeIndex) || nodeIndex == 0xFFFFFFFEu) {
        return false;
    }
    if (nodeIndexOut != nullptr) {
        *nodeIndexOut = nodeIndex;
    }
    if (nodeIndex == AssetGbxCursor::NoneNodeIndex || header_.FindExternalRef(nodeIndex) != nullptr ||
        nodes_.count(nodeIndex) != 0) {
        return true;
    }
    if (nodeIndex > header_.nodeCount) {
        return false;
    }
    u32 classId = 0;
    if (!Nat32(classId) || !IsAcceptedClass(classId) || !Register(nodeIndex, classId)) {
        return false;
    }
    return Walk(nodeIndex, classId);
}

bool MotionWalk::NestedReferences(u32 count)
{
    for (u32 i = 0; i < count; ++i) {
        if (!NestedReference()) {
            return false;
        }
    }
    return true;
}

bool MotionWalk::ReadKeyList(u32 nodeIndex, bool withValues)
{
    u32 count = 0;
    if (!Nat32(count) || count > MaxMotionCount) {
        return false;
    }
    for (u32 i = 0; i < count; ++i) {
        if (!cursor_.SkipMwId()) {
            return false;
        }
        if (withValues) {
            u32 values = 0;
            if (!Nat32(values) || values > MaxMotionCount || !cursor_.Skip(values * 4)) {
                return false;
            }
        }
    }
    MotionNodeInfo& info = nodes_[nodeIndex];
    info.keyCount = count;
    info.keysKnown = true;
    return true;
}

bool MotionWalk::ReadTrack(u32 chunkId)
{
    if (chunkId == 0x08034002u && !NestedReference()) {
        return false;
    }
    for (;;) {
        u32 sub = 0;
        if (!Nat32(sub)) {
            return false;
        }
        if (sub == AssetGbxCursor::EndMarker) {
            break;
        }
        u32 length = 0;
        switch (sub) {
        case 0x08029000u:
        case 0x0802A002u:
            length = 16;
            break;
        case 0x08029001u:
        case 0x0802A003u:
            length = 20;
            break;
        case 0x08029002u:
            length = 24;
            break;
        case 0x0802A000u:
            length = 8;
            break;
        case 0x0802A001u:
            length = 12;
            break;
        default:
            return false;
        }
        if (!cursor_.Skip(length)) {
            return false;
        }
    }
    u32 value = 0;
    if (!cursor_.Skip(4) || (chunkId == 0x08034004u && !Nat32(value)) || !cursor_.SkipMwId()) {
        return false;
    }
    u32 count = 0;
    return Nat32(count) && count <= MaxMotionCount && NestedReferences(count);
}

bool MotionWalk::ReadChunk(u32 nodeIndex, u32 classId, u32 chunkId)
{
    u32 count = 0;
    if (classId == 0x05005000u) {
        if (chunkId == 0x05005002u) {
            return ReadKeyList(nodeIndex, false);
        }
        if (!Nat32(count) || count > MaxMotionCount) {
            return false;
        }
        for (u32 i = 0; i < count; ++i) {
            const bool entry = chunkId == 0x05005000u ? cursor_.SkipSizedBlock() : cursor_.SkipMwId();
            if (!entry || !cursor_.Skip(4)) {
                return false;
            }
        }
        return ReadKeyList(nodeIndex, true);
    }
    if (classId == 0x05006000u || classId == 0x05030000u) {
        switch (chunkId) {
        case 0x05002000u:
            return cursor_.SkipSizedBlock();
        case 0x05002001u:
        case 0x05030000u:
            return Nat32(count) && count <= MaxMotionCount && cursor_.Skip(count * 4);
        case 0x05002002u:
            return cursor_.Skip(8);
        case 0x05002003u:
            return cursor_.SkipMwId();
        case 0x05006000u: {
            u32 source = 0;
            if (!NestedReference(&source)) {
                return false;
            }
            const auto found = nodes_.find(source);
            if (found == nodes_.end() || found->second.classId != 0x05005000u || !found->second.keysKnown) {
                return false;
            }
            nodes_[nodeIndex].keySource = source;
            return true;
        }
        case 0x05006001u: {
            const auto self = nodes_.find(nodeIndex);
            if (self == nodes_.end()) {
                return false;
            }
            const auto source = nodes_.find(self->second.keySource);
            if (source == nodes_.end() || !source->second.keysKnown) {
                return false;
            }
            if (!Nat32(count) || count > MaxMotionCount) {
                return false;
            }
            const u64 entries = static_cast<u64>(count) * source->second.keyCount;
            if (entries > 0xFFFFFFFFu || entries * 28 > 0xFFFFFFFFu) {
                return false;
            }
            return cursor_.Skip(static_cast<u32>(entries * 28));
        }
        default:
            return false;
        }
    }
    if (chunkId == 0x08001000u) {
        return cursor_.SkipMwId();
    }
    switch (classId) {
    case 0x08028000u:
        return Nat32(count) && count <= MaxMotionCount && NestedReferences(count);
    case 0x0802B000u:
        return NestedReferences(3);
    case 0x08034000u:
        if (chunkId == 0x08034000u || chunkId == 0x08034001u) {
            if (!Nat32(count) || (count != 0 && !NestedReference())) {
                return false;
            }
            return chunkId == 0x08034000u || cursor_.SkipMwId();
        }
        return ReadTrack(chunkId);
    case 0x08037000u:
    case 0x0804D000u:
        return NestedReference();
    case 0x0804C000u:
        return NestedReference() && cursor_.Skip(12) && cursor_.Skip(chunkId == 0x0804C000u ? 4 : 12);
    default:
        return false;
    }
}

}  // namespace block_scene_node_detail

bool ReadSceneObjectList(AssetGbxCursor& cursor, BlockMobilReadContext& context, const BlockMobilPlacement& placement)
{
    namespace d = block_scene_node_detail;
    u32 count = 0;
    if (!cursor.ReadNat32(count) || count > d::MaxSceneObjectCount) {
        return false;
    }
    for (u32 i = 0; i < count; ++i) {
        u32 nodeIndex = 0;
        if (!cursor.ReadNodeRef(nodeIndex)) {
            return false;
        }
        u32 next = 0;
        if (nodeIndex == AssetGbxCursor::NoneNodeIndex || !cursor.PeekNat32(next) || next != d::SceneObjectClassId) {
            continue;
        }
        cursor.position += 4;
        if (!ReadSceneObjectNode(cursor, context, placement)) {
            return false;
        }
    }
    return true;
}

bool ReadSceneObjectNode(AssetGbxCursor& cursor, BlockMobilReadContext& context, const BlockMobilPlacement& placement)
{
    namespace d = block_scene_node_detail;
    for (;;) {
        u32 chunkId = 0;
        if (!cursor.ReadNat32(chunkId)) {
            return false;
        }
        bool ok = true;
        switch (chunkId) {
        case AssetGbxCursor::EndMarker:
            return true;
        case 0x0A00F000u:
        case 0x0A014000u:
            ok = ReadChildWithLocation(cursor, context, placement, true) && cursor.Skip(d::LocationSpan);
            break;
        case 0x0A00F001u:
            ok = cursor.Skip(28);
            break;
        case 0x0A00F002u:
            ok = cursor.Skip(4);
            break;
        case 0x0A014001u: {
            u32 v = 0;
            ok = cursor.ReadNat32(v) &&
                 (v == 0 ? ReadChildWithLocation(cursor, context, placement, true)
                         : ReadNamedChildWithLocation(cursor, context, placement)) &&
                 cursor.Skip(d::LocationSpan);
            break;
        }
        case 0x0A014002u:
            ok = cursor.SkipMwId() && cursor.Skip(8);
            break;
        case 0x0A014003u:
            ok = cursor.SkipMwId();
            break;
        default:
            return false;
        }
        if (!ok) {
            return false;
        }
    }
}

bool ReadChildWithLocation(AssetGbxCursor& cursor, BlockMobilReadContext& context,
                           const BlockMobilPlacement& placement, bool requireChunkBoundary)
{
    namespace d = block_scene_node_detail;
    if (context.mobils == nullptr) {
        return false;
    }
    u32 nodeIndex = 0;
    if (!cursor.ReadNodeRef(nodeIndex)) {
        return false;
    }
    if (nodeIndex == AssetGbxCursor::NoneNodeIndex) {
        return true;
    }
    const std::size_t start = context.mobils->descriptors.size();
    const AssetGbxExternalRef* reference =
        context.header != nullptr ? context.header->FindExternalRef(nodeIndex) : nullptr;
    if (reference != nullptr && !ReadExternalMobilFile(context, *reference, placement, nullptr, 0)) {
        return false;
    }
    d::MarkChildren(context, start, false);
    return d::SearchLocation(cursor, context, start, requireChunkBoundary);
}

bool ReadNamedChildWithLocation(AssetGbxCursor& cursor, BlockMobilReadContext& context,
                                const BlockMobilPlacement& placement)
{
    namespace d = block_scene_node_detail;
    if (context.mobils == nullptr) {
        return false;
    }
    const std::size_t start = context.mobils->descriptors.size();
    u32 nodeIndex = 0;
    if (!cursor.ReadNodeRef(nodeIndex)) {
        return false;
    }
    const AssetGbxExternalRef* reference =
        context.header != nullptr ? context.header->FindExternalRef(nodeIndex) : nullptr;
    if (reference != nullptr && !ReadExternalMobilFile(context, *reference, placement, nullptr, 0)) {
        return false;
    }
    u32 two = 0;
    u32 none = 0;
    std::string name;
    if (!cursor.ReadNat32(two) || two != 2 || !cursor.ReadNat32(none) || none != 0xFFFFFFFFu ||
        !cursor.ReadMwIdText(&name, 64, nullptr)) {
        return false;
    }
    d::MarkChildren(context, start, d::IsTriggerChildName(name));
    return d::SearchLocation(cursor, context, start, false);
}

bool ReadSolidNode(AssetGbxCursor& cursor, BlockMobilReadContext& context, const BlockMobilPlacement& placement)
{
    namespace d = block_scene_node_detail;
    if (context.mobils == nullptr) {
        return false;
    }
    ++context.nesting;
    struct NestingGuard {
        u32& nesting;
        ~NestingGuard() { --nesting; }
    } guard{context.nesting};
    if (context.nesting > MaxBlockMobilNesting) {
        return false;
    }
    for (;;) {
        u32 chunkId = 0;
        if (!cursor.ReadNat32(chunkId)) {
            return false;
        }
        chunkId = RemapLegacySolidChunkId(chunkId);
        bool ok = true;
        switch (chunkId) {
        case AssetGbxCursor::EndMarker:
            return true;
        case 0x09005000u:
        case 0x09007161u:
            ok = cursor.Skip(4);
            break;
        case 0x0900500Du:
            ok = d::ReadTwoReferenceChunk(cursor, context, placement, false);
            break;
        case 0x0900500Eu:
            ok = cursor.Skip(64) && d::Resynchronise(cursor, context, placement);
            break;
        case 0x0900500Fu:
            ok = cursor.Skip(8);
            break;
        case 0x09005010u:
            ok = ReadMobilRef(cursor, context, placement, nullptr, EBlockMobilRefMode::InlineOnly, nullptr) &&
                 d::Resynchronise(cursor, context, placement);
            break;
        case 0x09005011u:
            ok = d::ReadTwoReferenceChunk(cursor, context, placement, true);
            break;
        case 0x09005012u:
            ok = cursor.Skip(1);
            break;
        case 0xFFFFFFFFu:
            break;
        default: {
            u32 marker = 0;
            if (!cursor.PeekNat32(marker) || marker != AssetGbxCursor::SkipMarker) {
                return true;
            }
            cursor.position += 4;
            ok = cursor.SkipSizedBlock();
            break;
        }
        }
        if (!ok) {
            return false;
        }
    }
}

bool ReadMotionNode(AssetGbxCursor& cursor, u32 nodeIndex, u32 classId, bool& changesLocations,
                    bool& usesInitialTransform)
{
    namespace d = block_scene_node_detail;
    if (cursor.header == nullptr || nodeIndex == AssetGbxCursor::NoneNodeIndex || nodeIndex == 0xFFFFFFFEu ||
        nodeIndex > cursor.header->nodeCount || !d::MotionWalk::IsAcceptedClass(classId)) {
        return false;
    }
    AssetGbxCursor copy = cursor;
    d::MotionWalk walk(copy, *cursor.header);
    try {
        if (!walk.Register(nodeIndex, classId) || !walk.Walk(nodeIndex, classId)) {
            return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    cursor = std::move(copy);
    changesLocations = walk.changedLocations || walk.usedInitialTransform;
    usesInitialTransform = walk.usedInitialTransform && !walk.changedLocations;
    return true;
}

}  // namespace DodoFormat
