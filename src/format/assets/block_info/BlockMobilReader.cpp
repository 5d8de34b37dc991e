/*
 * Walks the mobil references of a block-info file and appends descriptors for the solids it
 * reaches, tagged with the slot being filled. The readers call each other recursively: a reference
 * leads to ReadMobilNode, which follows an external file, records an external solid or enters an
 * inline scene mobil, whose chunks hold further references. They share one BlockMobilReadContext,
 * whose block path, header and mobil list have to be set before reading starts. Nothing is rolled
 * back on failure, so the cursor and the mobil list may be left partly advanced.
 */
#include "format/assets/block_info/BlockMobilReader.h"

#include "engine/core/math/GmNat3.h"
#include "format/archive/ChunkTable.h"
#include "format/archive/ids/HmsIds.h"
#include "format/archive/ids/MotionIds.h"
#include "format/archive/ids/PlugIds.h"
#include "format/archive/ids/SceneIds.h"
#include "format/assets/AssetFileLimits.h"
#include "format/assets/asset_gbx/AssetGbxCursor.h"
#include "format/assets/asset_gbx/AssetGbxHeader.h"
#include "format/assets/block_info/BlockSceneChunkIds.h"
#include "format/assets/block_info/BlockSceneNodeReader.h"
#include "format/assets/block_info/BlockUnitInfoReader.h"
#include "format/pack/CPlugFilePack.h"
#include "format/pack/PackHashedFileName.h"

#include <limits>
#include <new>
#include <vector>

