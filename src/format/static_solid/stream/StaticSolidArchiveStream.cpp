/*
 * Parses one archive body: header, folder tree, external references, then the root node and the
 * nodes nested in it. Open resets the per-body state and attaches the reader, and ParseRoot must
 * follow it, since it sets the node count that later index checks use. ParseNode feeds and
 * registers a node and walks its chunks in ReadChunkList; Dispatch hands a chunk to the family
 * readers with a context that points back to this stream, so a reader can call ReadNodeRef or
 * ParseEmbeddedNode and recurse. Node slots, ids, folders and the current node are shared through
 * that context.
 */
#include "format/static_solid/stream/StaticSolidArchiveStream.h"

#include "format/archive/CClassicBufferCrypted.h"
#include "format/archive/FixedName32.h"
#include "format/archive/GbxChunkMarkers.h"
#include "format/archive/ids/PlugIds.h"
#include "format/archive/ids/SceneIds.h"
#include "format/assets/block_info/BlockSceneChunkIds.h"
#include "format/static_solid/archive/StaticSolidArchive.h"
#include "format/static_solid/body/PackEntryBodyRange.h"
#include "format/static_solid/chunks/ArchiveChunkKind.h"
#include "format/static_solid/chunks/ArchiveClassTables.h"
#include "format/static_solid/dispatch/ArchiveChunkContext.h"
#include "format/static_solid/dispatch/ArchiveFamilyDispatch.h"

#include <array>
#include <string>

