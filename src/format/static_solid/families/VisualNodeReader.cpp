/*
 * Reads visuals and index buffers, recording where the vertex and index bytes lie rather than
 * decoding them. ReadVertexStreams creates the record and stores it twice, as the pending visual
 * in the family state and in the Visuals pool. ReadVertexAndIndexArrays and ReadIndexBuffer then
 * fill in the pending copy and push it to the pool through ReplacePendingVisual. The vertex arrays
 * depend on the flags and vertex count read earlier, so that order of chunks is required. An index
 * buffer that is a node of its own is only skipped.
 */
#include "format/archive/GbxChunkMarkers.h"
#include "format/static_solid/body/ArchiveBodyReader.h"
#include "format/static_solid/chunks/ArchiveClassTables.h"
#include "format/static_solid/dispatch/ArchiveChunkContext.h"
#include "format/static_solid/dispatch/ArchiveFamilyReaders.h"
#include "format/static_solid/families/ArchiveChunkFields.h"
#include "format/static_solid/families/PlugNodeReaders.h"
#include "format/static_solid/families/VisualVertexDecoding.h"
#include "format/static_solid/stream/ArchiveFamilyState.h"
#include "format/static_solid/stream/ArchiveParseReport.h"
#include "format/static_solid/stream/StaticSolidArchiveStreamInterfaces.h"

#include <new>

// Visuals: a vertex-stream chunk starts the stream's pending visual and its
// pool-10 record; the vertex and index chunks that follow complete both.

