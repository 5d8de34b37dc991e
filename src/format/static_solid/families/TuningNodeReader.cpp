/*
 * Consumes the chunks of car tunings, tuning sets and curves without storing their values.
 * ReadTuningNodeChunk picks the path by class; for a car tuning the name chunk is tested first,
 * then the schema, and last the table of fixed layouts. Walking still matters, as each field must
 * be consumed at its exact size for the next chunk to be found. The name alone has an effect
 * beyond that, since its first four characters are passed to the feedback sink.
 */
#include "format/archive/ids/FunctionIds.h"
#include "format/archive/ids/SceneIds.h"
#include "format/archive/LittleEndian.h"
#include "format/assets/vehicle_assets/CarTuningChunkSchema.h"
#include "format/static_solid/body/ArchiveBodyReader.h"
#include "format/static_solid/dispatch/ArchiveChunkContext.h"
#include "format/static_solid/dispatch/ArchiveFamilyReaders.h"
#include "format/static_solid/families/ArchiveChunkFields.h"
#include "format/static_solid/stream/ArchiveMwIdTable.h"
#include "format/static_solid/stream/StaticSolidArchiveStreamInterfaces.h"

#include <array>
#include <cstring>

// Vehicle tunings and their curves: walked, except that a tuning's name
// enters the body's cipher.

