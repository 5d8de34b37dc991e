/*
 * Reads the scene-object, solid and motion nodes inside a block's mobil data, adding mobil
 * descriptors for the references it meets and skipping the rest. Scene-object and solid bodies are
 * driven by chunk tables whose handlers share a NodeReader, while motion trees go through the
 * recursive MotionWalk, which only validates and skips. Child readers note the descriptor count
 * before reading an external file, so that everything appended afterwards can be marked and
 * located as that child's. Where a layout has bytes of unknown length, the readers scan ahead for
 * a recognisable word and seek to it. Failure is reported as false up the whole call chain.
 */
#include "format/assets/block_info/BlockSceneNodeReader.h"

#include "format/archive/ChunkTable.h"
#include "format/archive/ids/FunctionIds.h"
#include "format/archive/ids/MotionIds.h"
#include "format/archive/ids/PlugIds.h"
#include "format/archive/ids/SceneIds.h"
#include "format/assets/asset_gbx/AssetGbxCursor.h"
#include "format/assets/asset_gbx/AssetGbxHeader.h"
#include "format/assets/block_info/BlockSceneChunkIds.h"
#include "format/pack/PackHashedFileName.h"

#include <map>
#include <new>

namespace DodoFormat {

namespace block_scene_node_detail {

namespace fn = FunctionIds;
namespace motion = MotionIds;
namespace scene = SceneIds;
namespace solid = PlugIds::Solid;

constexpr u32 MaxSceneObjectCount = 0x100000u;
constexpr u32 MaxMotionCount = 0x100000u;
// The root node counts as depth 1 and reaching 64 fails, so a motion tree may be 63 nodes deep.
constexpr u32 MaxMotionDepth = 64;
constexpr u32 LocationSpan = 52;
constexpr u32 MaxResyncDistance = 64;
constexpr u32 SolidRefPathCapacity = 192;

// Callers look only where four bytes remain.
u32 WordAt(const AssetGbxCursor& cursor, u32 offset)
{
    u32 word = 0;
    cursor.PeekNat32At(offset, word);
    return word;
}

bool IsTriggerChildName(const std::string& name) { return name == "TriggerCheckpoint" || name == "TriggerFinishLine"; }

// Everything from start onwards was appended while the current child was read. The flags are only
// ever set here, so a trigger flag that a descriptor already carries survives a call with triggers
// false.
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
    const u32 first = cursor.Offset();
    // A candidate needs 56 bytes: the 52 of the location and the 4 of the word after it. Testing
    // at against Size() first keeps the unsigned subtraction from wrapping. The scan moves one
    // byte at a time, so the location need not be aligned.
    for (u32 at = first; at <= cursor.Size() && cursor.Size() - at >= 56; ++at) {
        // The starting position is accepted without a marker before it. Any later one must
        // directly follow an end marker when the caller asks for a chunk boundary, which cuts down
        // chance matches inside other data.
        if (requireChunkBoundary && at != first && (at < 4 || WordAt(cursor, at - 4) != AssetGbxCursor::EndMarker)) {
            continue;
        }
        const u32 following = WordAt(cursor, at + LocationSpan);
        if (following != AssetGbxCursor::EndMarker && !MatchesSceneObjectClassIds(following)) {
            continue;
        }
        cursor.Seek(at);
        std::array<float, 12> location{};
        // The reals are read through a temporary ByteCursor, so the cursor itself stays at the
        // start of the location and the chunk handlers can skip LocationSpan from there.
        if (!ByteCursor(cursor).ReadReals(location)) {
            return false;
        }
        std::vector<BlockMobilDescriptor>& descriptors = context.mobils->descriptors;
        // Only trigger descriptors store the location. For other children the search still
        // matters, because it places the cursor.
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

// The number of bytes that must follow a chunk id before Resynchronise trusts it at the current
// position. Zero means that the id alone is enough. The sizes of plainly skipped chunks have to
// agree with the SolidChunks table.
u32 SolidChunkFixedSize(u32 chunkId)
{
    switch (chunkId) {
    case solid::ClassId:
    case solid::TreeChunk:
    case solid::ForeignChunk:
        return 4;
    case solid::Chunk(0x0E):
        return 64;
    case solid::Chunk(0x0F):
    case solid::TwoReferenceSolidChunk:
        return 8;
    case solid::LastChunk:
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
    const u32 here = RemapLegacySolidChunkId(WordAt(cursor, cursor.Offset()));
    // The bytes left include the id itself, hence the minus 4, which cannot wrap after the check
    // above. Chunk 0x0E, for example, needs 68 bytes in all: 4 for the id and 64 of content.
    if (IsSolidChunkId(here) && cursor.Remaining() - 4 >= SolidChunkFixedSize(here)) {
        return true;
    }
    u32 found = 0;
    bool any = false;
    // Tries every byte offset from 1 to 64, since the unknown part need not be a multiple of four
    // bytes long. The nearest match wins.
    for (u32 i = 1; i <= MaxResyncDistance && cursor.Remaining() >= i + 4; ++i) {
        if (IsSolidChunkId(RemapLegacySolidChunkId(WordAt(cursor, cursor.Offset() + i)))) {
            found = cursor.Offset() + i;
            any = true;
            break;
        }
    }
    // Finding nothing is not an error. The cursor stays where it was and the chunk list reader
    // decides what to do with the word there.
    if (!any) {
        return true;
    }
    // The reference is recognised by the three words before the found id: 1, 1 and a node index.
    // With found at 100 they lie at 88, 92 and 96. These bytes may start before the cursor, and
    // the check for 12 keeps the offsets from wrapping below zero.
    if (found >= 12 && WordAt(cursor, found - 12) == 1 && WordAt(cursor, found - 8) == 1 && context.header != nullptr) {
        const AssetGbxExternalRef* reference = context.header->FindExternalRef(WordAt(cursor, found - 4));
        if (reference != nullptr && !reference->name.empty()) {
            std::string path;
            if (!context.header->ExternalRefPath(*reference, path, SolidRefPathCapacity)) {
                return false;
            }
            // An external file whose path is not a media solid path is passed over without failing
            // the read.
            if (IsMediaSolidPath(path.c_str()) && !AddSolidMobilDescriptor(context, placement, *reference, nullptr)) {
                return false;
            }
        }
    }
    // Stops on the chunk id, not after it, because the chunk list reader reads the id itself.
    cursor.Seek(found);
    return true;
}

// Reads two words and then one or two references, depending on which words are zero. With d
// nonzero a reference follows at once, and with c zero as well a second, inline one comes after
// it. With d zero there is just the inline one, whatever c is.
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
            // In the solid variant another word picks the form: zero is followed by an inline
            // reference, anything else by a node index that is looked up among the external
            // references. An index without an external entry is consumed and adds nothing.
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

// What the walk remembers about a motion node. keyCount and keysKnown are filled by the node's key
// list, and keysKnown tells an empty list from one not read yet.
struct MotionNodeInfo {
    u32 classId = 0;
    u32 keyCount = 0;
    bool keysKnown = false;
    // Names the key-tracks node that gives a key-values node its key count. The none index is
    // never registered, so looking it up fails until a source has been read.
    u32 keySource = AssetGbxCursor::NoneNodeIndex;
};

// Recursive reader for one motion tree. A node's body stands in the stream only at its first
// reference, so nodes_ records which indices were already met, and later references consume the
// index alone. Node information also lets a values chunk find the key count needed to compute its
// length.
class MotionWalk {
public:
    MotionWalk(AssetGbxCursor& cursor, const AssetGbxHeader& header) : cursor_(cursor), header_(header) {}

    bool Walk(u32 nodeIndex, u32 classId);
    bool changedLocations = false;  // a location-changer node
    bool usedInitialTransform = false;  // an initial-transform node

    static bool IsAcceptedClass(u32 classId)
    {
        switch (classId) {
        case fn::KeyTracks::ClassId:
        case fn::KeyValues::ClassId:
        case fn::KeyReals::ClassId:
        case motion::Group::ClassId:
        case motion::Blend::ClassId:
        case motion::Track::ClassId:
        case motion::LocationChanger::ClassId:
        case motion::InitialTransform::ClassId:
        case motion::InitialTransformChild::ClassId:
            return true;
        default:
            return false;
        }
    }

    // Must run before Walk for the same node. A reference back to a node that is still being read
    // then counts as known, which stops a cycle from recursing. Registering an index again
    // succeeds only with the same class.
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
        if (classId == motion::LocationChanger::ClassId) {
            changedLocations = true;
        }
        if (classId == motion::InitialTransform::ClassId) {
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

// Decides which chunks a class may hold, including those it shares with its base, such as the
// motion name. ReadChunk relies on this filter and picks its layout from the class and chunk
// together.
bool MotionWalk::Accepts(u32 classId, u32 chunkId)
{
    switch (classId) {
    case fn::KeyTracks::ClassId:
        return chunkId >= fn::KeyTracks::ClassId && chunkId <= fn::KeyTracks::KeysChunk;
    case fn::KeyValues::ClassId:
        return (chunkId >= fn::Func::Chunk(0x00) && chunkId <= fn::Func::NameChunk) || chunkId == fn::KeyValues::ClassId || chunkId == fn::KeyValues::ValuesChunk;
    case fn::KeyReals::ClassId:
        return (chunkId >= fn::Func::Chunk(0x00) && chunkId <= fn::Func::NameChunk) || chunkId == fn::KeyReals::ClassId;
    case motion::Group::ClassId:
        return chunkId == motion::Motion::NameChunk || chunkId == motion::Group::ClassId || chunkId == motion::Group::ChildrenChunkV1;
    case motion::Blend::ClassId:
        return chunkId == motion::Blend::ClassId;
    case motion::Track::ClassId:
        return chunkId == motion::Motion::NameChunk || (chunkId >= motion::Track::ClassId && chunkId <= motion::Track::KeysWithValueChunk);
    case motion::LocationChanger::ClassId:
        return chunkId == motion::LocationChanger::ClassId;
    case motion::InitialTransform::ClassId:
        return chunkId == motion::Motion::NameChunk || chunkId == motion::InitialTransform::ClassId || chunkId == motion::InitialTransform::SourceChunkV1;
    case motion::InitialTransformChild::ClassId:
        // This class stores its data under the chunk id of InitialTransform, not under its own
        // class id.
        return chunkId == motion::InitialTransform::ClassId;
    default:
        return false;
    }
}

bool MotionWalk::Walk(u32 nodeIndex, u32 classId)
{
    ++depth_;
    // Restores the depth on every return path, so sibling nodes do not add up towards the limit.
    struct DepthGuard {
        u32& depth;
        ~DepthGuard() { --depth; }
    } guard{depth_};
    if (depth_ >= MaxMotionDepth) {
        return false;
    }
    while (cursor_.Remaining() >= 4) {
        u32 chunkId = 0;
        // Only peeked, so that a chunk this node does not own stays unread for the caller.
        cursor_.PeekNat32(chunkId);
        if (chunkId == AssetGbxCursor::EndMarker) {
            cursor_.Skip(4);
            return true;
        }
        if (!Accepts(classId, chunkId)) {
            const u32 sceneChunkId = RemapLegacySceneChunkId(chunkId);
            const bool sceneChunk = IsSceneObjectSkippedChunk(sceneChunkId) || IsSceneObjectReadChunk(sceneChunkId) ||
                                    IsSceneMobilSkippedChunk(sceneChunkId) || IsSceneMobilReadChunk(sceneChunkId);
            // The root node may end without an end marker when a known scene chunk comes next, and
            // that chunk is left for the scene reader. A nested node gets no such leave and must
            // close with its own marker.
            return depth_ == 1 && sceneChunk;
        }
        cursor_.Skip(4);
        if (!ReadChunk(nodeIndex, classId, chunkId)) {
            return false;
        }
    }
    // Running out of data before an end marker is a failure, even between two complete chunks.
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
    // No body follows a none reference, an external file or a node already met, so the index is
    // all there is to consume.
    if (nodeIndex == AssetGbxCursor::NoneNodeIndex || header_.FindExternalRef(nodeIndex) != nullptr ||
        nodes_.count(nodeIndex) != 0) {
        return true;
    }
    // The largest accepted index is nodeCount itself.
    if (nodeIndex > header_.nodeCount) {
        return false;
    }
    // A first reference to an inline node is followed by its class id and body. The class is
    // checked before registering, so nodes_ holds only classes that Walk can read.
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

// Skips a counted list of key ids, each followed by its own counted list of 4-byte values when
// withValues is set. The limit of 0x100000 keeps values * 4 at 4 MiB or less, well inside 32 bits.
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
    // Stored only after the whole list was skipped, so keysKnown never describes a partly read
    // list.
    MotionNodeInfo& info = nodes_[nodeIndex];
    info.keyCount = count;
    info.keysKnown = true;
    return true;
}

// The order is an optional source reference, key and curve sub-chunks up to an end marker, a fixed
// tail, and a counted list of references.
bool MotionWalk::ReadTrack(u32 chunkId)
{
    if (chunkId == motion::Track::KeysWithSourceChunk && !NestedReference()) {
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
        // The sub-chunks carry no length of their own, so each size must be known here. An
        // unlisted id fails the read because there is no way to find where it ends.
        switch (sub) {
        case motion::TrackKeys::KeysChunk:
        case motion::TrackCurves::CurveChunkV2:
            length = 16;
            break;
        case motion::TrackKeys::KeysChunkV1:
        case motion::TrackCurves::CurveChunkV3:
            length = 20;
            break;
        case motion::TrackKeys::KeysChunkV2:
            length = 24;
            break;
        case motion::TrackCurves::CurveChunk:
            length = 8;
            break;
        case motion::TrackCurves::CurveChunkV1:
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
    // The short-circuit order follows the stream: 4 bytes, one more word for KeysWithValueChunk
    // alone, then an id.
    if (!cursor_.Skip(4) || (chunkId == motion::Track::KeysWithValueChunk && !Nat32(value)) || !cursor_.SkipMwId()) {
        return false;
    }
    u32 count = 0;
    return Nat32(count) && count <= MaxMotionCount && NestedReferences(count);
}

bool MotionWalk::ReadChunk(u32 nodeIndex, u32 classId, u32 chunkId)
{
    u32 count = 0;
    if (classId == fn::KeyTracks::ClassId) {
        if (chunkId == fn::KeyTracks::KeysChunk) {
            return ReadKeyList(nodeIndex, false);
        }
        if (!Nat32(count) || count > MaxMotionCount) {
            return false;
        }
        for (u32 i = 0; i < count; ++i) {
            // The two older layouts differ only in how an entry is named, by a sized block or by
            // an id. Both add 4 bytes per entry and end in a key list with values.
            const bool entry = chunkId == fn::KeyTracks::ClassId ? cursor_.SkipSizedBlock() : cursor_.SkipMwId();
            if (!entry || !cursor_.Skip(4)) {
                return false;
            }
        }
        return ReadKeyList(nodeIndex, true);
    }
    if (classId == fn::KeyValues::ClassId || classId == fn::KeyReals::ClassId) {
        switch (chunkId) {
        case fn::Func::Chunk(0x00):
            return cursor_.SkipSizedBlock();
        case fn::Func::PositionsChunk:
        case fn::KeyReals::ClassId:
            return Nat32(count) && count <= MaxMotionCount && cursor_.Skip(count * 4);
        case fn::Func::Chunk(0x02):
            return cursor_.Skip(8);
        case fn::Func::NameChunk:
            return cursor_.SkipMwId();
        case fn::KeyValues::ClassId: {
            u32 source = 0;
            if (!NestedReference(&source)) {
                return false;
            }
            const auto found = nodes_.find(source);
            // The source must be a key-tracks node whose key list is already read. An inline one
            // was walked to its end inside NestedReference, while a none or external reference has
            // no entry in nodes_ and fails here.
            if (found == nodes_.end() || found->second.classId != fn::KeyTracks::ClassId || !found->second.keysKnown) {
                return false;
            }
            nodes_[nodeIndex].keySource = source;
            return true;
        }
        case fn::KeyValues::ValuesChunk: {
            const auto self = nodes_.find(nodeIndex);
            if (self == nodes_.end()) {
                return false;
            }
            // Depends on the chunk that stored keySource having come earlier in the same node. In
            // the reverse order the length could not be computed.
            const auto source = nodes_.find(self->second.keySource);
            if (source == nodes_.end() || !source->second.keysKnown) {
                return false;
            }
            if (!Nat32(count) || count > MaxMotionCount) {
                return false;
            }
            // Each value holds 28 bytes for every key, so 1000 values over 5 keys give 5000
            // entries and 140000 bytes. Both factors may reach 0x100000, so the product is formed
            // in 64 bits and checked before it is narrowed for Skip.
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
    // The motion classes that accept a name share this layout. The function classes returned above
    // and never get here.
    if (chunkId == motion::Motion::NameChunk) {
        return cursor_.SkipMwId();
    }
    switch (classId) {
    case motion::Group::ClassId:
        return Nat32(count) && count <= MaxMotionCount && NestedReferences(count);
    case motion::Blend::ClassId:
        return NestedReferences(3);
    case motion::Track::ClassId:
        if (chunkId == motion::Track::ClassId || chunkId == motion::Track::NamedTargetChunk) {
            // The word acts as a flag, not as a length: any nonzero value means exactly one
            // reference.
            if (!Nat32(count) || (count != 0 && !NestedReference())) {
                return false;
            }
            return chunkId == motion::Track::ClassId || cursor_.SkipMwId();
        }
        return ReadTrack(chunkId);
    case motion::LocationChanger::ClassId:
    case motion::InitialTransformChild::ClassId:
        return NestedReference();
    case motion::InitialTransform::ClassId:
        // After the reference come 16 bytes in the first version (12 and 4) and 24 in the later
        // one (12 and 12). InitialTransformChild above has the same chunk id but stops after the
        // reference.
        return NestedReference() && cursor_.Skip(12) && cursor_.Skip(chunkId == motion::InitialTransform::ClassId ? 4 : 12);
    default:
        return false;
    }
}

// The chunks of scene-object and solid nodes, with what a chunk needs to
// add the mobils it names.
struct NodeReader {
    AssetGbxCursor& cursor;
    BlockMobilReadContext& context;
    const BlockMobilPlacement& placement;
};

// ReadChildWithLocation stops at the start of the location, so the span is skipped here. A none
// reference returns without a search, and its 52 bytes are skipped just the same.
bool ReadLocatedChild(NodeReader& r, u32)
{
    return ReadChildWithLocation(r.cursor, r.context, r.placement, true) && r.cursor.Skip(LocationSpan);
}

bool ReadChildOrNamedChild(NodeReader& r, u32)
{
    // Zero selects the plain child and any other value the named one, whose name can mark it as a
    // trigger. Both forms end in a location.
    u32 named = 0;
    return r.cursor.ReadNat32(named) &&
           (named == 0 ? ReadChildWithLocation(r.cursor, r.context, r.placement, true)
                       : ReadNamedChildWithLocation(r.cursor, r.context, r.placement)) &&
           r.cursor.Skip(LocationSpan);
}

bool SkipName(NodeReader& r, u32 chunkId)
{
    return r.cursor.SkipMwId() && (chunkId != scene::ListedSceneObject::NameWithEightBytesChunk || r.cursor.Skip(8));
}

template <u32 Size>
bool SkipFixed(NodeReader& r, u32)
{
    return r.cursor.Skip(Size);
}

constexpr auto SceneObjectChunks = MakeChunkTable<NodeReader>({
    {scene::LocatedChild::ChildChunk, ReadLocatedChild},
    {scene::ListedSceneObject::ChildChunk, ReadLocatedChild},
    {scene::LocatedChild::Chunk(0x01), SkipFixed<28>},
    {scene::LocatedChild::Chunk(0x02), SkipFixed<4>},
    {scene::ListedSceneObject::ChildOrNamedChildChunk, ReadChildOrNamedChild},
    {scene::ListedSceneObject::NameWithEightBytesChunk, SkipName},
    {scene::ListedSceneObject::NameChunk, SkipName},
});

bool ReadTwoReferences(NodeReader& r, u32 chunkId)
{
    return ReadTwoReferenceChunk(r.cursor, r.context, r.placement, chunkId == solid::TwoReferenceSolidChunk);
}

bool SkipAndResynchronise(NodeReader& r, u32)
{
    // The 64 bytes are the known part of chunk 0x0E. What follows varies, so the next chunk has to
    // be searched for.
    return r.cursor.Skip(64) && Resynchronise(r.cursor, r.context, r.placement);
}

bool ReadTree(NodeReader& r, u32)
{
    return ReadMobilRef(r.cursor, r.context, r.placement, nullptr, EBlockMobilRefMode::InlineOnly, nullptr) &&
           Resynchronise(r.cursor, r.context, r.placement);
}

// The chunk id that stands for no chunk carries nothing.
bool ReadNothing(NodeReader&, u32) { return true; }

constexpr auto SolidChunks = MakeChunkTable<NodeReader>({
    {solid::ClassId, SkipFixed<4>},
    {solid::ForeignChunk, SkipFixed<4>},
    {solid::TwoReferenceChunk, ReadTwoReferences},
    {solid::Chunk(0x0E), SkipAndResynchronise},
    {solid::Chunk(0x0F), SkipFixed<8>},
    {solid::TreeChunk, ReadTree},
    {solid::TwoReferenceSolidChunk, ReadTwoReferences},
    {solid::LastChunk, SkipFixed<1>},
    {0xFFFFFFFFu, ReadNothing},
});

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
        // An entry has a body to read here only if the listed scene-object class id follows its
        // index. Since that word is just peeked, any other value stays in place as the start of
        // the next entry or chunk.
        if (nodeIndex == AssetGbxCursor::NoneNodeIndex || !cursor.PeekNat32(next) ||
            next != SceneIds::ListedSceneObject::ClassId) {
            continue;
        }
        cursor.Skip(4);
        if (!ReadSceneObjectNode(cursor, context, placement)) {
            return false;
        }
    }
    return true;
}

bool ReadSceneObjectNode(AssetGbxCursor& cursor, BlockMobilReadContext& context, const BlockMobilPlacement& placement)
{
    block_scene_node_detail::NodeReader reader{cursor, context, placement};
    return ReadChunkList(cursor, reader, block_scene_node_detail::SceneObjectChunks);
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
    // Taken before the external file is read, because the count afterwards would no longer show
    // which descriptors came from this child.
    const std::size_t start = context.mobils->descriptors.size();
    const AssetGbxExternalRef* reference =
        context.header != nullptr ? context.header->FindExternalRef(nodeIndex) : nullptr;
    if (reference != nullptr && !ReadExternalMobilFile(context, *reference, placement, nullptr, 0)) {
        return false;
    }
    // Marking comes before the search, since SearchLocation gives the location only to descriptors
    // flagged as triggers.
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
    // The name is preceded by the fixed words 2 and 0xFFFFFFFF. Anything else means the layout is
    // not the expected one, and the read fails.
    if (!cursor.ReadNat32(two) || two != 2 || !cursor.ReadNat32(none) || none != 0xFFFFFFFFu ||
        !cursor.ReadMwIdText(&name, 64, nullptr)) {
        return false;
    }
    d::MarkChildren(context, start, d::IsTriggerChildName(name));
    // No boundary is required here, so any byte offset whose following word fits can be taken as
    // the location.
    return d::SearchLocation(cursor, context, start, false);
}

bool ReadSolidNode(AssetGbxCursor& cursor, BlockMobilReadContext& context, const BlockMobilPlacement& placement)
{
    namespace d = block_scene_node_detail;
    if (context.mobils == nullptr) {
        return false;
    }
    // The counter lives in the shared context, so solid nodes read inside other solid nodes add up
    // across calls. The guard is set before the limit check, so a refused node gives its count
    // back too.
    ++context.nesting;
    struct NestingGuard {
        u32& nesting;
        ~NestingGuard() { --nesting; }
    } guard{context.nesting};
    if (context.nesting > MaxBlockMobilNesting) {
        return false;
    }
    d::NodeReader reader{cursor, context, placement};
    // Passing the remap lets ids numbered under another class find their handlers in the table.
    return ReadChunkList(cursor, reader, d::SolidChunks, {EUnlistedChunk::SkipMarkedElseEnd, RemapLegacySolidChunkId});
}

bool ReadMotionNode(AssetGbxCursor& cursor, u32 nodeIndex, u32 classId, bool& changesLocations,
                    bool& usesInitialTransform)
{
    namespace d = block_scene_node_detail;
    if (cursor.Header() == nullptr || nodeIndex == AssetGbxCursor::NoneNodeIndex || nodeIndex == 0xFFFFFFFEu ||
        nodeIndex > cursor.Header()->nodeCount || !d::MotionWalk::IsAcceptedClass(classId)) {
        return false;
    }
    // The walk runs on a copy, and the caller's cursor takes over the new position only after the
    // whole tree was accepted. The two output flags are likewise left alone on failure.
    AssetGbxCursor copy = cursor;
    d::MotionWalk walk(copy, *cursor.Header());
    try {
        // The root is registered first, so a nested reference back to it is treated as known and
        // not read as a second inline body.
        if (!walk.Register(nodeIndex, classId) || !walk.Walk(nodeIndex, classId)) {
            return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    cursor = std::move(copy);
    // Either kind of node counts as changing locations, but the initial transform is reported only
    // when no location changer was met. A tree with both yields true and false, one with just an
    // initial transform yields true and true.
    changesLocations = walk.changedLocations || walk.usedInitialTransform;
    usesInitialTransform = walk.usedInitialTransform && !walk.changedLocations;
    return true;
}

}  // namespace DodoFormat
