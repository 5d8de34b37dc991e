#include "engine/physics/world/CHmsItemFlagWords.h"
#include "format/archive/ids/SceneIds.h"
#include "format/static_solid/archive/StaticSolidArchive.h"
#include "format/static_solid/archive/StaticSolidModelList.h"
#include "format/static_solid/body/ArchiveBodyReader.h"
#include "format/static_solid/body/PackEntryBodyRange.h"
#include "format/static_solid/chunks/ArchiveClassTables.h"
#include "format/static_solid/dispatch/ArchiveChunkContext.h"
#include "format/static_solid/dispatch/ArchiveFamilyReaders.h"
#include "format/static_solid/families/ArchiveChunkFields.h"
#include "format/static_solid/families/SceneNodeReaders.h"
#include "format/static_solid/loading/StaticSolidDependencies.h"
#include "format/static_solid/stream/ArchiveNodeRefTable.h"
#include "format/static_solid/stream/StaticSolidArchiveStreamInterfaces.h"

#include <new>
#include <optional>
#include <vector>

// The scene that places a map's models: its model-scene chunks turn every
// placement whose model leads to a solid into a model record.

namespace DodoFormat {

namespace model_scene_reader_detail {

namespace F = ArchiveFields;

constexpr u32 kSceneClass = SceneIds::BaseScene::ClassId;
constexpr u32 kSceneBase = 0x0A001000u;
// A model entry word: no model, or a reference that follows.
constexpr u32 kNoModelEntry = NoArchiveNode;
constexpr u32 kReferencedModelEntry = NoArchiveNodeAlternative;
constexpr u32 kPlainPlacementTables = 6;

constexpr u32 SceneChunk(u32 index)
{
    return kSceneClass + index;
}
constexpr u32 SceneBaseChunk(u32 index)
{
    return kSceneBase + index;
}

// The tree the last solid-to-tree link of the solid names, in this file.
u32 FindSolidTreeNode(const StaticSolidArchive* archive, u32 archiveNodeIndex, u32 solidIndex)
{
    if (archive == nullptr) {
        return NoArchiveNode;
    }
    const std::optional<StaticSolidNodeKey> tree = archive->Pools().FindLinkedKey({archiveNodeIndex, solidIndex});
    return tree ? tree->nodeRefIndex : NoArchiveNode;
}

// The pack's name of the file an external reference names; empty when
// the reference resolves to nothing in the pack.
std::string ResolveExternalSolid(const ArchiveChunkContext& context, u32 reference)
{
    ResolvedExternalPath resolved;
    if (context.folders == nullptr
        || !ResolveExternalRefPath(*context.folders, context.archive->Pack(), context.nodeRefs->ExportSlot(reference),
                                   resolved)) {
        return {};
    }
    return resolved.packFileName;
}

// A placed model M at location L: kept when the node M refers to is a
// solid with a tree in this file or one that lives in a file of the pack.
bool CreateStaticSolidModelRecord(ArchiveChunkContext& context, u32 model, const GmIso4& location)
{
    if (context.nodeRefs == nullptr) {
        return false;
    }
    const PackEntryBodyRange* source = context.reader->Range();
    if (context.archive == nullptr || context.modelList == nullptr || source == nullptr || !IsArchiveNodeIndex(model)) {
        return true;
    }
    const ArchiveNodeRefTable& nodeRefs = *context.nodeRefs;
    const u32 solid = nodeRefs.FindReferencedNode(model);
    if (!IsArchiveNodeIndex(solid)) {
        return true;
    }
    StaticSolidModelRecord record;
    try {
        const u32 tree = FindSolidTreeNode(context.archive, context.archiveNodeIndex, solid);
        std::string resolvedName;
        if (!IsArchiveNodeIndex(tree)) {
            const u32 external = nodeRefs.FindExternalReference(solid);
            if (IsArchiveNodeIndex(external)) {
                resolvedName = ResolveExternalSolid(context, external);
            }
            if (resolvedName.empty()) {
                return true;
            }
        }
        const ArchiveNodeRefSlot* slot = nodeRefs.Slot(model);
        const std::optional<std::array<u32, 3>> words = nodeRefs.NodeItemProperties(model);
        std::optional<CHmsItem::Properties> properties;
        if (words) {
            properties = UnpackArchiveFlagWords((*words)[0], (*words)[1], (*words)[2]);
        }
        const std::string_view path = resolvedName.empty() ? std::string_view(source->path) : resolvedName;
        if (!record.Assign(&location, IsArchiveNodeIndex(tree) ? std::optional<u32>(tree) : std::nullopt,
                           slot != nullptr ? std::string_view(slot->name) : std::string_view(), path, properties)) {
            return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return context.modelList->Add(std::move(record));
}

// A model entry: none, a reference, or a node index. An index followed by
// a class word starts the model node itself, stored inline; it is read
// there and becomes the node model of that index. An index without one
// names a model node recorded before.
bool ReadModelEntry(ArchiveChunkContext& context, u32& entry)
{
    ArchiveBodyReader& reader = *context.reader;
    entry = NoArchiveNode;
    const u32 start = reader.Position();
    u32 word = 0;
    if (!reader.ReadU32(word)) {
        return false;
    }
    if (word == kNoModelEntry) {
        return true;
    }
    if (word == kReferencedModelEntry) {
        return ReadChunkNodeRef(context, entry);
    }
    u32 next = 0;
    if (!reader.PeekU32(next)) {
        return false;
    }
    if (!IsKnownArchiveClass(RemapLegacyTreeId(next)) || context.nodeRefs->Contains(word)) {
        entry = context.nodeRefs->NodeModel(word);
        return true;
    }
    if (!reader.Seek(start) || !ReadChunkNodeRef(context, entry)) {
        return false;
    }
    return context.nodeRefs->SetNodeModel(word, entry);
}

bool ReadPlacementTableWithModels(ArchiveChunkContext& context)
{
    u32 modelCount = 0;
    if (!ReadChunkCount(context, MaxArchiveListCount, modelCount)) {
        return false;
    }
    // Grown as entries are read, never from the declared count alone.
    std::vector<u32> models;
    for (u32 i = 0; i < modelCount; ++i) {
        u32 model = NoArchiveNode;
        if (!ReadModelEntry(context, model)) {
            return false;
        }
        models.push_back(model);
    }
    u32 placements = 0;
    if (!ReadChunkCount(context, MaxArchiveListCount, placements)) {
        return false;
    }
    for (u32 j = 0; j < placements; ++j) {
        u32 own = NoArchiveNode;
        GmIso4 location;
        if (!ReadChunkNodeRef(context, own) || !ReadChunkLocation(context, location)) {
            return false;
        }
        const u32 model = j < modelCount ? models[j] : own;
        if (!CreateStaticSolidModelRecord(context, model, location)) {
            return false;
        }
    }
    return true;
}

bool ReadPlacementTable(ArchiveChunkContext& context)
{
    u32 placements = 0;
    if (!WalkChunkField(context, F::TaggedNodeRefList) || !ReadChunkCount(context, MaxArchiveListCount, placements)) {
        return false;
    }
    for (u32 i = 0; i < placements; ++i) {
        if (!WalkChunk<F::NodeRef, F::Bytes(36), F::Bytes(12)>(context, 0)) {
            return false;
        }
    }
    return true;
}

// Reference lists around six placement tables, of which only version 3's
// first carries models; the chunk ends with the bodies of chunks
// 0x0A00300F and 0x0A003015.
template <u32 Version>
bool ReadModelScene(ArchiveChunkContext& context, u32)
{
    if (!WalkChunkField(context, F::TaggedNodeRefList)
        || (Version == 1 && !WalkChunkField(context, F::TaggedNodeRefList))) {
        return false;
    }
    u32 plainTables = kPlainPlacementTables;
    if (Version == 3) {
        if (!context.reader->Skip(4) || !ReadPlacementTableWithModels(context)) {
            return false;
        }
        --plainTables;
    }
    for (u32 i = 0; i < plainTables; ++i) {
        if (!ReadPlacementTable(context)) {
            return false;
        }
    }
    if (Version >= 2 && !WalkChunkField(context, F::TaggedNodeRefList)) {
        return false;
    }
    return WalkChunk<F::TaggedNodeRefList, F::NodeRef, F::TaggedNodeRefList, F::NodeRef>(context, 0);
}

// Entries of two references and a location.
bool ReadLocatedReferencePairs(ArchiveChunkContext& context, u32)
{
    u32 count = 0;
    if (!ReadChunkCount(context, MaxArchiveListCount, count)) {
        return false;
    }
    for (u32 i = 0; i < count; ++i) {
        if (!WalkChunk<F::NodeRef, F::NodeRef, F::Bytes(48)>(context, 0)) {
            return false;
        }
    }
    return true;
}

// count / 2 entries of two named references and two locations.
bool ReadNamedReferencePairs(ArchiveChunkContext& context, u32)
{
    u32 count = 0;
    if (!ReadChunkCount(context, MaxArchiveListCount, count)) {
        return false;
    }
    for (u32 i = 0; i < count / 2; ++i) {
        if (!WalkChunk<F::NodeRef, F::Id, F::Bytes(4), F::NodeRef, F::Id, F::Bytes(4), F::Bytes(48), F::Bytes(48)>(
                context, 0)) {
            return false;
        }
    }
    return true;
}

constexpr auto kModelSceneChunks = MakeChunkTable<ArchiveChunkContext>({
    {SceneBaseChunk(0x0), WalkChunk<>},
    {SceneBaseChunk(0x1), WalkChunk<>},
    {SceneBaseChunk(0x2), WalkChunk<>},
    {SceneBaseChunk(0x3), WalkChunk<F::NodeRef>},
    {SceneBaseChunk(0x4), WalkChunk<F::CountedWords>},
    {SceneBaseChunk(0x5), WalkChunk<F::TaggedNodeRefList>},
    {SceneBaseChunk(0x6), WalkChunk<>},
    {SceneChunk(0x00), WalkChunk<F::NodeRefList>},
    {SceneChunk(0x01), WalkChunk<F::NodeRefList>},
    {SceneChunk(0x02), WalkChunk<>},
    {SceneChunk(0x03), WalkChunk<>},
    {SceneChunk(0x04), ReadLocatedReferencePairs},
    {SceneChunk(0x05), WalkChunk<F::TaggedNodeRefList>},
    {SceneChunk(0x06), WalkChunk<>},
    {SceneChunk(0x07), WalkChunk<F::Bytes(4), F::Bytes(48)>},
    {SceneChunk(0x08), ReadLocatedReferencePairs},
    {SceneChunk(0x09), ReadLocatedReferencePairs},
    {SceneChunk(0x0A), WalkChunk<>},
    {SceneChunk(0x0B), WalkChunk<F::NodeRef, F::String>},
    {SceneChunk(0x0C), WalkChunk<F::Bytes(4)>},
    {SceneChunk(0x0D), WalkChunk<>},
    {SceneChunk(0x0E), ReadNamedReferencePairs},
    {SceneChunk(0x0F), WalkChunk<F::NodeRef, F::TaggedNodeRefList>},
    {SceneChunk(0x10), WalkChunk<F::Bytes(16)>},
    {SceneChunk(0x11), WalkChunk<F::NodeRef>},
    {SceneChunk(0x13), WalkChunk<F::NodeRef, F::NodeRefList>},
    {SceneChunk(0x14), WalkChunk<F::Bytes(4), F::Bytes(4), F::Bytes(24), F::Bytes(36), F::Bytes(12)>},
    {SceneChunk(0x15), WalkChunk<F::NodeRef>},
    {SceneChunk(0x16), ReadModelScene<1>},
    {SceneChunk(0x17), ReadModelScene<2>},
    {SceneChunk(0x18), ReadModelScene<3>},
});

}  // namespace model_scene_reader_detail

bool ReadModelSceneChunk(ArchiveChunkContext& context, u32 chunkId)
{
    using namespace model_scene_reader_detail;
    return ReadListedChunk(kModelSceneChunks, context, chunkId);
}

}  // namespace DodoFormat