namespace DodoFormat {

namespace tuning_node_reader_detail {

namespace F = ArchiveFields;
using SceneIds::CarTuning::Chunk;

// The name chunk bears the class id of the tuning base itself, so ReadCarTuningChunk compares
// against it directly and no table lists it.
constexpr u32 kTuningNameChunk = SceneIds::TuningBase::ClassId;
// Serves both as the size of the buffer and as the limit handed to the identifier reader, so the
// two cannot drift apart.
constexpr u32 kTuningNameCapacity = 64;
// Names shorter than a word feed nothing.
constexpr std::size_t kFedNameBytes = 4;

// Reads an identifier as text, then a node reference and 4 bytes, and feeds the first four
// characters as one little-endian word. A name starting with Abcd gives 0x64636241, and the
// characters after that have no influence.
bool ReadTuningName(ArchiveChunkContext& context, u32)
{
    // Zero filled, so that strlen finds an end even when the identifier yields no text.
    std::array<char, kTuningNameCapacity> name{};
    if (!ReadArchiveMwId(*context.idTable, *context.reader, nullptr, name.data(), kTuningNameCapacity)
        || !WalkChunk<F::NodeRef, F::Bytes(4)>(context, 0)) {
        return false;
    }
    // A short name succeeds before the sink is looked at, so a missing sink fails the chunk only
    // when there is a word to feed.
    if (std::strlen(name.data()) < kFedNameBytes) {
        return true;
    }
    // Fed once the rest of the chunk has been read. The word alters the cipher's state, so moving
    // this call would change the point in the stream where it takes effect.
    const u32 word = LoadLittleEndianU32(reinterpret_cast<const u8*>(name.data()));
    return context.feedbackSink != nullptr && context.feedbackSink->Feed(word, true);
}

// Consumes one field by its kind. The three scalar kinds share a width of 4 bytes, while the
// others vary in length and need the field walkers.
bool WalkSchemaField(ArchiveChunkContext& context, CarTuningFieldKind kind)
{
    switch (kind) {
    case CarTuningFieldKind::Real:
    case CarTuningFieldKind::Natural:
    case CarTuningFieldKind::NaturalFlag:
        return context.reader->Skip(4);
    case CarTuningFieldKind::CurveNode:
        return WalkChunkField(context, F::NodeRef);
    case CarTuningFieldKind::NatArray:
        return WalkChunkField(context, F::LongCountedWords);
    case CarTuningFieldKind::Word:
        return WalkChunkField(context, F::Id);
    }
    // Reached when a schema holds a number that matches no kind. The switch has no default, which
    // lets a compiler warn about an enumerator that was added but not handled.
    return false;
}

// The order of schema.kinds is the layout of the chunk. An entry that is wrong or missing
// displaces all the fields after it.
bool WalkSchemaChunk(ArchiveChunkContext& context, const CarTuningChunkSchema& schema)
{
    for (u32 i = 0; i < schema.fieldCount; ++i) {
        // The kinds are stored as plain numbers, so the cast can produce a value outside the
        // enumeration; WalkSchemaField answers that with false.
        if (!WalkSchemaField(context, static_cast<CarTuningFieldKind>(schema.kinds[i]))) {
            return false;
        }
    }
    return true;
}

// The tuning chunks the schema has no row for.
constexpr auto kTuningChunks = MakeChunkTable<ArchiveChunkContext>({
    {Chunk(0x0C), WalkChunk<F::Bytes(4)>},
    {Chunk(0x2F), WalkChunk<F::Bytes(4)>},
    {Chunk(0x0F), WalkChunk<F::Bytes(4)>},
    {Chunk(0x1A), WalkChunk<F::Bytes(4)>},
    {Chunk(0x1B), WalkChunk<F::Bytes(4)>},
    {Chunk(0x21), WalkChunk<F::Bytes(4)>},
    {Chunk(0x66), WalkChunk<F::Bytes(4)>},
    {Chunk(0x67), WalkChunk<F::Bytes(4)>},
    {Chunk(0x68), WalkChunk<F::Bytes(4)>},
    {Chunk(0x69), WalkChunk<F::Bytes(4)>},
    {Chunk(0x08), WalkChunk<F::Bytes(8)>},
    {Chunk(0x0A), WalkChunk<F::Bytes(8)>},
    {Chunk(0x14), WalkChunk<F::Bytes(8)>},
    {Chunk(0x16), WalkChunk<F::Bytes(8)>},
    {Chunk(0x22), WalkChunk<F::Bytes(8)>},
    {Chunk(0x4A), WalkChunk<F::Bytes(8)>},
    {Chunk(0x03), WalkChunk<F::Bytes(12)>},
    {Chunk(0x25), WalkChunk<F::Bytes(12)>},
    {Chunk(0x06), WalkChunk<F::Bytes(16)>},
    {Chunk(0x12), WalkChunk<F::Bytes(20)>},
    {Chunk(0x15), WalkChunk<F::Bytes(20)>},
    {Chunk(0x45), WalkChunk<F::Bytes(20)>},
    {Chunk(0x1C), WalkChunk<F::Bytes(24)>},
    {Chunk(0x11), WalkChunk<F::Bytes(36)>},
    {Chunk(0x37), WalkChunk<F::NodeRef>},
    {Chunk(0x3F), WalkChunk<F::NodeRef>},
    {Chunk(0x40), WalkChunk<F::NodeRef>},
    {Chunk(0x48), WalkChunk<F::NodeRef>},
    {Chunk(0x4B), WalkChunk<F::Bytes(8), F::NodeRef>},
    {Chunk(0x4C), WalkChunk<>},
    {Chunk(0x50), WalkChunk<F::Bytes(8), F::NodeRef, F::NodeRef, F::Bytes(36), F::Bytes(4), F::Bytes(8), F::Bytes(4),
                            F::Bytes(16), F::NodeRef, F::NodeRef, F::Bytes(24), F::LongCountedWords,
                            F::LongCountedWords, F::LongCountedWords, F::Bytes(4)>},
    {Chunk(0x54), WalkChunk<F::LongCountedWords, F::LongCountedWords, F::LongCountedWords, F::LongCountedWords>},
    {Chunk(0x55), WalkChunk<F::LongCountedWords>},
});

// Relies on ReadTuningNodeChunk for the check of context.reader and adds the two pointers that
// identifiers and node references need.
bool ReadCarTuningChunk(ArchiveChunkContext& context, u32 chunkId)
{
    if (context.idTable == nullptr || context.nodeRefReader == nullptr) {
        return false;
    }
    if (chunkId == kTuningNameChunk) {
        return ReadTuningName(context, chunkId);
    }
    // The schema takes precedence: a row in kTuningChunks for a chunk that also has a schema would
    // have no effect.
    if (const CarTuningChunkSchema* schema = FindCarTuningChunkSchema(chunkId)) {
        return WalkSchemaChunk(context, *schema);
    }
    return ReadListedChunk(kTuningChunks, context, chunkId);
}

constexpr u32 kCurveClass = FunctionIds::Curve::ClassId;

// A curve carries chunks under two bases, those of Func and its own, and one table lists both.
constexpr auto kCurveChunks = MakeChunkTable<ArchiveChunkContext>({
    {FunctionIds::Func::Chunk(0x000), WalkChunk<F::String>},
    {FunctionIds::Func::Chunk(0x001), WalkChunk<F::LongCountedWords>},
    {FunctionIds::Func::Chunk(0x002), WalkChunk<F::Bytes(8)>},
    {FunctionIds::Func::Chunk(0x003), WalkChunk<F::Id>},
    {kCurveClass + 0x000, WalkChunk<F::LongCountedWords>},
    {kCurveClass + 0x001, WalkChunk<F::LongCountedWords, F::Bytes(4)>},
});

// The only chunk has the class id as its id, that is, index 0.
constexpr auto kTuningSetChunks = MakeChunkTable<ArchiveChunkContext>({
    {SceneIds::TuningSet::ClassId, WalkChunk<F::Bytes(4), F::NodeRefList, F::Bytes(4)>},
});

}  // namespace tuning_node_reader_detail

bool ReadTuningNodeChunk(ArchiveChunkContext& context, u32 classId, u32 chunkId)
{
    using namespace tuning_node_reader_detail;
    if (context.reader == nullptr) {
        return false;
    }
    // A class without a case is refused, so a new tuning class needs a case here as well as a
    // table.
    switch (classId) {
    case kCurveClass:
        return context.idTable != nullptr && ReadListedChunk(kCurveChunks, context, chunkId);
    case SceneIds::TuningSet::ClassId:
        return ReadListedChunk(kTuningSetChunks, context, chunkId);
    case SceneIds::CarTuning::ClassId:
        return ReadCarTuningChunk(context, chunkId);
    default:
        return false;
    }
}

}  // namespace DodoFormat
