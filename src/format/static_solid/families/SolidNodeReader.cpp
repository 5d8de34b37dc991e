/*
 * Handles a solid node one chunk at a time: ReadSolidNodeChunk looks the chunk id up in
 * kSolidChunks and runs the handler listed there, which moves the context's reader forward. Two of
 * the chunks produce a physical parameters record and three can link the solid to its root tree;
 * the others are only stepped over. Records go out through the context's pool writer, keyed by the
 * current node, so that index must be set before a chunk is read. A handler returns false when a
 * read or an add fails, while a missing tree counts as success.
 */
#include "format/archive/ids/PlugIds.h"
#include "format/static_solid/body/ArchiveBodyReader.h"
#include "format/static_solid/dispatch/ArchiveChunkContext.h"
#include "format/static_solid/dispatch/ArchiveFamilyReaders.h"
#include "format/static_solid/families/ArchiveChunkFields.h"
#include "format/static_solid/stream/ArchiveNodeRefTable.h"

// Solids: their mass properties and the reference to their root tree.

namespace DodoFormat {

namespace solid_node_reader_detail {

namespace F = ArchiveFields;
using PlugIds::Solid::Chunk;

constexpr float kLegacyFluidFriction = 0.1f;
constexpr float kLegacyResponseCoefficient = 0.3f;

// Stops at the first failed read and leaves the values before it written, so a caller must drop
// the whole array on false.
bool ReadFloats(ArchiveChunkContext& context, float* values, u32 count)
{
    for (u32 i = 0; i < count; ++i) {
        if (!context.reader->ReadFloat(values[i])) {
            return false;
        }
    }
    return true;
}

// All twelve floats are read before the record is touched, so a short stream leaves its centre and
// inertia as they were. Values 0 to 2 are the centre, 3 to 11 the matrix.
bool ReadCenterAndInertia(ArchiveChunkContext& context, ArchivePhysicalParametersRecord& record)
{
    GmMat3& inertia = record.impulseInertia;
    float values[12] = {};
    if (!ReadFloats(context, values, 12)) {
        return false;
    }
    record.localCenterOfMass = {values[0], values[1], values[2]};
    // The inertia is stored in memory order: column after column.
    inertia.basisX = {values[3], values[4], values[5]};
    inertia.basisY = {values[6], values[7], values[8]};
    inertia.basisZ = {values[9], values[10], values[11]};
    return true;
}

// The chunk id goes into the record, so a reader of the pool can still tell which parameter layout
// the values came from.
ArchivePhysicalParametersRecord NewParameters(const ArchiveChunkContext& context, u32 chunkId)
{
    ArchivePhysicalParametersRecord record;
    record.key = context.PoolWriter().Key(context.currentNodeIndex);
    record.chunkId = chunkId;
    return record;
}

// Two ignored words, then mass, centre and inertia; the rest is implied.
bool ReadLegacyParameters(ArchiveChunkContext& context, u32 chunkId)
{
    ArchivePhysicalParametersRecord record = NewParameters(context, chunkId);
    // The order of the conditions is the order in the stream: 8 bytes, one float of mass, then
    // twelve floats. Swapping two of them would read the wrong bytes without any error.
    if (!context.reader->Skip(8) || !context.reader->ReadFloat(record.mass) || !ReadCenterAndInertia(context, record)) {
        return false;
    }
    record.linearFluidFriction = kLegacyFluidFriction;
    record.physicalResponseCoefA = kLegacyResponseCoefficient;
    record.physicalResponseCoefB = kLegacyResponseCoefficient;
    return context.PoolWriter().Add<ArchivePool::PhysicalParameters>(record);
}

bool ReadParameters(ArchiveChunkContext& context, u32 chunkId)
{
    ArchivePhysicalParametersRecord record = NewParameters(context, chunkId);
    // Unlike the older layout there are no leading words, and three more floats follow the
    // inertia, sixteen in all. The record is added only once all of them are read.
    if (!context.reader->ReadFloat(record.mass) || !ReadCenterAndInertia(context, record)
        || !context.reader->ReadFloat(record.linearFluidFriction)
        || !context.reader->ReadFloat(record.physicalResponseCoefA)
        || !context.reader->ReadFloat(record.physicalResponseCoefB)) {
        return false;
    }
    return context.PoolWriter().Add<ArchivePool::PhysicalParameters>(record);
}

// An index that stands for no node is a valid answer: nothing is linked and the chunk still
// succeeds.
bool LinkTree(ArchiveChunkContext& context, u32 chunkId, u32 treeIndex)
{
    if (!IsArchiveNodeIndex(treeIndex)) {
        return true;
    }
    const ArchivePoolWriter writer = context.PoolWriter();
    return writer.Add<ArchivePool::SolidTreeLinks>(
        {writer.Key(context.currentNodeIndex), writer.Key(treeIndex), chunkId});
}

// Two words A and B lead the tree chunks; B announces a reference that is
// read and dropped, and A and B both set mean there is no tree.
struct TreeChunkHead {
    u32 a = 0;
    u32 b = 0;
    bool HasTree() const { return a == 0 || b == 0; }
};

// With A = 0 and B = 1 the stream holds the dropped reference and then the tree's; with A = 1 and
// B = 0 only the tree's; with both at 1 only the dropped one. The dropped reference must still be
// read, or the fields after it would be taken from the wrong place.
bool ReadTreeChunkHead(ArchiveChunkContext& context, TreeChunkHead& head)
{
    u32 dropped = 0;
    return context.reader->ReadU32(head.a) && context.reader->ReadU32(head.b)
        && (head.b == 0 || ReadChunkNodeRef(context, dropped));
}

// When the head rules out a tree, nothing more is read and the chunk is complete.
bool ReadTreeAfterHead(ArchiveChunkContext& context, u32 chunkId, const TreeChunkHead& head)
{
    u32 tree = NoArchiveNode;
    return !head.HasTree() || (ReadChunkNodeRef(context, tree) && LinkTree(context, chunkId, tree));
}

bool ReadTwoWordTree(ArchiveChunkContext& context, u32 chunkId)
{
    TreeChunkHead head;
    return ReadTreeChunkHead(context, head) && ReadTreeAfterHead(context, chunkId, head);
}

// After the head, a version x (3 reads as 1) and two words that announce
// the references of version 1.
bool ReadVersionedTree(ArchiveChunkContext& context, u32 chunkId)
{
    TreeChunkHead head;
    if (!ReadTreeChunkHead(context, head)) {
        return false;
    }
    // Without a tree the chunk ends at the head, so the version and its two words must not be
    // read.
    if (!head.HasTree()) {
        return true;
    }
    u32 version = 0;
    u32 y = 0;
    u32 z = 0;
    if (!context.reader->ReadU32(version) || !context.reader->ReadU32(y) || !context.reader->ReadU32(z)) {
        return false;
    }
    u32 tree = NoArchiveNode;
    u32 reference = NoArchiveNode;
    switch (version == 3 ? 1 : version) {
    case 0:
        // The reference is in the stream whatever B says, but it counts as the tree only when B is
        // 0; otherwise it is read and no link is made.
        if (!ReadChunkNodeRef(context, reference)) {
            return false;
        }
        tree = head.b == 0 ? reference : NoArchiveNode;
        break;
    case 1: {
        if (y != 0 && !ReadChunkNodeRef(context, tree)) {
            return false;
        }
        // With A = 0, B = 1 and y = 1 the first reference is read but not used, and setBack also
        // keeps the second from taking its place, so no link results. With y = 0 and z = 1 the
        // second reference becomes the tree. With B = 0 and both words set, the first wins unless
        // it is none.
        const bool setBack = head.a == 0 && head.b != 0 && y != 0;
        if (setBack) {
            tree = NoArchiveNode;
        }
        if (z != 0) {
            if (!ReadChunkNodeRef(context, reference)) {
                return false;
            }
            if (!IsArchiveNodeIndex(tree) && !setBack) {
                tree = reference;
            }
        }
        break;
    }
    case 2:
        if (!ReadChunkNodeRef(context, tree)) {
            return false;
        }
        break;
    default:
        return false;
    }
    return LinkTree(context, chunkId, tree);
}

// As the two-word tree chunk, but B announces a word C and, when C is set,
// the external reference D the solid lives in instead of a dropped reference.
bool ReadExternalTree(ArchiveChunkContext& context, u32 chunkId)
{
    TreeChunkHead head;
    if (!context.reader->ReadU32(head.a) || !context.reader->ReadU32(head.b)) {
        return false;
    }
    if (head.b != 0) {
        u32 c = 0;
        u32 external = NoArchiveNode;
        if (!context.reader->ReadU32(c)) {
            return false;
        }
        // C chooses how the next value is stored: a bare word when set, an ordinary node reference
        // when clear. In the second case the value is not used afterwards.
        if (c != 0 ? !context.reader->ReadU32(external) : !ReadChunkNodeRef(context, external)) {
            return false;
        }
        // Without a reference table, or when either index is none, the external link is passed
        // over and the chunk goes on. Only a refusal by the table itself fails it.
        if (c != 0 && context.nodeRefs != nullptr && IsArchiveNodeIndex(context.currentNodeIndex)
            && IsArchiveNodeIndex(external)
            && !context.nodeRefs->SetExternalReference(context.currentNodeIndex, external)) {
            return false;
        }
    }
    return ReadTreeAfterHead(context, chunkId, head);
}

// Each entry must consume exactly what its chunk holds, since the next chunk id is read right
// behind it. An entry without fields reads nothing but makes the id a known one.
constexpr auto kSolidChunks = MakeChunkTable<ArchiveChunkContext>({
    {Chunk(0x00), WalkChunk<F::Bytes(4)>},
    {Chunk(0x01), WalkChunk<>},
    {Chunk(0x02), WalkChunk<>},
    {Chunk(0x03), WalkChunk<>},
    {Chunk(0x04), WalkChunk<>},
    {Chunk(0x05), WalkChunk<>},
    {Chunk(0x06), ReadLegacyParameters},
    {Chunk(0x07), WalkChunk<F::Bytes(4)>},
    {Chunk(0x08), WalkChunk<>},
    {Chunk(0x09), WalkChunk<>},
    {Chunk(0x0A), ReadVersionedTree},
    {Chunk(0x0B), WalkChunk<F::Bytes(32)>},
    {Chunk(0x0C), WalkChunk<F::Bytes(72)>},
    {Chunk(0x0D), ReadTwoWordTree},
    {Chunk(0x0E), ReadParameters},
    {Chunk(0x0F), WalkChunk<F::Bytes(8)>},
    {Chunk(0x10), WalkChunk<F::NodeRef>},
    {Chunk(0x11), ReadExternalTree},
    {Chunk(0x12), WalkChunk<F::Bytes(1)>},
});

}  // namespace solid_node_reader_detail

// The reader and the node reference reader are tested once here, so the handlers use them without
// a test of their own. The reference table is not required, which is why ReadExternalTree checks
// for it.
bool ReadSolidNodeChunk(ArchiveChunkContext& context, u32, u32 chunkId)
{
    using namespace solid_node_reader_detail;
    return context.reader != nullptr && context.nodeRefReader != nullptr
        && ReadListedChunk(kSolidChunks, context, chunkId);
}

}  // namespace DodoFormat
