/*
 * Dispatches the chunks of four kinds of physics item node: the class id picks a table and the
 * chunk id picks the row that consumes the chunk. Most rows only move the stream past a fixed
 * layout, so a row with a wrong size leaves later reads at the wrong offset. Two handlers keep
 * what they read, storing it in the node-ref table under context.currentNodeIndex.
 * CreateStaticSolidModelRecord asks that table for the same data by the index of the placed model.
 */
#include "format/archive/ids/HmsIds.h"
#include "format/static_solid/body/ArchiveBodyReader.h"
#include "format/static_solid/dispatch/ArchiveChunkContext.h"
#include "format/static_solid/dispatch/ArchiveFamilyReaders.h"
#include "format/static_solid/families/ArchiveChunkFields.h"
#include "format/static_solid/stream/ArchiveNodeRefTable.h"

// Physics items: walked, except that an item leaves for the scene readers
// the node it refers to and its three item-property words.

namespace DodoFormat {

namespace item_node_reader_detail {

namespace F = ArchiveFields;

constexpr u32 kItemClass = HmsIds::Item::ClassId;
constexpr u32 kBodyClass = 0x06004000u;
// Nodes of this class share kBodyChunks, whose rows all carry ids based on kBodyClass.
constexpr u32 kBodyVariantClass = 0x06005000u;
constexpr u32 kLocatedItemClass = 0x0600C000u;
constexpr u32 kBodyItemClass = 0x0600D000u;
// ReadItemFamilyChunk does not accept this as a node class. Its first chunk id is listed in
// kBodyItemChunks, for nodes of class 0x0600D000.
constexpr u32 kBodyItemBase = 0x0600B000u;

constexpr u32 ItemChunk(u32 index)
{
    return kItemClass + index;
}

bool ReadReferencedNode(ArchiveChunkContext& context, u32)
{
    u32 referenced = 0;
    if (!ReadChunkNodeRef(context, referenced)) {
        return false;
    }
    // The reference has been consumed by now, so a walk without a node-ref table keeps its place
    // in the stream and succeeds; only the link is dropped.
    return context.nodeRefs == nullptr
        || context.nodeRefs->SetReferencedNode(context.currentNodeIndex, referenced);
}

// Two words and a half word, zero-extended.
bool ReadItemProperties(ArchiveChunkContext& context, u32)
{
    u32 first = 0;
    u32 second = 0;
    u16 third = 0;
    // The chain reads in stream order, 4, 4 and 2 bytes, and stops at the first failure, so a
    // partial triple never reaches the table.
    if (!context.reader->ReadU32(first) || !context.reader->ReadU32(second) || !context.reader->ReadU16(third)) {
        return false;
    }
    return context.nodeRefs == nullptr
        || context.nodeRefs->SetNodeItemProperties(context.currentNodeIndex, {first, second, third});
}

bool ReadFlaggedBytes(ArchiveChunkContext& context, u32)
{
    u32 flag = 0;
    // Any nonzero flag brings the extra bytes, not just 1: a flag of 0 makes a chunk of 4 bytes, a
    // flag of 2 one of 28.
    return context.reader->ReadU32(flag) && context.reader->Skip(flag != 0 ? 24 : 0);
}

constexpr auto kItemChunks = MakeChunkTable<ArchiveChunkContext>({
    {ItemChunk(0x00), WalkChunk<F::Bytes(16)>},
    {ItemChunk(0x01), ReadReferencedNode},
    {ItemChunk(0x02), WalkChunk<F::TaggedNodeRefList>},
    {ItemChunk(0x03), WalkChunk<F::Bytes(20)>},
    {ItemChunk(0x04), WalkChunk<F::Bytes(17)>},
    {ItemChunk(0x05), WalkChunk<F::Bytes(21)>},
    {ItemChunk(0x06), WalkChunk<F::Bytes(25)>},
    {ItemChunk(0x07), WalkChunk<F::Bytes(25)>},
    {ItemChunk(0x08), WalkChunk<F::Bytes(12)>},
    {ItemChunk(0x09), WalkChunk<F::Bytes(4)>},
    {ItemChunk(0x0A), WalkChunk<F::Bytes(8)>},
    {ItemChunk(0x0B), ReadItemProperties},
    {ItemChunk(0x0C), ReadItemProperties},
    {ItemChunk(0x0D), ReadItemProperties},
    {ItemChunk(0x0E), ReadItemProperties},
    {ItemChunk(0x0F), ReadItemProperties},
    {ItemChunk(0x10), ReadItemProperties},
    {ItemChunk(0x11), ReadItemProperties},
});

constexpr auto kBodyChunks = MakeChunkTable<ArchiveChunkContext>({
    {kBodyClass + 0x0, WalkChunk<F::Bytes(4)>},
    {kBodyClass + 0x1, WalkChunk<>},
    {kBodyClass + 0x2, WalkChunk<F::TaggedNodeRefList, F::Bytes(28)>},
    {kBodyClass + 0x3, ReadFlaggedBytes},
    {kBodyClass + 0x4, WalkChunk<F::NodeRef>},
    {kBodyClass + 0x5, WalkChunk<F::TaggedNodeRefList>},
    {kBodyClass + 0x6, WalkChunk<F::NodeRef>},
});

constexpr auto kLocatedItemChunks = MakeChunkTable<ArchiveChunkContext>({
    {kLocatedItemClass + 0x0, WalkChunk<F::Bytes(4), F::NodeRef>},
    {kLocatedItemClass + 0x1, WalkChunk<F::Bytes(4), F::NodeRef>},
    {kLocatedItemClass + 0x2, WalkChunk<F::Bytes(4), F::NodeRef, F::NodeRef>},
    {kLocatedItemClass + 0x3, WalkChunk<F::Bytes(4), F::NodeRef, F::NodeRef, F::NodeRef>},
});

constexpr auto kBodyItemChunks = MakeChunkTable<ArchiveChunkContext>({
    {kBodyItemBase, WalkChunk<F::Bytes(4)>},
    {kBodyItemClass + 0x0, WalkChunk<>},
    {kBodyItemClass + 0x1, WalkChunk<F::NodeRef>},
    {kBodyItemClass + 0x2, WalkChunk<F::Bytes(8)>},
    {kBodyItemClass + 0x3, WalkChunk<F::Bytes(12)>},
    {kBodyItemClass + 0x4, WalkChunk<F::Bytes(12)>},
    {kBodyItemClass + 0x5, WalkChunk<F::NodeRef, F::Bytes(8)>},
});

}  // namespace item_node_reader_detail

// The two readers are tested here once because the handlers use them without a test. nodeRefs may
// be null, which the two storing handlers allow for. A class outside the switch fails, since no
// table gives the layout of its chunks.
bool ReadItemFamilyChunk(ArchiveChunkContext& context, u32 classId, u32 chunkId)
{
    using namespace item_node_reader_detail;
    if (context.reader == nullptr || context.nodeRefReader == nullptr) {
        return false;
    }
    switch (classId) {
    case kItemClass:
        return ReadListedChunk(kItemChunks, context, chunkId);
    case kBodyClass:
    case kBodyVariantClass:
        return ReadListedChunk(kBodyChunks, context, chunkId);
    case kLocatedItemClass:
        return ReadListedChunk(kLocatedItemChunks, context, chunkId);
    case kBodyItemClass:
        return ReadListedChunk(kBodyItemChunks, context, chunkId);
    default:
        return false;
    }
}

}  // namespace DodoFormat
