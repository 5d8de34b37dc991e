/*
 * Steps over the chunks of three vehicle classes and keeps no values but one: the group count of
 * the wheel settings. ReadGroupCount puts that count and a validity flag in the family state, and
 * ReadGroups and ReadGroupEntries then use it to know how much to consume. The count chunk must
 * therefore come before the chunks that depend on it, which otherwise fail.
 */
#include "format/archive/ids/SceneIds.h"
#include "format/static_solid/body/ArchiveBodyReader.h"
#include "format/static_solid/dispatch/ArchiveChunkContext.h"
#include "format/static_solid/dispatch/ArchiveFamilyReaders.h"
#include "format/static_solid/families/ArchiveChunkFields.h"
#include "format/static_solid/stream/ArchiveFamilyState.h"

// Vehicle nodes that are only walked; the wheel settings keep one group
// count from chunk to chunk, for the whole stream.

namespace DodoFormat {

namespace vehicle_auxiliary_node_reader_detail {

namespace F = ArchiveFields;

constexpr u32 kVehicleClass = 0x0A010000u;
constexpr u32 kVehicleWordsClass = 0x0A015000u;
constexpr u32 kWheelsClass = SceneIds::WheelSettings::ClassId;

constexpr u32 WheelsChunk(u32 index)
{
    return kWheelsClass + index;
}

// An id, then a u32.
bool WalkIdPairs(ArchiveChunkContext& context, u32 pairs)
{
    for (u32 i = 0; i < pairs; ++i) {
        if (!WalkChunk<F::Id, F::Bytes(4)>(context, 0)) {
            return false;
        }
    }
    return true;
}

// One entry is IdPairs pairs followed by TrailingBytes raw bytes. With <3, 12> and a count of 2,
// that makes six pairs, with 12 bytes after the third and 12 after the sixth.
template <u32 IdPairs, u32 TrailingBytes>
bool WalkEntries(ArchiveChunkContext& context, u32 count)
{
    for (u32 i = 0; i < count; ++i) {
        if (!WalkIdPairs(context, IdPairs) || !context.reader->Skip(TrailingBytes)) {
            return false;
        }
    }
    return true;
}

// Reads the word itself rather than through ReadChunkCount, so that a failed read and a count
// above the limit both clear the flag. A count left by an earlier chunk can then no longer be
// used.
bool ReadGroupCount(ArchiveChunkContext& context, u32)
{
    ArchiveFamilyState& state = *context.familyState;
    u32 count = 0;
    if (!context.reader->ReadU32(count)) {
        state.vehicleGroupCountValid = 0;
        return false;
    }
    state.vehicleGroupCount = count;
    // The count is stored even when it is too large; the flag is what keeps the group readers from
    // looping over it. Zero is valid and makes those chunks empty.
    state.vehicleGroupCountValid = count <= MaxArchiveListCount ? 1 : 0;
    return state.vehicleGroupCountValid != 0;
}

// Per group of the last group count: a count, then that many entries.
template <u32 IdPairs, u32 TrailingBytes>
bool ReadGroups(ArchiveChunkContext& context, u32)
{
    const ArchiveFamilyState& state = *context.familyState;
    if (state.vehicleGroupCountValid == 0) {
        return false;
    }
    // The entries hold no node references, so no nested node can change the shared count during
    // the loop.
    for (u32 group = 0; group < state.vehicleGroupCount; ++group) {
        u32 count = 0;
        if (!ReadChunkCount(context, MaxArchiveListCount, count) || !WalkEntries<IdPairs, TrailingBytes>(context, count)) {
            return false;
        }
    }
    return true;
}

// One entry per group of the last group count, without counts.
bool ReadGroupEntries(ArchiveChunkContext& context, u32)
{
    const ArchiveFamilyState& state = *context.familyState;
    return state.vehicleGroupCountValid != 0 && WalkEntries<4, 4>(context, state.vehicleGroupCount);
}

// The count here belongs to this chunk and is independent of the stored group count.
bool ReadWheels(ArchiveChunkContext& context, u32)
{
    u32 count = 0;
    if (!ReadChunkCount(context, MaxArchiveListCount, count)) {
        return false;
    }
    for (u32 i = 0; i < count; ++i) {
        if (!WalkChunk<F::Bytes(8), F::Id>(context, 0)) {
            return false;
        }
    }
    return true;
}

constexpr auto kVehicleChunks = MakeChunkTable<ArchiveChunkContext>({
    {kVehicleClass + 0x02, WalkChunk<F::Bytes(4)>},
    {kVehicleClass + 0x03, WalkChunk<F::Bytes(24)>},
    {kVehicleClass + 0x04,
     WalkChunk<F::Bytes(4), F::NodeRef, F::NodeRef, F::NodeRef, F::Bytes(24), F::Bytes(48), F::Bytes(56)>},
    {kVehicleClass + 0x05, WalkChunk<F::Bytes(4)>},
});

constexpr auto kVehicleWordsChunks = MakeChunkTable<ArchiveChunkContext>({
    {kVehicleWordsClass, WalkChunk<F::CountedWords>},
});

// Chunks 0x09, 0x0A, 0x0F and 0x10 depend on the count from 0x06; the others can be read without
// it. The template arguments are the pairs and trailing bytes of one entry.
constexpr auto kWheelsChunks = MakeChunkTable<ArchiveChunkContext>({
    {WheelsChunk(0x05), ReadWheels},
    {WheelsChunk(0x06), ReadGroupCount},
    {WheelsChunk(0x09), ReadGroups<3, 12>},
    {WheelsChunk(0x0A), ReadGroups<1, 4>},
    {WheelsChunk(0x0F), ReadGroups<4, 8>},
    {WheelsChunk(0x10), ReadGroupEntries},
    {WheelsChunk(0x12), WalkChunk<F::TaggedNodeRefList>},
    {WheelsChunk(0x13), WalkChunk<F::NodeRef, F::NodeRef, F::NodeRef>},
    {WheelsChunk(0x14), WalkChunk<F::TaggedNodeRefList>},
});

}  // namespace vehicle_auxiliary_node_reader_detail

bool ReadVehicleAuxiliaryNodeChunk(ArchiveChunkContext& context, u32 classId, u32 chunkId)
{
    using namespace vehicle_auxiliary_node_reader_detail;
    if (context.reader == nullptr) {
        return false;
    }
    // Each case tests the pointers its own table needs before a reader dereferences them. The
    // words class needs nothing beyond the reader, while the wheel settings also need the family
    // state.
    switch (classId) {
    case kVehicleClass:
        return context.nodeRefReader != nullptr && ReadListedChunk(kVehicleChunks, context, chunkId);
    case kVehicleWordsClass:
        return ReadListedChunk(kVehicleWordsChunks, context, chunkId);
    case kWheelsClass:
        return context.idTable != nullptr && context.nodeRefReader != nullptr && context.familyState != nullptr
            && ReadListedChunk(kWheelsChunks, context, chunkId);
    default:
        return false;
    }
}

}  // namespace DodoFormat