namespace DodoFormat {

namespace block_mobil_reader_detail {

// Counts above these two limits are rejected before their loop starts, so a corrupt count cannot
// cause billions of iterations.
constexpr u32 MaxVariantCount = 0x10000u;
constexpr u32 MaxMobilCount = 0x10000u;
constexpr u32 BackReferenceIndex = 0xFFFFFFFEu;
constexpr u32 SceneMobilClassId = SceneIds::SceneMobil::ClassId;
constexpr u32 ExternalPathCapacity = 512;
constexpr u32 RefPathCapacity = 192;
constexpr u32 HashedNameCapacity = 512;
constexpr u32 MobilNameCapacity = 64;

// The comparison is exact and case-sensitive, and an empty name is not a trigger.
bool IsTriggerName(const std::string& name) { return name == "TriggerCheckpoint" || name == "TriggerFinishLine"; }

// Bounds the recursion of nested and external mobils.
class NestingScope {
public:
    // The count rises even past the limit, so callers test TooDeep after construction, and the
    // destructor lowers it again on every return path. Level 64 is still accepted, level 65 is
    // not.
    explicit NestingScope(BlockMobilReadContext& context) : context_(context) { ++context_.nesting; }
    ~NestingScope() { --context_.nesting; }
    NestingScope(const NestingScope&) = delete;
    NestingScope& operator=(const NestingScope&) = delete;
    bool TooDeep() const { return context_.nesting > MaxBlockMobilNesting; }

private:
    BlockMobilReadContext& context_;
};

// The item chunk of a scene mobil: its trigger's solid and item properties.
struct ItemReader {
    AssetGbxCursor& cursor;
    BlockMobilReadContext& context;
    const BlockMobilPlacement& placement;
    // Becomes present only once the properties chunk has read its three words.
    BlockMobilTriggerRecord record;
};

// Passing the record lets properties that were read earlier reach the new descriptor. While the
// record is not present, AddSolidMobilDescriptor ignores it.
bool ReadItemSolid(ItemReader& r, u32)
{
    return ReadMobilRef(r.cursor, r.context, r.placement, &r.record, EBlockMobilRefMode::Solid, nullptr);
}

// Handles the opposite chunk order: descriptors already added for this block and slot receive the
// properties afterwards. The third word takes 16 bits in the file and is widened to 32.
bool ReadItemProperties(ItemReader& r, u32)
{
    BlockMobilTriggerRecord& record = r.record;
    u32 low = 0;
    if (!r.cursor.ReadNat32(record.words[0]) || !r.cursor.ReadNat32(record.words[1]) || !r.cursor.ReadNat16(low)) {
        return false;
    }
    record.words[2] = low;
    record.present = true;
    for (BlockMobilDescriptor& descriptor : r.context.mobils->descriptors) {
        // A record that is not a trigger leaves the trigger descriptors of its slot alone, so a
        // plain item cannot replace a trigger's words. A trigger record overwrites both kinds.
        if (descriptor.blockPath == *r.context.blockPath && descriptor.placement == r.placement &&
            (!descriptor.isTrigger || record.isTrigger)) {
            descriptor.hasItemProperties = true;
            descriptor.itemWords = record.words;
            descriptor.isTrigger = record.isTrigger;
        }
    }
    return true;
}

constexpr auto ItemChunks = MakeChunkTable<ItemReader>({
    {HmsIds::Item::SolidChunk, ReadItemSolid},
    {HmsIds::Item::PropertiesChunk, ReadItemProperties},
});

bool ReadTriggerChunk(AssetGbxCursor& cursor, BlockMobilReadContext& context, const BlockMobilPlacement& placement,
                      const std::string& mobilName)
{
    ItemReader reader{cursor, context, placement, {}};
    reader.record.isTrigger = IsTriggerName(mobilName);
    return ReadChunkList(cursor, reader, ItemChunks, {EUnlistedChunk::SkipMarkedElseEnd});
}

// Tells whether the last four bytes of the data still belong to the chunk list.
bool IsFinalSceneMobilWord(u32 word)
{
    return word == AssetGbxCursor::EndMarker || IsSceneMobilChunkId(word);
}

}  // namespace block_mobil_reader_detail

// Both limits are checked before anything is subtracted, so the counters cannot wrap and a refused
// file costs nothing. With 64 MiB available, a 40 MiB file leaves 24 MiB. A second one of that
// size is refused and sets spent, which then stays set even if a smaller file is accepted later.
bool ExternalMobilBudget::Take(u64 fileSize)
{
    if (readsLeft == 0 || fileSize > bytesLeft) {
        spent = true;
        return false;
    }
    --readsLeft;
    bytesLeft -= fileSize;
    return true;
}

bool ReadMobilVariantList(AssetGbxCursor& cursor, BlockMobilReadContext& context, u32 family, BlockMobilCounts& counts)
{
    namespace d = block_mobil_reader_detail;
    // The family picks one of the two rows of counts, so 2 and above would index outside the
    // array.
    if (context.header == nullptr || context.mobils == nullptr || family > 1) {
        return false;
    }
    u32 variantCount = 0;
    if (!cursor.ReadNat32(variantCount) || variantCount > d::MaxVariantCount) {
        return false;
    }
    for (u32 variant = 0; variant < variantCount; ++variant) {
        u32 mobilCount = 0;
        if (!cursor.ReadNat32(mobilCount) || mobilCount > d::MaxMobilCount) {
            return false;
        }
        // A row of counts holds 64 variants. Later variants are still parsed to keep the cursor in
        // step with the data, but they are neither counted nor registered.
        if (variant < 64) {
            counts[family][variant] = mobilCount;
        }
        for (u32 index = 0; index < mobilCount; ++index) {
            u32 nodeIndex = 0;
            if (!cursor.ReadNodeRef(nodeIndex)) {
                return false;
            }
            const BlockMobilPlacement placement{family, variant, index};
            if (nodeIndex != AssetGbxCursor::NoneNodeIndex) {
                // The node count itself is a valid index: with 10 nodes, index 10 passes and 11
                // fails.
                if (nodeIndex == d::BackReferenceIndex || nodeIndex > context.header->nodeCount) {
                    return false;
                }
                // External nodes are not registered, so each slot that names the same file reads
                // it again and gets its own descriptors. An inline node shows its class id right
                // after the reference. If slots 0 and 1 both name node 7 and only the first
                // carries the body, the first is registered and the second becomes a link to it.
                // The peek leaves the class id for ReadMobilNode.
                if (context.header->FindExternalRef(nodeIndex) == nullptr && variant < 64) {
                    u32 next = 0;
                    const bool inlineSceneMobil = cursor.PeekNat32(next) && next == d::SceneMobilClassId;
                    if (!RegisterMobilPlacement(*context.mobils, nodeIndex, placement, inlineSceneMobil)) {
                        return false;
                    }
                }
            }
            if (!ReadMobilNode(cursor, nodeIndex, context, placement, nullptr, EBlockMobilRefMode::Mobil, nullptr)) {
                return false;
            }
        }
    }
    return true;
}

// Expects the node reference to be consumed already. The class id is only peeked at first and is
// skipped for the classes handled here, so a reference without a known body leaves the cursor
// where it was and succeeds. The trigger record is used for external references only, and motion
// is written only in InlineOnly mode.
bool ReadMobilNode(AssetGbxCursor& cursor, u32 nodeIndex, BlockMobilReadContext& context,
                   const BlockMobilPlacement& placement, const BlockMobilTriggerRecord* trigger, EBlockMobilRefMode mode,
                   BlockMobilMotionFlags* motion)
{
    namespace d = block_mobil_reader_detail;
    if (nodeIndex == AssetGbxCursor::NoneNodeIndex) {
        return true;
    }
    const AssetGbxExternalRef* external =
        context.header != nullptr ? context.header->FindExternalRef(nodeIndex) : nullptr;
    if (external != nullptr) {
        switch (mode) {
        case EBlockMobilRefMode::Mobil:
            return ReadExternalMobilFile(context, *external, placement, trigger, 0);
        case EBlockMobilRefMode::Solid:
            return AddSolidMobilDescriptor(context, placement, *external, trigger);
        case EBlockMobilRefMode::RequiredSceneMobil:
            return ReadExternalMobilFile(context, *external, placement, trigger, d::SceneMobilClassId);
        // An external reference is passed over without opening its file, unless a track's class id
        // follows it.
        case EBlockMobilRefMode::InlineOnly: {
            u32 next = 0;
            if (!cursor.PeekNat32(next) || next != MotionIds::Track::ClassId) {
                return true;
            }
            // Leaves only the inner switch, so the track is read below like an inline node.
            break;
        }
        }
    }
    u32 classId = 0;
    if (!cursor.PeekNat32(classId)) {
        // Data that ends right after the reference is acceptable unless a scene mobil has to be
        // there.
        return mode != EBlockMobilRefMode::RequiredSceneMobil;
    }
    if (mode == EBlockMobilRefMode::RequiredSceneMobil && classId != d::SceneMobilClassId) {
        return false;
    }
    switch (classId) {
    // The unit info is parsed only to move the cursor past it, and its offset is dropped.
    case AssetGbxCursor::UnitInfoClassId: {
        cursor.Skip(4);
        GmNat3 offset;
        return ReadBlockUnitInfoBody(cursor, offset, nullptr);
    }
    case MotionIds::Group::ClassId:
    case MotionIds::Track::ClassId:
    case MotionIds::InitialTransform::ClassId: {
        cursor.Skip(4);
        // Local flags keep the caller's value unchanged when the motion node fails to read.
        BlockMobilMotionFlags flags;
        if (!ReadMotionNode(cursor, nodeIndex, classId, flags.changesLocations, flags.collisionUsesInitialTransform)) {
            return false;
        }
        if (mode == EBlockMobilRefMode::InlineOnly && motion != nullptr) {
            *motion = flags;
        }
        return true;
    }
    case PlugIds::Solid::ClassId:
        cursor.Skip(4);
        return ReadSolidNode(cursor, context, placement);
    case d::SceneMobilClassId:
        cursor.Skip(4);
        return ReadSceneMobilNode(cursor, context, placement);
    default:
        return true;
    }
}

bool ReadMobilRef(AssetGbxCursor& cursor, BlockMobilReadContext& context, const BlockMobilPlacement& placement,
                  const BlockMobilTriggerRecord* trigger, EBlockMobilRefMode mode, BlockMobilMotionFlags* motion)
{
    u32 nodeIndex = 0;
    return cursor.ReadNodeRef(nodeIndex) && ReadMobilNode(cursor, nodeIndex, context, placement, trigger, mode, motion);
}

bool ReadExternalMobilFile(BlockMobilReadContext& context, const AssetGbxExternalRef& reference,
                           const BlockMobilPlacement& placement, const BlockMobilTriggerRecord* trigger,
                           u32 requiredClass)
{
    namespace d = block_mobil_reader_detail;
    // With requiredClass 0 the reference is optional, so an unnamed reference, an absent pack or,
    // further down, an unrelated path succeeds and adds nothing. With a class given, each of these
    // fails.
    if (reference.name.empty() || context.header == nullptr || context.header->pack == nullptr ||
        context.mobils == nullptr) {
        return requiredClass == 0;
    }
    std::string path;
    if (!context.header->ExternalRefPath(reference, path, d::ExternalPathCapacity)) {
        return false;
    }
    // A solid needs no file access here, because its descriptor is built from the reference alone.
    // It can never stand in for a required scene mobil.
    if (IsMediaSolidPath(path.c_str())) {
        return requiredClass == 0 && AddSolidMobilDescriptor(context, placement, reference, trigger);
    }
    if (!IsMobilPath(path.c_str())) {
        return requiredClass == 0;
    }
    const CPlugFilePack& pack = *context.header->pack;
    std::vector<char> hashed(d::HashedNameCapacity, '\0');
    if (!HashedMobilPackFileName(path.c_str(), hashed.data(), hashed.size())) {
        return false;
    }
    const CPlugFilePack::FileEntry* entry = pack.FindFile(hashed.data());
    // A file absent from the pack is tolerated when useFile is 0, even for a required class.
    // ReadPylonSourceRefs notices that case because no descriptor was added.
    if (entry == nullptr) {
        return reference.useFile == 0;
    }
    // The declared size is charged before extraction and is not given back if the extraction
    // fails.
    if (!context.externalReads.Take(entry->size)) {
        return false;
    }
    std::vector<u8> bytes;
    if (!pack.ExtractEntry(*entry, bytes, MaxAssetFileBytes)) {
        if (reference.useFile != 0) {
            return false;
        }
        // With useFile 0 a failed extraction is forgiven as long as the stored bytes lie within
        // the pack. An entry reaching past the end of the pack still fails.
        const u64 end = static_cast<u64>(pack.DataStart()) + entry->offset + entry->StoredSize();
        return end <= pack.Size();
    }
    if (bytes.empty() || bytes.size() > std::numeric_limits<u32>::max()) {
        return false;
    }
    // ReadSceneMobilNode opens a scope of its own, so every external file that is entered takes
    // two of the 64 levels, which limits a chain to 32 files.
    d::NestingScope scope(context);
    if (scope.TooDeep()) {
        return false;
    }
    AssetGbxHeader header;
    if (!ParseAssetGbxHeader(header, bytes.data(), static_cast<u32>(bytes.size())) ||
        (requiredClass != 0 && header.classId != requiredClass) ||
        !header.AttachEnvironmentFromPath(context.header->pack, path)) {
        return false;
    }
    AssetGbxCursor cursor(bytes.data(), static_cast<u32>(bytes.size()), header);
    const AssetGbxHeader* const outerHeader = context.header;
    // Node indices and external references inside the file refer to its own header. The outer
    // header has to be back before returning, because the caller goes on reading the outer file
    // and this one is a local.
    context.header = &header;
    const bool read = ReadSceneMobilNode(cursor, context, placement);
    context.header = outerHeader;
    return read;
}

bool AddSolidMobilDescriptor(BlockMobilReadContext& context, const BlockMobilPlacement& placement,
                             const AssetGbxExternalRef& reference, const BlockMobilTriggerRecord* trigger)
{
    namespace d = block_mobil_reader_detail;
    // An unnamed reference or an incomplete context adds nothing and still counts as success.
    if (context.blockPath == nullptr || context.header == nullptr || context.mobils == nullptr ||
        reference.name.empty()) {
        return true;
    }
    try {
        BlockMobilDescriptor descriptor;
        if (!context.header->ExternalRefPathOrEmpty(reference, descriptor.refPath, d::RefPathCapacity)) {
            return false;
        }
        // Other paths leave solidName empty, and ReadHelperMobilRefs relies on that to pass over
        // such descriptors.
        if (!descriptor.refPath.empty() && IsMediaSolidPath(descriptor.refPath.c_str())) {
            std::vector<char> hashed(d::HashedNameCapacity, '\0');
            if (!HashedSolidPackFileName(descriptor.refPath.c_str(), hashed.data(), hashed.size())) {
                return false;
            }
            descriptor.solidName = hashed.data();
        }
        descriptor.blockPath = *context.blockPath;
        descriptor.placement = placement;
        descriptor.useFile = reference.useFile;
        if (trigger != nullptr && trigger->present) {
            descriptor.itemWords = trigger->words;
            descriptor.hasItemProperties = true;
            descriptor.isTrigger = trigger->isTrigger;
        }
        descriptor.refName = reference.name;
        context.mobils->descriptors.push_back(std::move(descriptor));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Reads chunks until the end marker, the end of the data or an unknown chunk that cannot be
// skipped, and all three count as success. Motion flags are collected along the way and applied
// after the loop, so the motion chunk may come before or after the chunks that add descriptors.
bool ReadSceneMobilNode(AssetGbxCursor& cursor, BlockMobilReadContext& context, const BlockMobilPlacement& placement)
{
    namespace d = block_mobil_reader_detail;
    if (context.mobils == nullptr || context.blockPath == nullptr) {
        return false;
    }
    d::NestingScope scope(context);
    if (scope.TooDeep()) {
        return false;
    }
    // Descriptors from this position on were added by this mobil or by mobils nested in it. An
    // index stays usable when the vector reallocates, unlike an iterator.
    const std::size_t start = context.mobils->descriptors.size();
    std::string name;
    BlockMobilMotionFlags motion;
    while (cursor.Remaining() > 0) {
        u32 word = 0;
        // A last word that is neither the end marker nor a scene mobil chunk id is not part of the
        // list and stays unread.
        if (cursor.Remaining() == 4 && cursor.PeekNat32(word) && !d::IsFinalSceneMobilWord(word)) {
            break;
        }
        u32 chunkId = 0;
        if (!cursor.ReadNat32(chunkId)) {
            return false;
        }
        // Legacy ids are mapped first, so the cases below need to list only the current ones.
        chunkId = RemapLegacySceneChunkId(chunkId);
        if (chunkId == AssetGbxCursor::EndMarker) {
            break;
        }
        bool ok = true;
        bool stop = false;
        switch (chunkId) {
        case SceneIds::SceneObject::NameChunk:
            ok = cursor.ReadMwIdText(&name, d::MobilNameCapacity, nullptr);
            break;
        case SceneIds::SceneObject::MotionChunk: {
            BlockMobilMotionFlags flags;
            ok = ReadMobilRef(cursor, context, placement, nullptr, EBlockMobilRefMode::InlineOnly, &flags);
            // Flags accumulate, so a second motion chunk cannot clear what an earlier one set.
            motion.changesLocations = motion.changesLocations || flags.changesLocations;
            motion.collisionUsesInitialTransform =
                motion.collisionUsesInitialTransform || flags.collisionUsesInitialTransform;
            break;
        }
        case SceneIds::SceneMobil::SceneObjectsChunk:
            ok = ReadSceneObjectList(cursor, context, placement);
            break;
        case SceneIds::SceneMobil::ItemChunk:
            // Uses the name read so far. An item chunk that precedes the name chunk sees an empty
            // name and is not taken for a trigger.
            ok = d::ReadTriggerChunk(cursor, context, placement, name);
            break;
        case SceneIds::SceneMobil::SolidChunk:
            ok = ReadMobilRef(cursor, context, placement, nullptr, EBlockMobilRefMode::InlineOnly, nullptr);
            break;
        default: {
            u32 marker = 0;
            // Without the skip marker the length of an unknown chunk cannot be known, so reading
            // stops here. The flag is needed because a break would leave only the switch.
            if (!cursor.ReadNat32(marker) || marker != AssetGbxCursor::SkipMarker) {
                stop = true;
            } else {
                ok = cursor.SkipSizedBlock();
            }
            break;
        }
        }
        if (!ok) {
            return false;
        }
        if (stop) {
            break;
        }
    }
    std::vector<BlockMobilDescriptor>& descriptors = context.mobils->descriptors;
    for (std::size_t i = start; i < descriptors.size(); ++i) {
        // Flags are only ever set, so a nested mobil keeps its own and gains those of the mobils
        // around it.
        if (motion.changesLocations) {
            descriptors[i].motionChangesLocations = true;
        }
        if (motion.collisionUsesInitialTransform) {
            descriptors[i].collisionUsesInitialTransform = true;
        }
    }
    return true;
}

// Skips one leading word, then reads the ground, air and, if asked for, common helper in that
// order. Each helper registers its descriptors under its own family kind, with variant and index
// 0.
bool ReadHelperMobilRefs(AssetGbxCursor& cursor, BlockMobilReadContext& context, bool withCommon,
                         BlockHelperMobilPaths& paths)
{
    if (context.mobils == nullptr || !cursor.Skip(4)) {
        return false;
    }
    const u32 kinds[3] = {GroundHelperMobilKind, AirHelperMobilKind, CommonHelperMobilKind};
    std::string found[3];
    const u32 kindCount = withCommon ? 3 : 2;
    for (u32 k = 0; k < kindCount; ++k) {
        const std::size_t start = context.mobils->descriptors.size();
        if (!ReadMobilRef(cursor, context, BlockMobilPlacement{kinds[k], 0, 0}, nullptr, EBlockMobilRefMode::Mobil,
                          nullptr)) {
            return false;
        }
        for (std::size_t i = start; i < context.mobils->descriptors.size(); ++i) {
            // One helper may add several descriptors, and the first with a hashed solid name
            // supplies the path. If there is none, the path becomes empty.
            if (!context.mobils->descriptors[i].solidName.empty()) {
                found[k] = context.mobils->descriptors[i].solidName;
                break;
            }
        }
    }
    paths.ground = std::move(found[0]);
    paths.air = std::move(found[1]);
    // Without a common helper in the chunk, the caller's common path keeps its previous value.
    if (withCommon) {
        paths.common = std::move(found[2]);
    }
    return true;
}

// Resolves the three pylon references to slots, reusing a slot where the node is already known and
// reading the mobil otherwise. For references 12, 12 and 15, all new, the first is read into kind
// 5, the second shares that slot, and the third is read into kind 7.
bool ReadPylonSourceRefs(AssetGbxCursor& cursor, BlockMobilReadContext& context,
                         std::array<std::optional<BlockMobilPlacement>, 3>& sources)
{
    namespace d = block_mobil_reader_detail;
    if (context.header == nullptr || context.mobils == nullptr) {
        return false;
    }
    std::array<std::optional<BlockMobilPlacement>, 3> slots;
    std::array<u32, 3> indices{AssetGbxCursor::NoneNodeIndex, AssetGbxCursor::NoneNodeIndex,
                               AssetGbxCursor::NoneNodeIndex};
    u32 referenced = 0;
    for (u32 j = 0; j < 3; ++j) {
        u32 nodeIndex = 0;
        if (!cursor.ReadNodeRef(nodeIndex)) {
            return false;
        }
        indices[j] = nodeIndex;
        if (nodeIndex == AssetGbxCursor::NoneNodeIndex) {
            continue;
        }
        ++referenced;
        if (nodeIndex == d::BackReferenceIndex || nodeIndex > context.header->nodeCount) {
            return false;
        }
        bool copied = false;
        // A repeated index has no second body in the data, so it takes over the slot found for the
        // earlier reference.
        for (u32 k = 0; k < j; ++k) {
            if (indices[k] == nodeIndex) {
                if (!slots[k]) {
                    return false;
                }
                slots[j] = slots[k];
                copied = true;
                break;
            }
        }
        if (copied) {
            continue;
        }
        const bool external = context.header->FindExternalRef(nodeIndex) != nullptr;
        if (!external) {
            // An inline scene mobil registered earlier, for instance by a variant list, already
            // has its descriptors, so only its slot is taken and nothing is read.
            const std::optional<BlockMobilPlacement> known = FindMobilPlacement(*context.mobils, nodeIndex);
            if (known) {
                slots[j] = known;
                continue;
            }
        }
        const BlockMobilPlacement placement{FirstPylonMobilKind + j, 0, 0};
        // Registering as inline fails for an index that is already registered, so a node first
        // seen as something other than a scene mobil is rejected here.
        if (!external && !RegisterMobilPlacement(*context.mobils, nodeIndex, placement, true)) {
            return false;
        }
        const std::size_t start = context.mobils->descriptors.size();
        // A successful read is not enough, because optional content can be passed over silently. A
        // source has to add at least one descriptor.
        if (!ReadMobilNode(cursor, nodeIndex, context, placement, nullptr, EBlockMobilRefMode::RequiredSceneMobil,
                           nullptr) ||
            context.mobils->descriptors.size() <= start) {
            return false;
        }
        slots[j] = placement;
    }
    // Sources come as a full set or not at all. Repeats count as references, so 12, 12, 15 gives 3
    // and passes, while 12, none, 15 gives 2 and fails. The caller's array is written only after
    // this check.
    if (referenced != 0 && referenced != 3) {
        return false;
    }
    sources = slots;
    return true;
}

}  // namespace DodoFormat
