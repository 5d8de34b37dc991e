/*
 * Steps over the chunks of key tracks, key values and motions so that the reader ends exactly
 * behind each one; no pool records are made. ReadTrackFamilyChunk picks a chunk table by class id,
 * and the table picks the handler by chunk id. What is kept lives in the context's family state:
 * the track count of each key tracks node, and the key tracks each key values node names. These
 * depend on order: the key tracks come first, then the source chunk, then the key block, whose
 * length is keys times tracks times 28 bytes.
 */
#include "format/archive/ids/FunctionIds.h"
#include "format/archive/ids/MotionIds.h"
#include "format/static_solid/body/ArchiveBodyReader.h"
#include "format/static_solid/dispatch/ArchiveChunkContext.h"
#include "format/static_solid/dispatch/ArchiveFamilyReaders.h"
#include "format/static_solid/families/ArchiveChunkFields.h"
#include "format/static_solid/stream/ArchiveFamilyState.h"
#include "format/static_solid/stream/StaticSolidArchiveStreamInterfaces.h"

#include <map>
#include <new>
#include <optional>

// Key tracks and the motions that use them: walked, except that a key
// block's size follows the track count of the key tracks it names.

namespace DodoFormat {

namespace track_node_reader_detail {

namespace F = ArchiveFields;
using FunctionIds::Func::Chunk;

constexpr u32 kKeyBlockItemWidth = 28;
constexpr u32 kKeyTracks = FunctionIds::KeyTracks::ClassId;
constexpr u32 kKeyValues = FunctionIds::KeyValues::ClassId;
// Serves twice: as the class id in the dispatch and as the id of a chunk in the base table.
constexpr u32 kKeyReals = FunctionIds::KeyReals::ClassId;
constexpr u32 kSequence = 0x05031000u;
// Used only to form chunk ids; a node of this class itself is not dispatched here.
constexpr u32 kSequenceBase = 0x0500B000u;
// This id and the next are both a class and the one chunk that class adds to the motion name.
constexpr u32 kNamedMotion = 0x08054000u;
constexpr u32 kNamedMotionWithBytes = 0x08055000u;

// A second value for the same node replaces the first. A node index that stands for none is
// refused, since entries under it would be shared by unrelated nodes.
bool SetTrackValue(std::map<u32, u32>& map, u32 node, u32 value)
{
    if (!IsArchiveNodeIndex(node)) {
        return false;
    }
    try {
        map[node] = value;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// An empty result means the node was never recorded, which differs from a recorded count of 0.
std::optional<u32> TrackValue(const std::map<u32, u32>& map, u32 node)
{
    const auto found = map.find(node);
    return found != map.end() ? std::optional<u32>(found->second) : std::nullopt;
}

// Tracks of an id each, with or without a word array; their count becomes
// the node's track count.
template <bool WordArrays>
bool ReadTrackList(ArchiveChunkContext& context)
{
    u32 tracks = 0;
    if (!ReadChunkCount(context, MaxArchiveListCount, tracks)) {
        return false;
    }
    for (u32 i = 0; i < tracks; ++i) {
        // The second test is skipped when WordArrays is false, so such a track is an id and
        // nothing else.
        if (!WalkChunkField(context, F::Id) || (WordArrays && !WalkChunkField(context, F::CountedWords))) {
            return false;
        }
    }
    // The count is stored only after every track was walked, so a broken list never sizes a key
    // block. A list of 0 tracks is stored too.
    return SetTrackValue(context.familyState->trackCounts, context.currentNodeIndex, tracks);
}

// Names (texts or ids, with 4 bytes each), then tracks with word arrays.
template <ArchiveFields::Field Name>
bool ReadNamedTracks(ArchiveChunkContext& context, u32)
{
    // This count is separate from the track count that follows; the names are passed over and do
    // not affect the size of a key block.
    u32 names = 0;
    if (!ReadChunkCount(context, MaxArchiveListCount, names)) {
        return false;
    }
    for (u32 i = 0; i < names; ++i) {
        if (!WalkChunk<Name, F::Bytes(4)>(context, 0)) {
            return false;
        }
    }
    return ReadTrackList<true>(context);
}

// Gives the plain track list the signature a chunk table expects.
bool ReadUnnamedTracks(ArchiveChunkContext& context, u32)
{
    return ReadTrackList<false>(context);
}

// The key tracks whose track count sizes this node's key block; they must
// have been read before, in the same body.
bool ReadKeySource(ArchiveChunkContext& context, u32)
{
    u32 source = 0;
    // A source without a recorded count is refused at once, so a reference to key tracks that come
    // later in the stream fails here and not at the key block.
    if (!ReadChunkNodeRef(context, source) || !IsArchiveNodeIndex(source)
        || !TrackValue(context.familyState->trackCounts, source)) {
        return false;
    }
    // Only the index of the source is stored. The count is looked up when the key block is read,
    // so the two can't drift apart.
    return SetTrackValue(context.familyState->trackSources, context.currentNodeIndex, source);
}

// Keys of 28 bytes per track of the source.
bool ReadKeyBlock(ArchiveChunkContext& context, u32)
{
    const ArchiveFamilyState& state = *context.familyState;
    // Two steps lead to the count: from this node to its source, then from the source to its
    // tracks. If either is absent the size is unknown and the block cannot be stepped over.
    const std::optional<u32> source = TrackValue(state.trackSources, context.currentNodeIndex);
    const std::optional<u32> tracks = source ? TrackValue(state.trackCounts, *source) : std::nullopt;
    u32 keys = 0;
    if (!tracks || !ReadChunkCount(context, MaxArchiveListCount, keys)) {
        return false;
    }
    // Keeps the product below within 32 bits: with 3 tracks at most 1431655765 keys pass. The test
    // for 0 comes first because it guards the division.
    if (*tracks != 0 && keys > 0xFFFFFFFFu / *tracks) {
        return false;
    }
    // With 10 keys and 3 tracks this skips 30 items of 28 bytes, 840 in all. With 0 tracks the
    // number of items is 0, whatever the number of keys.
    return context.reader->SkipArray(keys * *tracks, kKeyBlockItemWidth);
}

// The node's content stands directly in the chunk, with no reference read before it, so its class
// has to be supplied here.
bool ReadEmbeddedKeyReals(ArchiveChunkContext& context, u32)
{
    return context.embeddedNodeParser != nullptr && context.embeddedNodeParser->ParseEmbeddedNode(kKeyReals);
}

// A flag, and a reference only when it is set.
bool ReadFlaggedReference(ArchiveChunkContext& context, u32)
{
    u32 flag = 0;
    // A clear flag ends the field; trying to read a reference anyway would eat the bytes of the
    // next one.
    return context.reader->ReadU32(flag) && (flag == 0 || WalkChunkField(context, F::NodeRef));
}

// One body for three chunk layouts: LeadingReference puts a node reference before the embedded
// keys, and ExtraWord makes the plain bytes after them 8 instead of 4.
template <bool LeadingReference, bool ExtraWord>
bool ReadTrackKeys(ArchiveChunkContext& context, u32)
{
    // The parser is tested before anything is read, and the leading reference must be consumed
    // before the embedded keys start.
    if (context.embeddedNodeParser == nullptr || (LeadingReference && !WalkChunkField(context, F::NodeRef))
        || !context.embeddedNodeParser->ParseEmbeddedNode(MotionIds::TrackKeys::ClassId)) {
        return false;
    }
    return WalkChunk<F::Bytes(ExtraWord ? 8 : 4), F::Id, F::NodeRefList>(context, 0);
}

// A reference that may be none but not the alternative none.
template <u32 TrailingBytes>
bool ReadTransformSource(ArchiveChunkContext& context, u32)
{
    u32 source = 0;
    // The reference is checked but not stored. The trailing bytes differ by chunk and class: 16,
    // 24 or none.
    return IsArchiveNodeIndex(context.currentNodeIndex) && ReadChunkNodeRef(context, source)
        && source != NoArchiveNodeAlternative && context.reader->Skip(TrailingBytes);
}

// Shared by key values, key reals and sequences. Key tracks are read from their own table alone.
constexpr auto kTrackBaseChunks = MakeChunkTable<ArchiveChunkContext>({
    {Chunk(0x000), WalkChunk<F::String>},
    {Chunk(0x001), WalkChunk<F::CountedWords>},
    {Chunk(0x002), WalkChunk<F::Bytes(8)>},
    {Chunk(0x003), WalkChunk<F::Id>},
    {kKeyReals, WalkChunk<F::CountedWords>},
});

// All three chunks end in a track list and so set the node's count, KeysChunk included, despite
// its name. If a node has more than one of them, the last one read counts.
constexpr auto kKeyTracksChunks = MakeChunkTable<ArchiveChunkContext>({
    {FunctionIds::KeyTracks::SizedTracksChunk, ReadNamedTracks<F::String>},
    {FunctionIds::KeyTracks::NamedTracksChunk, ReadNamedTracks<F::Id>},
    {FunctionIds::KeyTracks::KeysChunk, ReadUnnamedTracks},
});

// The source chunk has to precede the values chunk in the node, because the key block finds its
// size through it.
constexpr auto kKeyValuesChunks = MakeChunkTable<ArchiveChunkContext>({
    {FunctionIds::KeyValues::SourceChunk, ReadKeySource},
    {FunctionIds::KeyValues::ValuesChunk, ReadKeyBlock},
});

// Chunks of two id ranges, both belonging to a sequence node. The first of the second range holds
// embedded key reals, which the embedded node parser takes over.
constexpr auto kSequenceChunks = MakeChunkTable<ArchiveChunkContext>({
    {kSequenceBase + 0x0, WalkChunk<F::Bytes(4)>},
    {kSequenceBase + 0x1, WalkChunk<F::Bytes(4), F::Id>},
    {kSequenceBase + 0x2, WalkChunk<F::Bytes(8)>},
    {kSequenceBase + 0x3, WalkChunk<F::Bytes(12)>},
    {kSequenceBase + 0x4, WalkChunk<F::Bytes(16)>},
    {kSequenceBase + 0x5, WalkChunk<F::Bytes(16), F::Id>},
    {kSequence + 0x0, ReadEmbeddedKeyReals},
    {kSequence + 0x1, WalkChunk<F::Id>},
    {kSequence + 0x2, WalkChunk<F::NodeRef>},
    {kSequence + 0x3, WalkChunk<F::Bytes(12)>},
});

constexpr auto kGroupChunks = MakeChunkTable<ArchiveChunkContext>({
    {MotionIds::Motion::NameChunk, WalkChunk<F::Id>},
    {MotionIds::Group::ChildrenChunk, WalkChunk<F::NodeRefList>},
    {MotionIds::Group::ChildrenChunkV1, WalkChunk<F::NodeRefList>},
});

// Curve and key chunks appear together because a track keys node may carry either. They differ
// only in length, from 8 to 24 bytes.
constexpr auto kTrackKeysChunks = MakeChunkTable<ArchiveChunkContext>({
    {MotionIds::TrackCurves::CurveChunk, WalkChunk<F::Bytes(8)>},
    {MotionIds::TrackCurves::CurveChunkV1, WalkChunk<F::Bytes(12)>},
    {MotionIds::TrackKeys::KeysChunk, WalkChunk<F::Bytes(16)>},
    {MotionIds::TrackCurves::CurveChunkV2, WalkChunk<F::Bytes(16)>},
    {MotionIds::TrackKeys::KeysChunkV1, WalkChunk<F::Bytes(20)>},
    {MotionIds::TrackCurves::CurveChunkV3, WalkChunk<F::Bytes(20)>},
    {MotionIds::TrackKeys::KeysChunkV2, WalkChunk<F::Bytes(24)>},
});

constexpr auto kBlendChunks = MakeChunkTable<ArchiveChunkContext>({
    {MotionIds::Blend::SourcesChunk, WalkChunk<F::NodeRef, F::NodeRef, F::NodeRef>},
});

constexpr auto kTrackChunks = MakeChunkTable<ArchiveChunkContext>({
    {MotionIds::Motion::NameChunk, WalkChunk<F::Id>},
    {MotionIds::Track::TargetChunk, ReadFlaggedReference},
    {MotionIds::Track::NamedTargetChunk,
     [](ArchiveChunkContext& context, u32 chunkId) {
         // The id is present whether or not the flag announced a reference.
         return ReadFlaggedReference(context, chunkId) && WalkChunkField(context, F::Id);
     }},
    {MotionIds::Track::KeysWithSourceChunk, ReadTrackKeys<true, false>},
    {MotionIds::Track::KeysChunk, ReadTrackKeys<false, false>},
    {MotionIds::Track::KeysWithValueChunk, ReadTrackKeys<false, true>},
});

constexpr auto kLocationChangerChunks = MakeChunkTable<ArchiveChunkContext>({
    {MotionIds::LocationChanger::SourceChunk, WalkChunk<F::NodeRef>},
});

// The same source chunk id has 16 trailing bytes here and none in the child class below, so the
// two tables must not be merged.
constexpr auto kInitialTransformChunks = MakeChunkTable<ArchiveChunkContext>({
    {MotionIds::Motion::NameChunk, WalkChunk<F::Id>},
    {MotionIds::InitialTransform::SourceChunk, ReadTransformSource<16>},
    {MotionIds::InitialTransform::SourceChunkV1, ReadTransformSource<24>},
});

constexpr auto kInitialTransformChildChunks = MakeChunkTable<ArchiveChunkContext>({
    {MotionIds::InitialTransform::SourceChunk, ReadTransformSource<0>},
});

constexpr auto kNamedMotionChunks = MakeChunkTable<ArchiveChunkContext>({
    {MotionIds::Motion::NameChunk, WalkChunk<F::Id>},
    {kNamedMotion, WalkChunk<F::NodeRef>},
});

// As the named motion above, with 8 more bytes behind the reference.
constexpr auto kNamedMotionWithBytesChunks = MakeChunkTable<ArchiveChunkContext>({
    {MotionIds::Motion::NameChunk, WalkChunk<F::Id>},
    {kNamedMotionWithBytes, WalkChunk<F::NodeRef, F::Bytes(8)>},
});

// The base chunks first, then the class's own.
template <std::size_t Count>
bool ReadWithTrackBase(const ChunkTable<ArchiveChunkContext, Count>& own, ArchiveChunkContext& context, u32 chunkId)
{
    // An id listed in both tables would go to the base handler, so an own chunk must not reuse a
    // base id.
    if (kTrackBaseChunks.Find(chunkId) != nullptr) {
        return ReadListedChunk(kTrackBaseChunks, context, chunkId);
    }
    return ReadListedChunk(own, context, chunkId);
}

}  // namespace track_node_reader_detail

bool ReadTrackFamilyChunk(ArchiveChunkContext& context, u32 classId, u32 chunkId)
{
    using namespace track_node_reader_detail;
    // Tested once for all handlers, which then use these pointers freely. The embedded node parser
    // is not demanded here, since only the handlers with embedded nodes need it and they test it
    // themselves.
    if (context.reader == nullptr || context.idTable == nullptr || context.nodeRefReader == nullptr
        || context.familyState == nullptr) {
        return false;
    }
    switch (classId) {
    case kKeyTracks:
        return ReadListedChunk(kKeyTracksChunks, context, chunkId);
    case kKeyValues:
        return ReadWithTrackBase(kKeyValuesChunks, context, chunkId);
    // Key reals have no table of their own; the base chunks are all they consist of.
    case kKeyReals:
        return ReadListedChunk(kTrackBaseChunks, context, chunkId);
    case kSequence:
        return ReadWithTrackBase(kSequenceChunks, context, chunkId);
    case MotionIds::Group::ClassId:
        return ReadListedChunk(kGroupChunks, context, chunkId);
    case MotionIds::TrackKeys::ClassId:
        return ReadListedChunk(kTrackKeysChunks, context, chunkId);
    case MotionIds::Blend::ClassId:
        return ReadListedChunk(kBlendChunks, context, chunkId);
    case MotionIds::Track::ClassId:
        return ReadListedChunk(kTrackChunks, context, chunkId);
    case MotionIds::LocationChanger::ClassId:
        return ReadListedChunk(kLocationChangerChunks, context, chunkId);
    case MotionIds::InitialTransform::ClassId:
        return ReadListedChunk(kInitialTransformChunks, context, chunkId);
    case MotionIds::InitialTransformChild::ClassId:
        return ReadListedChunk(kInitialTransformChildChunks, context, chunkId);
    case kNamedMotion:
        return ReadListedChunk(kNamedMotionChunks, context, chunkId);
    case kNamedMotionWithBytes:
        return ReadListedChunk(kNamedMotionWithBytesChunks, context, chunkId);
    // A class that is not listed fails instead of being skipped, as its chunk sizes are not known
    // here.
    default:
        return false;
    }
}

}  // namespace DodoFormat
