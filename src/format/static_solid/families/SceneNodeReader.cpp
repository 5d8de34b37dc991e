/*
 * Reads the chunks of scene nodes, with one table for each class or group of classes; those of the
 * base scene go to ReadModelSceneChunk. Some handlers do more than walk: they parse the tail of a
 * node as another class, store an object's name in its node-ref slot, or pass an entry count
 * between chunks through familyState. That count makes order matter, as chunk 0x0A062004 has to
 * precede the chunks that use it. When a listed child has a class that is not known, its end is
 * found by searching for the chunk id that follows it.
 */
#include "format/archive/GbxChunkMarkers.h"
#include "format/archive/ids/HmsIds.h"
#include "format/archive/ids/MwIds.h"
#include "format/archive/ids/SceneIds.h"
#include "format/static_solid/body/ArchiveBodyReader.h"
#include "format/static_solid/chunks/ArchiveClassTables.h"
#include "format/static_solid/dispatch/ArchiveChunkContext.h"
#include "format/static_solid/dispatch/ArchiveFamilyReaders.h"
#include "format/static_solid/families/ArchiveChunkFields.h"
#include "format/static_solid/families/SceneNodeReaders.h"
#include "format/static_solid/stream/ArchiveFamilyState.h"
#include "format/static_solid/stream/ArchiveMwIdTable.h"
#include "format/static_solid/stream/ArchiveNodeRefTable.h"
#include "format/static_solid/stream/StaticSolidArchiveStreamInterfaces.h"

#include <array>
#include <map>
#include <new>

// Scene nodes: walked for their references, keeping the names of scene
// objects and the entry counts one chunk of a node declares for later ones.