namespace DodoFormat {

namespace static_solid_archive_stream_detail {

// Flag bit of an external reference that has four bytes in place of its name string and no folder
// index.
constexpr u32 kExternalNamesResource = 4;
constexpr u32 kMaxCountedElements = 0x100000u;
constexpr u32 kMaxBitmapSourceVersion = 50;
constexpr u32 kMaxBitmapSourceExtendedVersion = 5;
constexpr u32 kMaxBitmapSourceByteCount = 0x10000u;
// A bitmap source stores this value when it holds nothing of use.
constexpr u32 kBitmapSourceEmptyMarker = 9;

bool IsKnownChunkKind(ArchiveChunkKind kind)
{
    return kind == ArchiveChunkKind::Known || kind == ArchiveChunkKind::KnownAfterSkipHeader;
}

}  // namespace static_solid_archive_stream_detail

StaticSolidArchiveStream::StaticSolidArchiveStream(const ArchiveFamilyReaderTable& readers) : familyReaders_(readers)
{
}

// Both Open forms call this before the reader is attached. Class 0 as the current class means no
// enclosing node, which ReadChunkList relies on for the root; a node count of 0 refuses indices
// above 0 until ParseRoot sets it.
void StaticSolidArchiveStream::PrepareForBody(StaticSolidArchive* archive, StaticSolidModelList* modelList,
                                              u32 archiveNodeIndex)
{
    idTable_.ResetForOpen();
    familyState_.ClearForBody();
    currentNodeIndex_ = InvalidEngineIndex;
    currentClassId_ = 0;
    nodeCount_ = 0;
    nodeDepth_ = 0;
    folders_.Clear();
    nodeRefs_.Clear();
    archive_ = archive;
    modelList_ = modelList;
    archiveNodeIndex_ = archiveNodeIndex;
}

bool StaticSolidArchiveStream::Open(const PackEntryBodyRange* range, const u8* bytes, u32 size,
                                    StaticSolidArchive* archive, StaticSolidModelList* modelList, u32 archiveNodeIndex)
{
    PrepareForBody(archive, modelList, archiveNodeIndex);
    return reader_.OpenMemory(range, bytes, size);
}

bool StaticSolidArchiveStream::Open(const PackEntryBodyRange* range, CClassicBufferCrypted* source,
                                    ArchiveBodyBuffer* output, StaticSolidArchive* archive,
                                    StaticSolidModelList* modelList, u32 archiveNodeIndex)
{
    PrepareForBody(archive, modelList, archiveNodeIndex);
    return reader_.OpenEncrypted(range, source, output, &feedbackQueue_);
}

// Reads a count and then, for each folder, its name followed by its own child level, depth first.
// A folder is added before its children, so folders_ follows stream order, and the depth limit
// bounds the recursion.
bool StaticSolidArchiveStream::ReadFolderLevel(FixedName32& names, u32 depth)
{
    if (depth >= StaticSolidArchiveHeader::MaxFolderDepth) {
        return false;
    }
    u32 count = 0;
    if (!reader_.ReadU32(count) || count > StaticSolidArchiveHeader::MaxFolderCount) {
        return false;
    }
    std::array<char, StaticSolidArchiveHeader::FolderNameCapacity> name{};
    for (u32 i = 0; i < count; ++i) {
        if (!reader_.ReadString(name.data(), static_cast<u32>(name.size())) || !names.Set(depth, name.data())
            || !folders_.Add(names, depth)) {
            return false;
        }
        names.ClearFrom(depth);
        if (!ReadFolderLevel(names, depth + 1)) {
            return false;
        }
    }
    return true;
}

// The layout depends on the flags and the header version: flags, a name or four skipped bytes,
// node index, useFile after version 4, and a folder index unless the resource bit is set. Without
// one, folderIndex stays none.
bool StaticSolidArchiveStream::ReadExternalReference(const StaticSolidArchiveHeader& header)
{
    u32 flags = 0;
    if (!reader_.ReadU32(flags)) {
        return false;
    }
    const bool namesResource = (flags & static_solid_archive_stream_detail::kExternalNamesResource) != 0;
    std::string name;
    if (namesResource ? !reader_.Skip(4) : !reader_.ReadStdString(name)) {
        return false;
    }
    // SetExternal would cut a longer name short, so it is refused here instead.
    if (name.size() > ArchiveNodeRefSlot::MaxNameLength) {
        return false;
    }
    u32 nodeIndex = 0;
    u32 useFile = 0;
    u32 folderIndex = InvalidEngineIndex;
    if (!reader_.ReadU32(nodeIndex) || nodeIndex > header.nodeCount) {
        return false;
    }
    if (header.version > 4 && !reader_.ReadU32(useFile)) {
        return false;
    }
    if (!namesResource && !reader_.ReadU32(folderIndex)) {
        return false;
    }
    return nodeRefs_.Ensure(nodeIndex) && nodeRefs_.SetExternal(nodeIndex, useFile, folderIndex, name);
}

// Sizes and counts are checked before they are used to skip or to grow the slot table. With no
// external references the ancestor level and folder tree are not read at all, and the root body
// follows the counts directly.
bool StaticSolidArchiveStream::ReadHeader(u32 bodySize, StaticSolidArchiveHeader& header)
{
    header = StaticSolidArchiveHeader{};
    std::array<u8, 3> magic{};
    u32 userDataSize = 0;
    if (!reader_.Read(magic.data(), 3) || magic != std::array<u8, 3>{'G', 'B', 'X'} || !reader_.ReadU16(header.version)
        || !reader_.Skip(4) || !reader_.ReadU32(header.classId) || !reader_.ReadU32(userDataSize)
        || userDataSize > bodySize || !reader_.Skip(userDataSize)) {
        return false;
    }
    if (!reader_.ReadU32(header.nodeCount) || !reader_.ReadU32(header.externalCount)
        || header.nodeCount > StaticSolidArchiveHeader::MaxNodeCount
        || header.externalCount > StaticSolidArchiveHeader::MaxNodeCount || !nodeRefs_.Ensure(header.nodeCount + 1)) {
        return false;
    }
    if (header.externalCount == 0) {
        return true;
    }
    FixedName32 names;
    if (!reader_.ReadU32(header.ancestorLevel) || !ReadFolderLevel(names, 0)) {
        return false;
    }
    for (u32 i = 0; i < header.externalCount; ++i) {
        if (!ReadExternalReference(header)) {
            return false;
        }
    }
    return true;
}

bool StaticSolidArchiveStream::ParseRoot(u32 bodySize, u32& classId)
{
    StaticSolidArchiveHeader header;
    // Slot 0 is set after the header so that the root is internal even if a reference named index
    // 0.
    if (!ReadHeader(bodySize, header) || !nodeRefs_.Ensure(0) || !nodeRefs_.SetInternal(0, header.classId)) {
        return false;
    }
    nodeCount_ = header.nodeCount;
    report_.MarkHeaderRead();
    classId = header.classId;
    return ParseNode(0, header.classId, false, true);
}

bool StaticSolidArchiveStream::ReadNodeRef(u32& index)
{
    u32 parsedInline = 0;
    return ReadNodeRef(index, parsedInline);
}

StaticSolidArchiveStream::NodeIndex StaticSolidArchiveStream::ReadNodeIndex(u32& index)
{
    if (!reader_.ReadU32(index)) {
        return NodeIndex::Refused;
    }
    if (!IsArchiveNodeIndex(index)) {
        return NodeIndex::None;
    }
    return index <= nodeCount_ ? NodeIndex::Node : NodeIndex::Refused;
}

// Resolves an index to a known slot or parses the node in place. parsedInline is 1 for an inline
// node, known or new, and 0 for a none index or an external node.
bool StaticSolidArchiveStream::ReadNodeRef(u32& index, u32& parsedInline)
{
    parsedInline = 0;
    const NodeIndex read = ReadNodeIndex(index);
    if (read != NodeIndex::Node) {
        return read == NodeIndex::None;
    }
    if (nodeRefs_.Contains(index)) {
        parsedInline = nodeRefs_.Slot(index)->external ? 0 : 1;
        return true;
    }
    u32 classWord = 0;
    // The class word is peeked because an unknown class leaves it unread: the call succeeds with
    // no slot made, and the caller continues at that word.
    if (!reader_.PeekU32(classWord)) {
        return false;
    }
    const u32 classId = RemapLegacyTreeId(classWord);
    parsedInline = 1;
    if (!IsKnownArchiveClass(classId)) {
        return true;
    }
    // The slot is set before the body is parsed, so a reference to this node from inside its own
    // body finds it present and does not parse it again.
    if (!reader_.Skip(4) || !nodeRefs_.Ensure(index) || !nodeRefs_.SetInternal(index, classId)) {
        return false;
    }
    return ParseNode(index, classId, true, true);
}

bool StaticSolidArchiveStream::ReadParsedNodeRef(u32& index)
{
    const NodeIndex read = ReadNodeIndex(index);
    if (read != NodeIndex::Node) {
        return read == NodeIndex::None;
    }
    const ArchiveNodeRefSlot* slot = nodeRefs_.Slot(index);
    return slot != nullptr && slot->present && slot->external;
}

// Mixes a class id into the encrypted source, or queues it when the body's class is a tuning set.
// A memory body has nothing to mix, so the feed is just counted, but a tuning set body without a
// source is refused and marks the reader as failed.
bool StaticSolidArchiveStream::Feed(u32 classId, bool referenced)
{
    const PackEntryBodyRange* range = reader_.Range();
    const bool deferred = range != nullptr && range->classId == SceneIds::TuningSet::ClassId;
    CClassicBufferCrypted* source = reader_.Source();
    bool accepted = true;
    if (source != nullptr) {
        if (deferred) {
            accepted = feedbackQueue_.Queue(classId);
        } else {
            source->MixNat32(classId);
        }
    } else {
        accepted = !deferred;
    }
    if (!accepted) {
        reader_.MarkError();
        return false;
    }
    feedbackQueue_.CountFeed(referenced);
    return true;
}

bool StaticSolidArchiveStream::FeedParent(u32 classId, bool referenced)
{
    const u32 parent = ArchiveParentClass(classId);
    return parent == 0 || Feed(parent, referenced);
}

bool StaticSolidArchiveStream::RegisterNode(u32 nodeIndex, u32 classId)
{
    const ArchivePoolWriter writer{archive_ != nullptr ? &archive_->Pools() : nullptr, archiveNodeIndex_};
    if (!writer.Add<ArchivePool::NodeInstances>({writer.Key(nodeIndex), classId, 0, CMwId()})) {
        return false;
    }
    report_.CountNode(classId);
    return true;
}

// Runs a body reader one level deeper. The limit bounds recursion through nested nodes, and the
// failure it records has chunk id 0 because no chunk is involved.
template <typename ReadBody>
bool StaticSolidArchiveStream::ReadNestedBody(u32 classId, ReadBody&& read)
{
    if (nodeDepth_ >= StaticSolidArchiveHeader::MaxNodeDepth) {
        return Fail(classId, 0);
    }
    ++nodeDepth_;
    const bool result = read();
    --nodeDepth_;
    return result;
}

bool StaticSolidArchiveStream::ParseNode(u32 nodeIndex, u32 classId, bool referenced, bool feed)
{
    if ((feed && !FeedParent(classId, referenced)) || !RegisterNode(nodeIndex, classId)) {
        return false;
    }
    // An inline child changes the current node, so the outer values are put back afterwards, on
    // failure too; the parent's later chunks need them in their context.
    const u32 outerNodeIndex = currentNodeIndex_;
    const u32 outerClassId = currentClassId_;
    currentNodeIndex_ = nodeIndex;
    currentClassId_ = classId;
    const ChunkListRules rules{outerClassId, RejectsUnlistedChunks(classId), true};
    const bool result = ReadNestedBody(classId, [&] {
        return classId == PlugIds::BitmapSource::ClassId ? ReadBitmapSourceBody() : ReadChunkList(classId, rules);
    });
    currentNodeIndex_ = outerNodeIndex;
    currentClassId_ = outerClassId;
    return result;
}

// Outer chunk lists fail in turn as the error unwinds, and since the report keeps the first
// failure, the innermost chunk is the one that stays.
bool StaticSolidArchiveStream::Fail(u32 classId, u32 chunkId)
{
    report_.RecordFailure(classId, chunkId, reader_.Position(), reader_.InputConsumed());
    return false;
}

// A word other than the skip marker, or no word at all, ends the node instead of failing it; a
// size that cannot be read or skipped does fail.
StaticSolidArchiveStream::UnlistedChunk StaticSolidArchiveStream::SkipUnlistedChunk()
{
    u32 marker = 0;
    if (!reader_.ReadU32(marker) || marker != GbxChunkMarkers::Skip) {
        return UnlistedChunk::Ended;
    }
    u32 size = 0;
    if (!reader_.ReadU32(size) || !reader_.Skip(size)) {
        return UnlistedChunk::Failed;
    }
    return UnlistedChunk::Skipped;
}

bool StaticSolidArchiveStream::Dispatch(u32 classId, u32 chunkId)
{
    // Built anew for each chunk because the current node index changes as nodes nest.
    ArchiveChunkContext context = ChunkContext();
    return DispatchArchiveChunk(familyReaders_, context, classId, chunkId);
}

// The chunks of a node up to its end marker. A node read by index also
// ends early at a chunk that its own class does not list but the enclosing
// node's class does: that chunk belongs to the enclosing node. An embedded
// node has no enclosing class to give way to, fails no chunk for being
// unlisted, and hands chunk ids on as they are.
bool StaticSolidArchiveStream::ReadChunkList(u32 classId, const ChunkListRules& rules)
{
    using namespace static_solid_archive_stream_detail;
    for (;;) {
        u32 peeked = 0;
        if (!reader_.PeekU32(peeked)) {
            return false;
        }
        // The id is peeked here so that, when the chunk belongs to the enclosing node, it stays
        // unread for that node's own loop.
        if (rules.outerClassId != 0 && ClassifyArchiveChunk(classId, peeked) == ArchiveChunkKind::Unlisted
            && IsKnownChunkKind(ClassifyArchiveChunk(rules.outerClassId, RemapLegacySceneChunkId(peeked)))) {
            return true;
        }
        u32 chunkId = 0;
        if (!reader_.ReadU32(chunkId)) {
            return false;
        }
        if (chunkId == GbxChunkMarkers::End) {
            return true;
        }
        const ArchiveChunkKind kind = ClassifyArchiveChunk(classId, chunkId);
        if (kind == ArchiveChunkKind::Unlisted) {
            if (rules.failUnlisted) {
                return Fail(classId, chunkId);
            }
            const UnlistedChunk skipped = SkipUnlistedChunk();
            if (skipped == UnlistedChunk::Ended) {
                return true;
            }
            if (skipped == UnlistedChunk::Failed) {
                return Fail(classId, chunkId);
            }
            continue;
        }
        // These chunks carry the marker and size words, 4 + 4 bytes, ahead of a payload the reader
        // knows; the values are not checked.
        if (kind == ArchiveChunkKind::KnownAfterSkipHeader && !reader_.Skip(8)) {
            return Fail(classId, chunkId);
        }
        u32 dispatched = chunkId;
        if (rules.remapLegacyIds && classId == PlugIds::Solid::ClassId) {
            dispatched = RemapLegacySolidChunkId(chunkId);
        } else if (rules.remapLegacyIds && IsArchiveTreeClass(classId)) {
            dispatched = RemapLegacyTreeId(chunkId);
        }
        const u32 bodyStart = reader_.Position();
        if (!Dispatch(classId, dispatched)
            || (reader_.Position() == bodyStart && !StartsChunk(classId, rules.outerClassId))) {
            return Fail(classId, dispatched);
        }
    }
}

// What may follow a chunk whose reader took no bytes: the end of the node,
// a chunk of this class or of the enclosing one, or a chunk with a "SKIP"
// header. Anything else is payload the reader does not know, and reading
// it as chunk ids would lose the node's place.
bool StaticSolidArchiveStream::StartsChunk(u32 classId, u32 outerClassId)
{
    using namespace static_solid_archive_stream_detail;
    u32 next = 0;
    if (!reader_.PeekU32(next)) {
        return false;
    }
    if (next == GbxChunkMarkers::End || ClassifyArchiveChunk(classId, next) != ArchiveChunkKind::Unlisted) {
        return true;
    }
    if (outerClassId != 0 && IsKnownChunkKind(ClassifyArchiveChunk(outerClassId, RemapLegacySceneChunkId(next)))) {
        return true;
    }
    u32 marker = 0;
    // The word at the position is the chunk id, so its marker would be 4 bytes further on.
    return reader_.PeekU32At(reader_.Position() + 4, marker) && marker == GbxChunkMarkers::Skip;
}

// An embedded node has no index: it is not registered, and its chunks are dispatched with the
// enclosing node as the current one.
bool StaticSolidArchiveStream::ParseEmbeddedNode(u32 classId)
{
    return FeedParent(classId, true) &&
           ReadNestedBody(classId, [&] { return ReadChunkList(classId, ChunkListRules{}); });
}

// The count is checked before it is multiplied: the largest case here, 0x100000 elements of 16
// bytes, is 0x1000000 bytes and fits in 32 bits.
bool StaticSolidArchiveStream::SkipCountedArray(u32 maxCount, u32 width)
{
    u32 count = 0;
    return reader_.ReadU32(count) && count <= maxCount && reader_.SkipArray(count, width);
}

// A bitmap source has a fixed layout instead of chunks: a version word,
// arrays that are stepped over and, in later versions, node references.
bool StaticSolidArchiveStream::ReadBitmapSourceBody()
{
    using namespace static_solid_archive_stream_detail;
    constexpr u32 extendedBit = 0x80000000u;
    u32 version = 0;
    if (!reader_.ReadU32(version)) {
        return false;
    }
    // The top bit selects the extended layout. In the plain one the version word itself doubles as
    // the empty marker, so version 9 is refused after its arrays are stepped over.
    if ((version & extendedBit) == 0) {
        return version <= kMaxBitmapSourceVersion && SkipCountedArray(kMaxCountedElements, 4)
            && SkipCountedArray(kMaxCountedElements, 16) && version != kBitmapSourceEmptyMarker;
    }
    // A word of 0x80000004 gives version 4, which has the byte array and the node references;
    // version 3 has the byte array alone, and versions up to 2 have neither.
    const u32 extended = version & ~extendedBit;
    u32 marker = 0;
    if (extended > kMaxBitmapSourceExtendedVersion || !reader_.ReadU32(marker)
        || !SkipCountedArray(kMaxCountedElements, 4) || !SkipCountedArray(kMaxCountedElements, 16)
        || !SkipCountedArray(kMaxCountedElements, 4)) {
        return false;
    }
    if (extended > 2 && !SkipCountedArray(kMaxBitmapSourceByteCount, 1)) {
        return false;
    }
    if (extended >= 4) {
        u32 count = 0;
        if (!reader_.ReadU32(count) || count > kMaxCountedElements) {
            return false;
        }
        for (u32 i = 0; i < count; ++i) {
            u32 index = 0;
            if (!ReadNodeRef(index)) {
                return false;
            }
        }
    }
    return marker != kBitmapSourceEmptyMarker;
}

// The pointers lead to members of this stream and to the archive and model list given to Open, so
// a context must not outlive them. The stream itself fills the last four roles, which is how chunk
// readers recurse.
ArchiveChunkContext StaticSolidArchiveStream::ChunkContext()
{
    ArchiveChunkContext context;
    context.reader = &reader_;
    context.idTable = &idTable_;
    context.feedbackQueue = &feedbackQueue_;
    context.report = &report_;
    context.nodeRefs = &nodeRefs_;
    context.familyState = &familyState_;
    context.folders = &folders_;
    context.archive = archive_;
    context.modelList = modelList_;
    context.archiveNodeIndex = archiveNodeIndex_;
    context.currentNodeIndex = currentNodeIndex_;
    context.nodeRefReader = this;
    context.feedbackSink = this;
    context.embeddedNodeParser = this;
    context.nodeParser = this;
    return context;
}

// Feed counts live in the queue, not the report, so they are filled in after the copy, which would
// overwrite them.
void StaticSolidArchiveStream::CopySummary(ArchiveParseSummary& summary) const
{
    summary = report_.Counts();
    summary.anyFeed = feedbackQueue_.FeedCount() != 0;
    summary.referencedFeedCount = feedbackQueue_.ReferencedFeedCount();
}

}  // namespace DodoFormat
