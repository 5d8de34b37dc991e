/*
 * Reads or steps over the parts that chunk bodies are built from, on behalf of the family readers.
 * WalkChunkField unpacks a field word and picks the read for its kind; lists and counted blocks go
 * through ReadChunkCount, so the limit is tested before a count is used. A failure returns false
 * and rewinds nothing here, so the caller has to give up the chunk.
 */
#include "format/static_solid/families/ArchiveChunkFields.h"

#include "format/archive/GbxChunkMarkers.h"
#include "format/assets/block_info/BlockInfoReader.h"
#include "format/static_solid/body/ArchiveBodyReader.h"
#include "format/static_solid/dispatch/ArchiveChunkContext.h"
#include "format/static_solid/stream/ArchiveMwIdTable.h"
#include "format/static_solid/stream/StaticSolidArchiveStreamInterfaces.h"

#include <array>

namespace DodoFormat {

namespace archive_chunk_fields_detail {

bool SkipCountedBlocks(ArchiveChunkContext& context, u32 maxCount, u32 width)
{
    u32 count = 0;
    return ReadChunkCount(context, maxCount, count) && context.reader->SkipArray(count, width);
}

}  // namespace archive_chunk_fields_detail

bool ReadChunkNodeRef(ArchiveChunkContext& context, u32& index)
{
    return context.nodeRefReader != nullptr && context.nodeRefReader->ReadNodeRef(index);
}

bool ReadChunkCount(ArchiveChunkContext& context, u32 maxCount, u32& count)
{
    // A count equal to maxCount passes. A larger one is left in the output, so callers must test
    // the result before using it.
    return context.reader != nullptr && context.reader->ReadU32(count) && count <= maxCount;
}

bool WalkChunkNodeRefList(ArchiveChunkContext& context, u32 maxCount)
{
    u32 count = 0;
    if (!ReadChunkCount(context, maxCount, count)) {
        return false;
    }
    for (u32 i = 0; i < count; ++i) {
        u32 index = 0;
        if (!ReadChunkNodeRef(context, index)) {
            return false;
        }
    }
    return true;
}

bool ReadChunkLocation(ArchiveChunkContext& context, GmIso4& location)
{
    // The values are gathered apart so that location stays untouched when one of the twelve reads
    // fails.
    std::array<float, 12> values{};
    for (float& value : values) {
        if (!context.reader->ReadFloat(value)) {
            return false;
        }
    }
    location = ArchiveBasisToGmIso4(values);
    return true;
}

bool SkipChunkArray(ArchiveChunkContext& context, u32 count, u32 width, ArchiveByteSpan& span)
{
    // Taken before the skip: three 12-byte elements at position 100 are recorded at 100, while the
    // reader ends at 136.
    const u32 offset = context.reader->Position();
    if (!context.reader->SkipArray(count, width)) {
        return false;
    }
    span = ArchiveByteSpan::Of(offset, count, width);
    return true;
}

bool SkipChunkMarkedBlock(ArchiveChunkContext& context, std::optional<u32> requiredSize)
{
    u32 marker = 0;
    u32 size = 0;
    // The test is whether requiredSize is set, not its value, so a required size of 0 accepts only
    // an empty block.
    return context.reader != nullptr && context.reader->ReadU32(marker) && marker == GbxChunkMarkers::Skip
        && context.reader->ReadU32(size) && (!requiredSize || size == *requiredSize) && context.reader->Skip(size);
}

bool WalkChunkField(ArchiveChunkContext& context, ArchiveFields::Field field)
{
    using namespace archive_chunk_fields_detail;
    using ArchiveFields::Kind;
    if (context.reader == nullptr) {
        return false;
    }
    // The size is a count limit for reference lists but an element width for counted blocks, whose
    // limit follows from the kind. CountedBlocks(16) is kind 6 in the high half and 16 in the low
    // half.
    const u32 size = ArchiveFields::SizeOf(field);
    u32 index = 0;
    switch (ArchiveFields::KindOf(field)) {
    case Kind::Bytes:
        return context.reader->Skip(size);
    case Kind::NodeRef:
        return ReadChunkNodeRef(context, index);
    case Kind::Id:
        return context.idTable != nullptr && SkipArchiveMwId(*context.idTable, *context.reader);
    case Kind::String:
        return context.reader->SkipString();
    case Kind::NodeRefList:
        return WalkChunkNodeRefList(context, size);
    case Kind::TaggedNodeRefList:
        return context.reader->Skip(4) && WalkChunkNodeRefList(context, size);
    case Kind::CountedBlocks:
        return SkipCountedBlocks(context, MaxArchiveListCount, size);
    case Kind::LongCountedBlocks:
        return SkipCountedBlocks(context, MaxArchiveLongCount, size);
    }
    return false;
}

}  // namespace DodoFormat