namespace DodoFormat {

namespace scene_node_reader_detail {

namespace F = ArchiveFields;
using SceneIds::SceneObject::Chunk;

constexpr u32 kSceneVolumeClass = 0x0A004000u;
constexpr u32 kSceneObjectWithItemClass = 0x0A00B000u;
constexpr u32 kSceneObjectWithBodyClass = 0x0A00E000u;
constexpr u32 kSceneLightClass = 0x0A033000u;
constexpr u32 kSceneCameraClass = 0x0A05E000u;
constexpr u32 kSceneEntriesClass = 0x0A062000u;
constexpr u32 kVehicleParametersBase = SceneIds::VehicleInitialParameters::ClassId;
// This and the next are item classes that ReadItemFamilyChunk also handles. Here they serve only
// as targets of ReadRestAsNode.
constexpr u32 kLocatedItemClass = 0x0600C000u;
constexpr u32 kBodyItemClass = 0x0600D000u;
constexpr u32 kNodeNameCapacity = 128;

constexpr u32 SceneMobilChunk(u32 index)
{
    return SceneIds::SceneMobil::Chunk(index);
}
constexpr u32 VehicleParametersChunk(u32 index)
{
    return kVehicleParametersBase + index;
}
constexpr u32 ListedObjectChunk(u32 index)
{
    return SceneIds::ListedSceneObject::ClassId + index;
}
constexpr u32 LocatedChildChunk(u32 index)
{
    return SceneIds::LocatedChild::Chunk(index);
}

// The rest of the node is read as a node of another class.
template <u32 ClassId>
bool ReadRestAsNode(ArchiveChunkContext& context, u32)
{
    // The tail is parsed under the current node's own index, not as a new node. Without a node
    // parser the chunk fails, as its layout is known only to the other class.
    return context.nodeParser != nullptr && context.nodeParser->ParseNode(context.currentNodeIndex, ClassId, true, true);
}

// The scene object's name, kept on the node's slot when it has one.
bool ReadSceneObjectName(ArchiveChunkContext& context, u32)
{
    // Without a slot there is nowhere to keep the name, but the id still has to be consumed. It is
    // skipped through the id table because it has no fixed length here.
    if (context.nodeRefs->Slot(context.currentNodeIndex) == nullptr) {
        return SkipArchiveMwId(*context.idTable, *context.reader);
    }
    // The name is read into a zeroed local buffer and copied to the slot only when the read
    // succeeds.
    std::array<char, kNodeNameCapacity> name{};
    return ReadArchiveMwId(*context.idTable, *context.reader, nullptr, name.data(), kNodeNameCapacity)
        && context.nodeRefs->SetNodeName(context.currentNodeIndex, name.data());
}

// Several classes share this table, so a node may use chunk ids of the scene object, the mobil or
// the vehicle parameters alike. The camera class falls back to it as well.
constexpr auto kNamedSceneChunks = MakeChunkTable<ArchiveChunkContext>({
    {MwIds::Nod::BaseChunk, WalkChunk<>},
    {Chunk(0x0), WalkChunk<>},
    {Chunk(0x1), ReadSceneObjectName},
    {Chunk(0x2), WalkChunk<F::Bytes(4)>},
    {Chunk(0x3), WalkChunk<F::NodeRef>},
    {Chunk(0x4), WalkChunk<F::Bytes(4)>},
    {0x0A009000u, WalkChunk<F::Bytes(4)>},
    {kSceneObjectWithItemClass, ReadRestAsNode<kLocatedItemClass>},
    {kSceneObjectWithBodyClass, ReadRestAsNode<kBodyItemClass>},
    {SceneMobilChunk(0x0), WalkChunk<>},
    {SceneMobilChunk(0x1), WalkChunk<>},
    {SceneMobilChunk(0x2), WalkChunk<>},
    {SceneMobilChunk(0x3), WalkChunk<F::NodeRefList>},
    {SceneMobilChunk(0x4), WalkChunk<>},
    {SceneMobilChunk(0x5), ReadRestAsNode<HmsIds::Item::ClassId>},
    {SceneMobilChunk(0x6), WalkChunk<F::NodeRef>},
    {0x0A060000u, WalkChunk<F::NodeRef, F::NodeRef, F::NodeRef, F::NodeRef, F::NodeRef>},
    {VehicleParametersChunk(0x00), WalkChunk<F::TaggedNodeRefList>},
    {VehicleParametersChunk(0x01), WalkChunk<F::TaggedNodeRefList>},
    {VehicleParametersChunk(0x02), WalkChunk<F::TaggedNodeRefList, F::Bytes(4)>},
    {VehicleParametersChunk(0x03), WalkChunk<F::NodeRef>},
    {VehicleParametersChunk(0x04), WalkChunk<F::NodeRef>},
    {VehicleParametersChunk(0x05), WalkChunk<F::NodeRef, F::Bytes(12)>},
    {VehicleParametersChunk(0x06), WalkChunk<F::NodeRef, F::NodeRef, F::NodeRef>},
    {VehicleParametersChunk(0x07), WalkChunk<F::NodeRef, F::Bytes(12)>},
    {VehicleParametersChunk(0x08), WalkChunk<F::NodeRef>},
    {VehicleParametersChunk(0x09), WalkChunk<F::TaggedNodeRefList>},
    {VehicleParametersChunk(0x0A), WalkChunk<F::Bytes(16)>},
    {VehicleParametersChunk(0x0B), WalkChunk<F::NodeRef, F::NodeRef>},
    {VehicleParametersChunk(0x0C), WalkChunk<F::Bytes(32)>},
    {VehicleParametersChunk(0x0D), WalkChunk<>},
    {VehicleParametersChunk(0x0E), WalkChunk<>},
    {VehicleParametersChunk(0x0F), WalkChunk<>},
    {VehicleParametersChunk(0x10), WalkChunk<>},
    {VehicleParametersChunk(0x11), WalkChunk<>},
    {VehicleParametersChunk(0x12), WalkChunk<>},
    {VehicleParametersChunk(0x14), WalkChunk<F::NodeRef>},
});

constexpr auto kSceneVolumeChunks = MakeChunkTable<ArchiveChunkContext>({
    {kSceneVolumeClass + 0x0, WalkChunk<F::NodeRef, F::NodeRef>},
    {kSceneVolumeClass + 0x1, WalkChunk<F::Bytes(48)>},
    {kSceneVolumeClass + 0x2, WalkChunk<F::Id>},
    {kSceneVolumeClass + 0x3, WalkChunk<F::Bytes(24)>},
    {kSceneVolumeClass + 0x4, WalkChunk<F::Bytes(24)>},
});

// A reference, then binary32 and u32 values that are all dropped.
constexpr auto kSceneCameraChunks = MakeChunkTable<ArchiveChunkContext>({
    {kSceneCameraClass + 0x0, WalkChunk<F::NodeRef, F::Bytes(4 * (4 + 1 + 15))>},
    {kSceneCameraClass + 0x1, WalkChunk<F::NodeRef, F::Bytes(4 * (2 + 1 + 13))>},
    {kSceneCameraClass + 0x2, WalkChunk<F::NodeRef, F::Bytes(4 * (2 + 1 + 14))>},
    {kSceneCameraClass + 0x3, WalkChunk<F::NodeRef, F::Bytes(4 * (2 + 2 + 14))>},
});

// What ends the unknown node that a flagged reference of a listed scene
// object may hold: the next chunk id of the listing node, or its end.
bool EndsUnknownChild(u32 word)
{
    // Apart from the end marker, these are exactly the ids of kListedSceneObjectChunks. An id
    // added to that table has to be added here too, or the scan runs past a chunk that starts with
    // it.
    switch (word) {
    case GbxChunkMarkers::End:
    case ListedObjectChunk(0x0):
    case ListedObjectChunk(0x1):
    case ListedObjectChunk(0x2):
    case ListedObjectChunk(0x3):
    case LocatedChildChunk(0x0):
    case LocatedChildChunk(0x1):
    case LocatedChildChunk(0x2):
        return true;
    default:
        return false;
    }
}

// The 48-byte location and the word that follow the reference of chunk
// 0x0A014001: the scan looks for the chunk id after them.
constexpr u32 kScanLookahead = 52;
// The lookahead plus the four bytes of the word to test, 56 in all.
constexpr u32 kScanWindow = kScanLookahead + 4;

// Tries each position as the end of the child and takes the first one where the word 52 bytes
// further on is a known follower. The reader stops at the end of the child and not at that word,
// because ReadListedChild has yet to consume the 52 bytes between. For example, with a start of
// 1000 and a child of 30 bytes, the word at 1082 matches and 30 bytes are skipped.
bool ScanUnknownChild(ArchiveChunkContext& context)
{
    ArchiveBodyReader& reader = *context.reader;
    const u32 start = reader.Position();
    const u32 size = reader.Size();
    // The size is tested first because the subtraction is unsigned and would wrap for a body
    // shorter than 56 bytes.
    if (size < kScanWindow || start > size - kScanWindow) {
        return false;
    }
    // The step is one byte, so the child's length need not be a multiple of four. The last
    // position tried puts the tested word in the final four bytes of the body.
    for (u32 at = start; at <= size - kScanWindow; ++at) {
        u32 word = 0;
        // The window is requested up to its end before the peek, so the word being tested lies
        // within the bytes asked for. A failure of either call ends the search.
        if (!reader.EnsureDecoded(at + kScanWindow) || !reader.PeekU32At(at + kScanLookahead, word)) {
            return false;
        }
        if (EndsUnknownChild(word)) {
            return reader.Skip(at - start);
        }
    }
    return false;
}

bool ReadListedChild(ArchiveChunkContext& context, u32)
{
    u32 flag = 0;
    u32 child = 0;
    // A nonzero flag allows a child whose class is not known, which only ReadNodeRefOrScan can get
    // past; a zero flag means an ordinary reference.
    if (!context.reader->ReadU32(flag)
        || (flag != 0 ? !ReadNodeRefOrScan(context) : !ReadChunkNodeRef(context, child))) {
        return false;
    }
    // Both branches leave the reader at the location. These 52 bytes are the ones kScanLookahead
    // counts, so the two have to change together.
    return WalkChunk<F::Bytes(48), F::Bytes(4)>(context, 0);
}

constexpr auto kListedSceneObjectChunks = MakeChunkTable<ArchiveChunkContext>({
    {LocatedChildChunk(0x0), WalkChunk<F::NodeRef, F::Bytes(48), F::Bytes(4)>},
    {LocatedChildChunk(0x1), WalkChunk<F::Bytes(24), F::Bytes(4)>},
    {LocatedChildChunk(0x2), WalkChunk<F::Bytes(4)>},
    {ListedObjectChunk(0x0), WalkChunk<F::NodeRef, F::Bytes(48), F::Bytes(4)>},
    {ListedObjectChunk(0x1), ReadListedChild},
    {ListedObjectChunk(0x2), WalkChunk<F::Id, F::Bytes(8)>},
    {ListedObjectChunk(0x3), WalkChunk<F::Id>},
});

constexpr auto kSceneLightChunks = MakeChunkTable<ArchiveChunkContext>({
    {kSceneLightClass + 0x0, WalkChunk<F::Bytes(4)>},
    {kSceneLightClass + 0x1, WalkChunk<F::NodeRef>},
    {kSceneLightClass + 0x2, WalkChunk<F::NodeRefList>},
});

// The entry chunks belong to one node, whose counts the stream keeps.
bool HasEntryCounts(const ArchiveChunkContext& context)
{
    return context.familyState != nullptr && IsArchiveNodeIndex(context.currentNodeIndex);
}

// Uses familyState without a test, so callers must have had true from HasEntryCounts first.
std::map<u32, u32>& EntryCounts(ArchiveChunkContext& context)
{
    return context.familyState->sceneEntryCounts;
}

// Words, then entries of a reference between 24 and 12 bytes; the word
// count is the entry count of the node's later entry chunks.
bool ReadEntryDeclaration(ArchiveChunkContext& context, u32)
{
    u32 words = 0;
    u32 entries = 0;
    // Both counts come before the word array. With 3 words and 2 entries, 12 bytes are skipped,
    // two entries are walked, and 3 is the number kept for the node.
    if (!HasEntryCounts(context) || !ReadChunkCount(context, MaxArchiveListCount, words) || !ReadChunkCount(context, MaxArchiveListCount, entries)
        || !context.reader->SkipArray(words, 4)) {
        return false;
    }
    for (u32 i = 0; i < entries; ++i) {
        if (!WalkChunk<F::Bytes(24), F::NodeRef, F::Bytes(12)>(context, 0)) {
            return false;
        }
    }
    // The count is stored only after the whole chunk was walked, so a chunk that fails leaves an
    // earlier count as it was. A second declaration replaces the first. Inserting may allocate,
    // and running out of memory becomes an ordinary failure.
    try {
        EntryCounts(context)[context.currentNodeIndex] = words;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// As many entries as the node declared: a reference, and an id with two
// words after one that is not none.
bool ReadDeclaredEntries(ArchiveChunkContext& context, u32)
{
    if (!HasEntryCounts(context)) {
        return false;
    }
    const auto found = EntryCounts(context).find(context.currentNodeIndex);
    // A node that has declared nothing gets 0 entries, and the chunk then succeeds without reading
    // a byte.
    const u32 count = found != EntryCounts(context).end() ? found->second : 0;
    for (u32 i = 0; i < count; ++i) {
        u32 reference = 0;
        // A none reference is the whole entry; the id and its 8 bytes follow only a real one.
        if (!ReadChunkNodeRef(context, reference)
            || (reference != NoArchiveNode && !WalkChunk<F::Id, F::Bytes(8)>(context, 0))) {
            return false;
        }
    }
    return true;
}

// The three chunks read by ReadDeclaredEntries use the same stored count, which reading does not
// consume.
constexpr auto kSceneEntriesChunks = MakeChunkTable<ArchiveChunkContext>({
    {kSceneEntriesClass + 0x0, WalkChunk<>},
    {kSceneEntriesClass + 0x1, ReadDeclaredEntries},
    {kSceneEntriesClass + 0x2, WalkChunk<>},
    {kSceneEntriesClass + 0x3, ReadDeclaredEntries},
    {kSceneEntriesClass + 0x4, ReadEntryDeclaration},
    {kSceneEntriesClass + 0x5, ReadDeclaredEntries},
});

}  // namespace scene_node_reader_detail

// Reads a node reference step by step so that a child of a class that is not known can be passed
// over. The outcome is one of three: nothing follows the index, a known child is parsed inline, or
// the scan looks for the end of the child.
bool ReadNodeRefOrScan(ArchiveChunkContext& context)
{
    using namespace scene_node_reader_detail;
    if (context.nodeRefs == nullptr || context.nodeParser == nullptr) {
        return false;
    }
    ArchiveBodyReader& reader = *context.reader;
    u32 index = 0;
    if (!reader.ReadU32(index)) {
        return false;
    }
    const ArchiveNodeRefSlot* slot = context.nodeRefs->Slot(index);
    // A none index, or one whose node is already present in this body, has no inline node after
    // it. An external slot or one not yet present goes on to the class word.
    if (index == NoArchiveNode || (slot != nullptr && slot->present && !slot->external)) {
        return true;
    }
    u32 classWord = 0;
    // The class word is only peeked, so that the scan for a class that is not known starts at that
    // word and counts it as part of the child.
    if (!reader.PeekU32(classWord)) {
        return false;
    }
    const u32 classId = RemapLegacyTreeId(classWord);
    // On this path the index is neither registered nor parsed; the stream is only moved past the
    // child.
    if (!IsKnownArchiveClass(classId)) {
        return ScanUnknownChild(context);
    }
    // The slot is created and given its class before the body is parsed, because handlers look it
    // up during the parse: ReadSceneObjectName drops the name of a node without a slot.
    return reader.Skip(4) && context.nodeRefs->Ensure(index) && context.nodeRefs->SetInternal(index, classId)
        && context.nodeParser->ParseNode(index, classId, true, true);
}

bool ReadSceneNodeChunk(ArchiveChunkContext& context, u32 classId, u32 chunkId)
{
    using namespace scene_node_reader_detail;
    // Handlers such as ReadSceneObjectName and ReadModelEntry use these members without testing
    // them, so they rely on this check. nodeParser and familyState are not required here; the
    // handlers that need them test for them.
    if (context.reader == nullptr || context.idTable == nullptr || context.nodeRefs == nullptr
        || context.nodeRefReader == nullptr) {
        return false;
    }
    switch (classId) {
    case SceneIds::BaseScene::ClassId:
        return ReadModelSceneChunk(context, chunkId);
    case kSceneVolumeClass:
        return ReadListedChunk(kSceneVolumeChunks, context, chunkId);
    case kSceneCameraClass:
        // The camera table is probed first so that an id it does not list is looked up among the
        // shared scene object chunks instead.
        if (kSceneCameraChunks.Find(chunkId) != nullptr) {
            return ReadListedChunk(kSceneCameraChunks, context, chunkId);
        }
        return ReadListedChunk(kNamedSceneChunks, context, chunkId);
    case 0x0A009000u:
    case kSceneObjectWithItemClass:
    case kSceneObjectWithBodyClass:
    case SceneIds::SceneMobil::ClassId:
    case kVehicleParametersBase:
        return ReadListedChunk(kNamedSceneChunks, context, chunkId);
    case SceneIds::ListedSceneObject::ClassId:
        return ReadListedChunk(kListedSceneObjectChunks, context, chunkId);
    case kSceneLightClass:
        return ReadListedChunk(kSceneLightChunks, context, chunkId);
    case kSceneEntriesClass:
        return ReadListedChunk(kSceneEntriesChunks, context, chunkId);
    default:
        return false;
    }
}

}  // namespace DodoFormat
