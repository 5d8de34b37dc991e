/*
 * Steps over the chunks of bitmap and water render nodes and keeps none of their values. The class
 * id picks one of two tables, and the chunk id picks the row that knows the length. Most rows are
 * plain field lists; separate handlers cover the source reference with its 24 bytes and the marked
 * blocks of a given size.
 */
#include "format/archive/ids/PlugIds.h"
#include "format/static_solid/body/ArchiveBodyReader.h"
#include "format/static_solid/dispatch/ArchiveChunkContext.h"
#include "format/static_solid/dispatch/ArchiveFamilyReaders.h"
#include "format/static_solid/families/ArchiveChunkFields.h"
#include "format/static_solid/stream/StaticSolidArchiveStreamInterfaces.h"

// Bitmaps and water bitmap renders: fixed parameter blocks, walked.

namespace DodoFormat {

namespace parameter_block_reader_detail {

namespace F = ArchiveFields;

constexpr u32 BitmapChunk(u32 index)
{
    return PlugIds::Bitmap::Chunk(index);
}
constexpr u32 RenderChunk(u32 index)
{
    return PlugIds::BitmapRender::Chunk(index);
}
constexpr u32 WaterChunk(u32 index)
{
    return PlugIds::BitmapRenderWater::Chunk(index);
}

// A reference and 24 bytes; a reference to a node of this body brings a
// second reference.
bool ReadSourceWithSecondReference(ArchiveChunkContext& context, u32)
{
    u32 index = 0;
    u32 parsedInline = 0;
    if (!context.nodeRefReader->ReadNodeRef(index, parsedInline) || !context.reader->Skip(24)) {
        return false;
    }
    u32 second = 0;
    // The second reference lies after the 24 bytes, so it can be read only once they are skipped.
    // It is there when the index is valid and parsedInline is 1; otherwise the chunk is already
    // complete and the result is true.
    return !IsArchiveNodeIndex(index) || parsedInline != 1 || ReadChunkNodeRef(context, second);
}

// Same start as ReadSourceWithSecondReference, but the chunk ends after the 24 bytes whatever the
// reference was, so parsedInline is ignored.
bool ReadSource(ArchiveChunkContext& context, u32)
{
    u32 index = 0;
    u32 parsedInline = 0;
    return context.nodeRefReader->ReadNodeRef(index, parsedInline) && context.reader->Skip(24);
}

// The size is a template argument so that each instance keeps the two-parameter signature of a
// table row; ReadMarkedBlock<92> passes 92 on as the block size.
template <u32 Size>
bool ReadMarkedBlock(ArchiveChunkContext& context, u32)
{
    return SkipChunkMarkedBlock(context, Size);
}

// Rows are grouped by layout and not by id: 0x18 and 0x22 share a handler and stand before 0x19.
constexpr auto kBitmapChunks = MakeChunkTable<ArchiveChunkContext>({
    {BitmapChunk(0x14), ReadSource},
    {BitmapChunk(0x15), ReadSource},
    {BitmapChunk(0x18), ReadSourceWithSecondReference},
    {BitmapChunk(0x22), ReadSourceWithSecondReference},
    {BitmapChunk(0x19), WalkChunk<F::Bytes(4)>},
    {BitmapChunk(0x1B), WalkChunk<F::Bytes(4)>},
    {BitmapChunk(0x1D), WalkChunk<F::Bytes(4)>},
    {BitmapChunk(0x1F), WalkChunk<F::Bytes(4)>},
    {BitmapChunk(0x21), WalkChunk<F::Bytes(4)>},
    {BitmapChunk(0x23), WalkChunk<F::Bytes(4)>},
    {BitmapChunk(0x24), WalkChunk<F::Bytes(4)>},
    {BitmapChunk(0x2E), WalkChunk<F::Bytes(4)>},
    {BitmapChunk(0x1C), WalkChunk<F::Bytes(20)>},
    {BitmapChunk(0x1E), WalkChunk<F::CountedBlocks(8)>},
    {BitmapChunk(0x20), WalkChunk<F::CountedWords>},
    {BitmapChunk(0x25), WalkChunk<F::Bytes(24)>},
    {BitmapChunk(0x28), WalkChunk<F::Bytes(8)>},
    {BitmapChunk(0x30), WalkChunk<>},
});

// A water render node carries chunks with ids of two classes, BitmapRender and BitmapRenderWater.
// Both sets must be in this table, because it is the only one searched for such a node.
constexpr auto kWaterChunks = MakeChunkTable<ArchiveChunkContext>({
    {RenderChunk(0x03), WalkChunk<F::Bytes(8)>},
    {RenderChunk(0x08), ReadMarkedBlock<8>},
    {RenderChunk(0x0A), WalkChunk<F::Bytes(4)>},
    {RenderChunk(0x0D), WalkChunk<F::Bytes(4)>},
    {RenderChunk(0x0E), WalkChunk<F::Bytes(4)>},
    {RenderChunk(0x0B), WalkChunk<F::Bytes(8), F::NodeRef, F::Bytes(8)>},
    {RenderChunk(0x0C), WalkChunk<F::NodeRef>},
    {WaterChunk(0x05), ReadMarkedBlock<92>},
    {WaterChunk(0x06), ReadMarkedBlock<4>},
});

}  // namespace parameter_block_reader_detail

bool ReadParameterBlockChunk(ArchiveChunkContext& context, u32 classId, u32 chunkId)
{
    using namespace parameter_block_reader_detail;
    if (context.reader == nullptr || context.nodeRefReader == nullptr) {
        return false;
    }
    if (classId == PlugIds::Bitmap::ClassId) {
        return ReadListedChunk(kBitmapChunks, context, chunkId);
    }
    // BitmapRender is not accepted as a node class of its own; its chunk ids are reached only
    // through a water render.
    return classId == PlugIds::BitmapRenderWater::ClassId && ReadListedChunk(kWaterChunks, context, chunkId);
}

}  // namespace DodoFormat
