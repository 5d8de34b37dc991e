/*
 * Reads tree node chunks: a chunk id is looked up in a constexpr table, and the function found
 * there consumes the chunk from the shared reader and writes what it keeps to the archive's pools
 * under the key of the current node. ReadTreeNodeChunk checks the stream-side pointers once, tries
 * the table of the subclass, then falls back on the table of the base tree. A node reference can
 * parse another node inline, so the readers gather their values in locals and add pool records
 * only after the chunk's bytes have been read.
 */
#include "engine/core/nod/CMwId.h"
#include "format/static_solid/body/ArchiveBodyReader.h"
#include "format/static_solid/dispatch/ArchiveChunkContext.h"
#include "format/static_solid/dispatch/ArchiveFamilyReaders.h"
#include "format/static_solid/families/ArchiveChunkFields.h"
#include "format/static_solid/stream/ArchiveMwIdTable.h"
#include "format/static_solid/stream/ArchiveParseReport.h"

#include <array>
#include <new>
#include <string>
#include <vector>

// Plug trees and their two subclasses: child lists, identifiers, state
// flags with locations, and the nodes a tree refers to.

namespace DodoFormat {

namespace tree_node_reader_detail {

namespace F = ArchiveFields;
using Slot = ArchiveTreeReferencesRecord::Slot;

// A chunk id is a class id plus a small index: kTreeClass with index 0x1A gives 0x0904F01A.
constexpr u32 kTreeClass = 0x0904F000u;
constexpr u32 kLodTreeClass = 0x09015000u;
constexpr u32 kTreeVariantClass = 0x09062000u;

constexpr u32 TreeChunk(u32 index)
{
    return kTreeClass + index;
}
// These ids lie outside the range of kTreeClass, but they are listed in kTreeChunks and so are
// accepted for the subclasses too.
constexpr u32 TreeLocationChunk(u32 index)
{
    return 0x09050000u + index;
}

// Stored in each child link, so that the two sorts of child list stay distinguishable in the one
// ChildLinks pool.
constexpr u32 kOrdinaryChildren = 0;
constexpr u32 kLevelOfDetailChildren = 1;
// Stored in the state record: a flag state has decoded a whole word, a location state knows only
// whether a location is used.
constexpr u32 kFlagStateKind = 0;
constexpr u32 kLocationStateKind = 1;
// Bit 2 of a flag word: the tree uses a location, which follows.
constexpr u32 kLocationBit = 1u << 2;

// The bit of the flag word behind each member of CPlugTree::SFlags.
struct FlagBit {
    bool CPlugTree::SFlags::*member;
    u32 bit;
};
// Bits 1, 9, 10 and 13 have no member here, so they are dropped on decoding even where a rule
// forces them. The order of the rows does not matter, since each carries its own bit number.
constexpr std::array<FlagBit, 13> kFlagBits = {{
    {&CPlugTree::SFlags::groupingBoundary, 0},
    {&CPlugTree::SFlags::visible, 3},
    {&CPlugTree::SFlags::requiresMatchingShaderState, 4},
    {&CPlugTree::SFlags::requiresMatchingMaterialState, 5},
    {&CPlugTree::SFlags::modelInstance, 6},
    {&CPlugTree::SFlags::collisionEnabled, 7},
    {&CPlugTree::SFlags::groupingMarker, 8},
    {&CPlugTree::SFlags::pickableVisual, 11},
    {&CPlugTree::SFlags::renderBeforeFidParametrization, 12},
    {&CPlugTree::SFlags::castsShadows, 14},
    {&CPlugTree::SFlags::rooted, 15},
    {&CPlugTree::SFlags::locationDirty, 16},
    {&CPlugTree::SFlags::usesLocation, 2},
}};

// Expects a word that has already been through its FlagWordRule. For 0xE800, bits 11, 14 and 15
// set pickableVisual, castsShadows and rooted, bit 13 has no member, and the other members become
// false.
CPlugTree::SFlags DecodeTreeFlags(u32 word)
{
    CPlugTree::SFlags flags;
    for (const FlagBit& flag : kFlagBits) {
        flags.*flag.member = (word & (1u << flag.bit)) != 0;
    }
    return flags;
}

// Fills in the key itself, so callers leave it unset; they call this last, when the location and
// any references have been read.
bool AddTreeState(ArchiveChunkContext& context, ArchiveTreeStateRecord& record)
{
    const ArchivePoolWriter writer = context.PoolWriter();
    record.key = writer.Key(context.currentNodeIndex);
    return writer.Add<ArchivePool::TreeStates>(record);
}

// How a flag chunk normalises its word before it is decoded.
struct FlagWordRule {
    // Bits of the stored word that survive; the others are cleared before force is applied.
    u32 keep;
    // Bits set whatever was stored, so a member behind one of them is true for each tree read
    // through the rule.
    u32 force;
    // Bit 14 (casts shadows) is set when the stored word has it clear.
    bool invertShadowBit;
    // Bytes between the word and the location.
    u32 gap;
};

// The rule is a template argument, which requires FlagWordRule to keep public members only. Traced
// for chunk 0x10 with a stored word of 0x4004: keep leaves 0x0004, force makes it 0xA804, and as
// bit 14 was stored set it stays clear in the result. The tree then casts no shadow, and bit 2
// says that a location follows. A stored 0 gives 0xE800 instead: shadow on, no location.
template <FlagWordRule Rule>
bool ReadFlagState(ArchiveChunkContext& context, u32 chunkId)
{
    constexpr u32 shadowBit = 1u << 14;
    u32 stored = 0;
    if (!context.reader->ReadU32(stored) || !context.reader->Skip(Rule.gap)) {
        return false;
    }
    u32 word = (stored & Rule.keep) | Rule.force;
    // Tests the stored word, not the masked one: the keep mask 0x19FFF of chunk 0x10 has already
    // removed bit 14 from word.
    if (Rule.invertShadowBit && (stored & shadowBit) == 0) {
        word |= shadowBit;
    }
    ArchiveTreeStateRecord record;
    record.chunkId = chunkId;
    record.kind = kFlagStateKind;
    record.flags = DecodeTreeFlags(word);
    // This bit decides how many bytes the chunk has, so a rule whose keep or force altered bit 2
    // would shift all the reading after it.
    record.hasLocation = (word & kLocationBit) != 0;
    if (record.hasLocation && !ReadChunkLocation(context, record.location)) {
        return false;
    }
    return AddTreeState(context, record);
}

// A word that tells whether a location follows; the flags keep their defaults.
template <u32 DroppedReferences>
bool ReadLocationState(ArchiveChunkContext& context, u32 chunkId)
{
    u32 usesLocation = 0;
    ArchiveTreeStateRecord record;
    record.chunkId = chunkId;
    record.kind = kLocationStateKind;
    if (!context.reader->ReadU32(usesLocation)
        || (usesLocation != 0 && !ReadChunkLocation(context, record.location))) {
        return false;
    }
    // The references are not kept, but they must still go through the node reference reader: one
    // may carry a whole node inline, so it has no fixed width to skip.
    for (u32 i = 0; i < DroppedReferences; ++i) {
        u32 dropped = 0;
        if (!ReadChunkNodeRef(context, dropped)) {
            return false;
        }
    }
    record.hasLocation = usesLocation != 0;
    record.flags.usesLocation = usesLocation != 0;
    return AddTreeState(context, record);
}

// The references a chunk stores, in the order of their slots.
template <Slot... Slots>
bool ReadTreeReferences(ArchiveChunkContext& context, u32 chunkId)
{
    // Slots the chunk does not store keep NoArchiveNode. Chunk 0x0E, for example, fills visual,
    // shader and surface and leaves material and the fifth slot at none.
    std::array<u32, Slot::SlotCount> indices;
    indices.fill(NoArchiveNode);
    constexpr std::array<Slot, sizeof...(Slots)> read = {Slots...};
    // Follows the order of the template arguments, which is the order in the stream and need not
    // be the numeric order of the slots.
    for (const Slot slot : read) {
        if (!ReadChunkNodeRef(context, indices[slot])) {
            return false;
        }
    }
    const ArchivePoolWriter writer = context.PoolWriter();
    ArchiveTreeReferencesRecord record;
    record.key = writer.Key(context.currentNodeIndex);
    for (u32 slot = 0; slot < Slot::SlotCount; ++slot) {
        record.slots[slot] = writer.Key(indices[slot]);
    }
    record.chunkId = chunkId;
    if (!writer.Add<ArchivePool::TreeReferences>(record)) {
        return false;
    }
    // A tree with a surface gets a second record, in a pool of its own; without one, the
    // references record alone is enough.
    const StaticSolidNodeKey surface = record.slots[Slot::Surface];
    return !surface.IsValid() || writer.Add<ArchivePool::TreeSurfaceLinks>({record.key, surface});
}

// Children are linked once the whole list is read, after the records of
// the children parsed inline on the way.
bool LinkChildren(ArchiveChunkContext& context, const std::vector<u32>& children, u32 kind)
{
    const ArchivePoolWriter writer = context.PoolWriter();
    for (const u32 child : children) {
        // Indices outside the node range are passed over without an error. When an Add fails, the
        // links added before it remain in the pool.
        if (IsArchiveNodeIndex(child)
            && !writer.Add<ArchivePool::ChildLinks>({writer.Key(context.currentNodeIndex), writer.Key(child), kind})) {
            return false;
        }
    }
    return true;
}

// The references other than none, in order; each may carry a word before it.
// The list grows as children are read: nested trees each declare a count,
// and only the bytes read prove one.
bool ReadChildReferences(ArchiveChunkContext& context, u32 count, u32 leadingBytes, std::vector<u32>& children)
{
    try {
        for (u32 i = 0; i < count; ++i) {
            u32 child = 0;
            if (!context.reader->Skip(leadingBytes) || !ReadChunkNodeRef(context, child)) {
                return false;
            }
            // Dropping the empty references makes the list shorter than count, a difference the
            // two callers treat differently when they add to the tree sum.
            if (child != NoArchiveNode) {
                children.push_back(child);
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool ReadChildren(ArchiveChunkContext& context, u32)
{
    u32 count = 0;
    std::vector<u32> children;
    if (!context.reader->Skip(4) || !ReadChunkCount(context, MaxArchiveListCount, count)
        || !ReadChildReferences(context, count, 0, children)) {
        return false;
    }
    // Adds the declared count, empty references included: a list of 3 with one empty adds 3 here,
    // while the level-of-detail reader would add 2.
    context.report->AddToTreeSum(count);
    return LinkChildren(context, children, kOrdinaryChildren);
}

// Differs from ReadChildren in layout: there is no word before the count, but there are 4 bytes
// before each reference.
bool ReadLevelOfDetailChildren(ArchiveChunkContext& context, u32)
{
    u32 count = 0;
    std::vector<u32> children;
    if (!ReadChunkCount(context, MaxArchiveListCount, count) || !ReadChildReferences(context, count, 4, children)) {
        return false;
    }
    // Counts only the references kept, unlike ReadChildren.
    context.report->AddToTreeSum(static_cast<u32>(children.size()));
    return LinkChildren(context, children, kLevelOfDetailChildren);
}

// The tree's identifier and the name it came with; a second identifier
// follows a reference that is not none.
bool ReadIdentifier(ArchiveChunkContext& context, u32)
{
    CMwId id;
    std::string name;
    u32 reference = 0;
    try {
        if (!ReadArchiveMwIdInto(*context.idTable, *context.reader, &id)) {
            return false;
        }
        // The name is copied now because the reads below use the same table, and a later
        // identifier could replace its last name.
        if (context.idTable->HasLastName()) {
            name = context.idTable->LastName();
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!ReadChunkNodeRef(context, reference)
        || (reference != NoArchiveNode && !SkipArchiveMwId(*context.idTable, *context.reader))) {
        return false;
    }
    const ArchivePoolWriter writer = context.PoolWriter();
    // Without an active pool the chunk has still been consumed in full, so the stream stays in
    // step and the read counts as a success.
    if (!writer.IsActive() || !IsArchiveNodeIndex(context.currentNodeIndex)) {
        return true;
    }
    return writer.pools->SetNodeInstanceId(writer.Key(context.currentNodeIndex), id, name);
}

// Rows with an empty WalkChunk accept the chunk with no fields. The four flag rows differ only in
// their rule: 0x18 has 4 bytes between word and location, and 0x1A does not force bit 11, so there
// the stored bit decides pickableVisual.
constexpr auto kTreeChunks = MakeChunkTable<ArchiveChunkContext>({
    {TreeChunk(0x00), WalkChunk<>},
    {TreeChunk(0x01), WalkChunk<>},
    {TreeChunk(0x02), WalkChunk<>},
    {TreeChunk(0x03), WalkChunk<>},
    {TreeChunk(0x04), WalkChunk<>},
    {TreeChunk(0x05), WalkChunk<>},
    {TreeChunk(0x06), ReadChildren},
    {TreeChunk(0x07), WalkChunk<>},
    {TreeChunk(0x08), WalkChunk<>},
    {TreeChunk(0x09), WalkChunk<>},
    {TreeChunk(0x0A), WalkChunk<>},
    {TreeChunk(0x0B), WalkChunk<>},
    {TreeChunk(0x0C), WalkChunk<>},
    {TreeChunk(0x0D), ReadIdentifier},
    {TreeChunk(0x0E), ReadTreeReferences<Slot::Visual, Slot::Shader, Slot::Surface>},
    {TreeChunk(0x0F), WalkChunk<>},
    {TreeChunk(0x10), ReadFlagState<FlagWordRule{0x19FFFu, 0xA800u, true, 0}>},
    {TreeChunk(0x11), WalkChunk<F::NodeRef>},
    {TreeChunk(0x12), ReadTreeReferences<Slot::Visual, Slot::Shader, Slot::Surface, Slot::Fifth>},
    {TreeChunk(0x13), WalkChunk<>},
    {TreeChunk(0x14), ReadTreeReferences<Slot::Visual, Slot::Shader, Slot::Material, Slot::Surface, Slot::Fifth>},
    {TreeChunk(0x15), WalkChunk<>},
    {TreeChunk(0x16), ReadTreeReferences<Slot::Visual, Slot::Shader, Slot::Surface, Slot::Fifth>},
    {TreeChunk(0x17), WalkChunk<>},
    {TreeChunk(0x18), ReadFlagState<FlagWordRule{0x1FFFFu, 0x2800u, false, 4}>},
    {TreeChunk(0x19), ReadFlagState<FlagWordRule{0xFFFFFFFFu, 0x2800u, false, 0}>},
    {TreeChunk(0x1A), ReadFlagState<FlagWordRule{0xFFFFFFFFu, 0x2000u, false, 0}>},
    {TreeLocationChunk(0x00), WalkChunk<F::NodeRef>},
    {TreeLocationChunk(0x01), ReadLocationState<2>},
    {TreeLocationChunk(0x02), ReadLocationState<0>},
    {TreeLocationChunk(0x03), ReadTreeReferences<Slot::Surface>},
});

constexpr auto kTreeVariantChunks = MakeChunkTable<ArchiveChunkContext>({
    {kTreeVariantClass + 0x00, WalkChunk<>},
    {kTreeVariantClass + 0x01, WalkChunk<>},
    {kTreeVariantClass + 0x02, WalkChunk<>},
    {kTreeVariantClass + 0x03, WalkChunk<>},
    {kTreeVariantClass + 0x04, WalkChunk<F::NodeRef>},
});

constexpr auto kLodTreeChunks = MakeChunkTable<ArchiveChunkContext>({
    {kLodTreeClass + 0x00, WalkChunk<>},
    {kLodTreeClass + 0x01, WalkChunk<>},
    {kLodTreeClass + 0x02, ReadLevelOfDetailChildren},
});

}  // namespace tree_node_reader_detail

bool ReadTreeNodeChunk(ArchiveChunkContext& context, u32 classId, u32 chunkId)
{
    using namespace tree_node_reader_detail;
    if (!IsArchiveTreeClass(classId) || context.reader == nullptr || context.idTable == nullptr
        || context.nodeRefReader == nullptr || context.report == nullptr) {
        return false;
    }
    // The subclass table is consulted with Find first, because a subclass node also carries chunks
    // of the base tree. For kLodTreeClass, 0x09015002 is found here and links level-of-detail
    // children, while 0x0904F006 is not and goes on to kTreeChunks.
    if (classId == kTreeVariantClass && kTreeVariantChunks.Find(chunkId) != nullptr) {
        return ReadListedChunk(kTreeVariantChunks, context, chunkId);
    }
    if (classId == kLodTreeClass && kLodTreeChunks.Find(chunkId) != nullptr) {
        return ReadListedChunk(kLodTreeChunks, context, chunkId);
    }
    return ReadListedChunk(kTreeChunks, context, chunkId);
}

}  // namespace DodoFormat