namespace DodoFormat {

namespace visual_node_reader_detail {

namespace F = ArchiveFields;

constexpr u32 kVisualBase = 0x09006000u;
constexpr u32 kVisual3DBase = 0x0902C000u;
constexpr u32 kIndexedVisualBase = 0x0906A000u;
constexpr u32 kIndexBufferClass = 0x09057000u;
// This class stores 8 more bytes per vertex than its flags tell.
constexpr u32 kWideVertexClass = 0x09010000u;
// Added to the stride for the wide class; without it the vertex array would end too early and the
// index counts would be read from vertex data.
constexpr u32 kWideVertexExtraBytes = 8;

// At the widest stream, 16 bytes per vertex, this limit gives 0x10000000 bytes, which still fits
// in a u32.
constexpr u32 kMaxVertexCount = 0x1000000u;
// The largest count whose size in 2-byte indices, 0xFFFFFFFE, still fits in a u32.
constexpr u32 kMaxIndexCount = 0x7FFFFFFFu;
constexpr u32 kTrailingEntryWidth = 20;

constexpr u32 VisualChunk(u32 index)
{
    return kVisualBase + index;
}
constexpr u32 Visual3DChunk(u32 index)
{
    return kVisual3DBase + index;
}

// Returns a reference into state shared by the whole stream, so writes through it remain visible
// to later chunks. The family state must not be null, which ReadVisualChunk checks.
PendingVisual& Pending(ArchiveChunkContext& context)
{
    return context.familyState->pendingVisual;
}

// Without an archive there is no pool to update and the pending copy alone is kept, which counts
// as success.
bool ReplacePendingVisual(ArchiveChunkContext& context)
{
    return context.archive == nullptr || context.archive->Pools().ReplaceVisual(Pending(context).record);
}

// Builds the record in a local, so a chunk that fails in its header, streams or bounds leaves the
// previous pending visual as it was.
bool ReadVertexStreams(ArchiveChunkContext& context, u32)
{
    ArchiveBodyReader& reader = *context.reader;
    u32 flags = 0;
    u32 streamCount = 0;
    u32 vertexCount = 0;
    u32 reserved = 0;
    // All four words are read before the limits are tested; a reserved word other than 0 is
    // refused.
    if (!reader.ReadU32(flags) || !reader.ReadU32(streamCount) || !reader.ReadU32(vertexCount)
        || !reader.ReadU32(reserved) || streamCount > MaxArchiveListCount || vertexCount > kMaxVertexCount
        || reserved != 0) {
        return false;
    }
    ArchiveVisualRecord record;
    try {
        for (u32 i = 0; i < streamCount; ++i) {
            u32 type = 0;
            if (!reader.ReadU32(type)) {
                return false;
            }
            // The low byte of the type is the component count less 2, and the higher bits are
            // ignored. A type of 0x101 gives 3 components, thus 12 bytes per vertex and 1200 bytes
            // for 100 vertices. Low bytes above 2 are refused.
            const u32 componentCount = (type & 0xFFu) + 2;
            if (componentCount > 4) {
                return false;
            }
            ArchiveVertexStreamSpan stream{componentCount, {}};
            if (!SkipChunkArray(context, vertexCount, componentCount * 4, stream.span)) {
                return false;
            }
            record.streams.push_back(stream);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    if ((flags & VisualUnusedFlagBits) != 0) {
        return false;
    }
    for (float& value : record.bounds) {
        if (!reader.ReadFloat(value)) {
            return false;
        }
    }
    // The key ties the pool record to the current node; the pending copy carries the same key into
    // the later replacements.
    record.key = context.PoolWriter().Key(context.currentNodeIndex);
    record.flags = flags;
    record.vertexCount = vertexCount;
    PendingVisual& pending = Pending(context);
    try {
        // Copying the record also copies its list of streams, which can run out of memory, hence
        // the second try block.
        pending.record = record;
    } catch (const std::bad_alloc&) {
        return false;
    }
    pending.present = true;
    if (context.archive != nullptr && !context.PoolWriter().Add<ArchivePool::Visuals>(record)) {
        return false;
    }
    // A counted list of 20-byte entries closes the chunk. It is consumed but not recorded.
    u32 trailing = 0;
    return ReadChunkCount(context, MaxArchiveLongCount, trailing) && reader.SkipArray(trailing, kTrailingEntryWidth);
}

template <bool WideVertices>
bool ReadVertexAndIndexArrays(ArchiveChunkContext& context, u32)
{
    PendingVisual& pending = Pending(context);
    // The stride and the length of the vertex array come from the pending record, so the chunk
    // cannot be measured before a vertex-stream chunk has been read.
    if (!pending.present) {
        return false;
    }
    ArchiveVisualRecord& record = pending.record;
    const u32 stride = VisualVertexStride(record.flags) + (WideVertices ? kWideVertexExtraBytes : 0);
    // Dividing first keeps the product from overflowing. With a stride of 256 the quotient is
    // 16777215, so the maximum of 16777216 vertices is refused, as its 2^32 bytes would wrap to 0.
    if (0xFFFFFFFFu / stride < record.vertexCount
        || !SkipChunkArray(context, record.vertexCount, stride, record.vertices) || !ReplacePendingVisual(context)) {
        return false;
    }
    // Two arrays follow, each with its own count of 4-byte entries. The pool record already holds
    // the vertices at this point, and the replacement at the end adds these two spans.
    u32 count = 0;
    if (!context.reader->ReadU32(count) || !SkipChunkArray(context, count, 4, record.firstArray)
        || !context.reader->ReadU32(count) || !SkipChunkArray(context, count, 4, record.secondArray)) {
        return false;
    }
    return ReplacePendingVisual(context);
}

// An index buffer node stored in place: its own chunk list of index arrays,
// the last of which counts. It records its own failure.
bool ReadInlineIndexBuffer(ArchiveChunkContext& context, u32& indexCount, ArchiveByteSpan& indices)
{
    const u32 parent = ArchiveParentClass(kIndexBufferClass);
    // The class id of the parent is fed to the sink before the first chunk id is read; a parent of
    // 0 means there is none to feed, but the sink is required either way.
    if (context.feedbackSink == nullptr || (parent != 0 && !context.feedbackSink->Feed(parent, true))) {
        return false;
    }
    ArchiveBodyReader& reader = *context.reader;
    // Cleared first, so a buffer whose list ends at once yields no indices.
    indexCount = 0;
    indices = {};
    for (;;) {
        u32 chunkId = 0;
        if (!reader.ReadU32(chunkId)) {
            // No chunk id could be read, so the failure is recorded with 0 in its place.
            context.report->RecordFailure(kIndexBufferClass, 0, reader.Position(), reader.InputConsumed());
            return false;
        }
        if (chunkId == GbxChunkMarkers::End) {
            return true;
        }
        u32 count = 0;
        if (chunkId != kIndexBufferClass || !reader.Skip(4) || !ReadChunkCount(context, kMaxIndexCount, count)
            || !SkipChunkArray(context, count, 2, indices)) {
            return false;
        }
        // Each array replaces the one before it: chunks with 6 and then 3 indices leave a count of
        // 3 and the span of the second.
        indexCount = count;
    }
}

bool ReadIndexBuffer(ArchiveChunkContext& context, u32)
{
    u32 flag = 0;
    if (!context.reader->ReadU32(flag)) {
        return false;
    }
    u32 indexCount = 0;
    ArchiveByteSpan indices;
    // A flag of 0 means no buffer is stored. The count of 0 and the empty span then overwrite what
    // the pending record had, while a failed read returns before touching it.
    if (flag != 0 && !ReadInlineIndexBuffer(context, indexCount, indices)) {
        return false;
    }
    ArchiveVisualRecord& record = Pending(context).record;
    record.indexCount = indexCount;
    record.indices = indices;
    return ReplacePendingVisual(context);
}

constexpr auto kVisualChunks = MakeChunkTable<ArchiveChunkContext>({
    {VisualChunk(0x00), WalkChunk<>},
    {VisualChunk(0x01), WalkChunk<F::Id>},
    {VisualChunk(0x02), WalkChunk<>},
    {VisualChunk(0x03), WalkChunk<>},
    {VisualChunk(0x04), WalkChunk<F::NodeRef>},
    {VisualChunk(0x05), WalkChunk<F::CountedBlocks(12)>},
    {VisualChunk(0x06), WalkChunk<F::Bytes(4)>},
    {VisualChunk(0x07), WalkChunk<>},
    {VisualChunk(0x08), WalkChunk<>},
    {VisualChunk(0x09), WalkChunk<F::Bytes(4)>},
    {VisualChunk(0x0A), WalkChunk<>},
    {VisualChunk(0x0B), WalkChunk<F::CountedBlocks(32)>},
    {VisualChunk(0x0C), WalkChunk<>},
    {VisualChunk(0x0D), WalkChunk<>},
    {VisualChunk(0x0E), ReadVertexStreams},
    {0x0900C000u, WalkChunk<F::Id, F::Bytes(4), F::NodeRefList>},
    {kWideVertexClass + 0x05, WalkChunk<F::Bytes(24)>},
    {kWideVertexClass + 0x06, WalkChunk<F::Bytes(4)>},
    {Visual3DChunk(0x00), WalkChunk<>},
    {Visual3DChunk(0x01), WalkChunk<>},
    {Visual3DChunk(0x02), WalkChunk<F::NodeRef>},
    {Visual3DChunk(0x03), WalkChunk<>},
    {Visual3DChunk(0x04), ReadVertexAndIndexArrays<false>},
    {kIndexedVisualBase + 0x01, ReadIndexBuffer},
});

// Same layout as a chunk of the inline form, 4 bytes, a count and 2-byte indices, but nothing is
// passed on to a visual.
constexpr auto kIndexBufferChunks = MakeChunkTable<ArchiveChunkContext>({
    {kIndexBufferClass, [](ArchiveChunkContext& context, u32) {
         u32 count = 0;
         return context.reader->Skip(4) && context.reader->ReadU32(count) && context.reader->SkipArray(count, 2);
     }},
});

}  // namespace visual_node_reader_detail

bool ReadVisualChunk(ArchiveChunkContext& context, u32 classId, u32 chunkId)
{
    using namespace visual_node_reader_detail;
    if (context.idTable == nullptr || context.nodeRefReader == nullptr || context.familyState == nullptr
        || context.report == nullptr) {
        return false;
    }
    // The table is searched by chunk id alone and its row for 0x0902C004 assumes the normal
    // stride, so the wide class has to be caught before the lookup.
    if (classId == kWideVertexClass && chunkId == Visual3DChunk(0x04)) {
        return ReadVertexAndIndexArrays<true>(context, chunkId);
    }
    return ReadListedChunk(kVisualChunks, context, chunkId);
}

bool ReadClass0903B000Chunk(ArchiveChunkContext& context, u32 chunkId)
{
    using namespace visual_node_reader_detail;
    return chunkId == 0x0903B000u && WalkChunk<F::Bytes(16)>(context, chunkId);
}

bool ReadIndexBufferChunk(ArchiveChunkContext& context, u32 chunkId)
{
    using namespace visual_node_reader_detail;
    return ReadListedChunk(kIndexBufferChunks, context, chunkId);
}

}  // namespace DodoFormat
