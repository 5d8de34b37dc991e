#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "format/static_solid/archive/records/ArchiveSurfaceRecords.h"

#include <optional>

namespace DodoFormat {

struct ArchiveChunkContext;

// Count limits of the static-solid chunks: most lists hold at most
// MaxListCount entries, the long ones MaxLongCount.
inline constexpr u32 MaxArchiveListCount = 0x100000u;
inline constexpr u32 MaxArchiveLongCount = 0x10000000u;

// The fields of chunk layouts that are walked, not kept. A field packs its
// kind and size into one word, so that a layout can be written as template
// arguments right in a chunk table: WalkChunk<NodeRef, Bytes(12)>.
namespace ArchiveFields {

enum class Kind : u32 {
    Bytes,
    NodeRef,
    Id,
    String,
    // u32 count (at most the limit), then count node references.
    NodeRefList,
    // An unused u32, then a node-reference list.
    TaggedNodeRefList,
    // u32 count (at most the limit), then count elements of the size.
    CountedBlocks,
    LongCountedBlocks,
};

using Field = u64;

constexpr Field Make(Kind kind, u32 size = 0)
{
    return (static_cast<u64>(kind) << 32) | size;
}
constexpr Kind KindOf(Field field)
{
    return static_cast<Kind>(field >> 32);
}
constexpr u32 SizeOf(Field field)
{
    return static_cast<u32>(field);
}

constexpr Field Bytes(u32 count)
{
    return Make(Kind::Bytes, count);
}
inline constexpr Field NodeRef = Make(Kind::NodeRef);
inline constexpr Field Id = Make(Kind::Id);
inline constexpr Field String = Make(Kind::String);
inline constexpr Field NodeRefList = Make(Kind::NodeRefList, MaxArchiveListCount);
inline constexpr Field LongNodeRefList = Make(Kind::NodeRefList, MaxArchiveLongCount);
inline constexpr Field TaggedNodeRefList = Make(Kind::TaggedNodeRefList, MaxArchiveListCount);
constexpr Field CountedBlocks(u32 width)
{
    return Make(Kind::CountedBlocks, width);
}
constexpr Field LongCountedBlocks(u32 width)
{
    return Make(Kind::LongCountedBlocks, width);
}
inline constexpr Field CountedWords = CountedBlocks(4);
inline constexpr Field LongCountedWords = LongCountedBlocks(4);

}  // namespace ArchiveFields

bool WalkChunkField(ArchiveChunkContext& context, ArchiveFields::Field field);

// A chunk whose body is the fields in order; without fields nothing is read.
template <ArchiveFields::Field... Fields>
bool WalkChunk(ArchiveChunkContext& context, u32 /*chunkId*/)
{
    return (WalkChunkField(context, Fields) && ...);
}

// The reads that readers with logic of their own share.
bool ReadChunkNodeRef(ArchiveChunkContext& context, u32& index);
// A u32 count that must not pass maxCount.
bool ReadChunkCount(ArchiveChunkContext& context, u32 maxCount, u32& count);
// A count and that many node references.
bool WalkChunkNodeRefList(ArchiveChunkContext& context, u32 maxCount);
// Twelve binary32 values: a rotation by rows, then the translation.
bool ReadChunkLocation(ArchiveChunkContext& context, GmIso4& location);
// count elements of width stepped over, and where they lie.
bool SkipChunkArray(ArchiveChunkContext& context, u32 count, u32 width, ArchiveByteSpan& span);
// The "SKIP" marker, a size (which must equal requiredSize when given)
// and that many bytes.
bool SkipChunkMarkedBlock(ArchiveChunkContext& context, std::optional<u32> requiredSize = std::nullopt);

}  // namespace DodoFormat
