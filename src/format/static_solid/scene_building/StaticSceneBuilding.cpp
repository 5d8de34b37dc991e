/*
 * Turns a loaded archive, its model list and the placed blocks into the models of a static scene.
 * Every archive node gets a shared asset with a prototype slot for each material variant, found
 * again by the node's path. Placed mobils are pointed at these assets through their keys, and
 * model records take their prototypes from the same table. Both steps must come before the
 * conversion, which reads the records' prototypes and then appends the placements' models. On
 * failure the collection is emptied, but references and record prototypes that were already set
 * stay set.
 */
#include "format/static_solid/scene_building/StaticSceneBuilding.h"

#include "engine/game/block/CGameCtnBlock.h"
#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/scene/mobil/CSceneObjectLink.h"
#include "engine/solid/CPlugSolid.h"
#include "engine/solid/StaticSolidAsset.h"
#include "engine/static_scene/BlockPlacementModels.h"
#include "engine/static_scene/ReplaySceneBlockPlacements.h"
#include "engine/static_scene/StaticSceneModelCollection.h"
#include "format/static_solid/archive/StaticSolidArchive.h"
#include "format/static_solid/archive/StaticSolidModelList.h"
#include "format/static_solid/asset/LoadedStaticSolidAsset.h"
#include "format/static_solid/loading/StaticSolidAssetKeyTable.h"

#include <cctype>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace DodoFormat {

namespace static_scene_building_detail {

// BuildNodeAssets walks this list, so a variant left out of it would have no prototype set in any
// node's asset.
constexpr StaticSolidMaterialVariant Variants[] = {
    StaticSolidMaterialVariant::Base,        StaticSolidMaterialVariant::BlockMobil,
    StaticSolidMaterialVariant::Replacement, StaticSolidMaterialVariant::DecorationSkin,
    StaticSolidMaterialVariant::Warp,
};

// The index is kept beside the asset because RecordPrototype needs it, after finding the path, to
// fetch a variant's tree and the node's physical record.
struct NodeAsset {
    std::string nodePath;
    u32 nodeIndex = 0;
    StaticSolidAssetHandle asset;
};

// Find returns pointers into the vector, and a later Add may move the entries. BuildNodeAssets
// therefore fills the table completely, and the other functions get it as const.
class NodeAssetTable {
public:
    void Add(NodeAsset entry) { entries_.push_back(std::move(entry)); }
    // The first entry of that path, byte for byte.
    const NodeAsset* Find(const std::string& path) const
    {
        for (const NodeAsset& entry : entries_) {
            if (entry.nodePath == path) {
                return &entry;
            }
        }
        return nullptr;
    }

private:
    std::vector<NodeAsset> entries_;
};

// Flags the tree and, by recursion, its whole subtree, passing over empty child slots.
// BuildNodeAssets applies it to the loaded tree itself, before MakeSolid takes copies of it.
void MarkRooted(CPlugTree& tree)
{
    tree.SetIsRooted(1);
    const u32 count = tree.GetChildCount();
    for (u32 i = 0; i < count; ++i) {
        if (CPlugTree* child = tree.GetChild(i)) {
            MarkRooted(*child);
        }
    }
}

CPlugPhysicalParameters ParametersOf(const ArchivePhysicalParametersRecord& record)
{
    // Starting from a default object's parameters leaves any field that is not assigned below at
    // the engine's default. They are copied by value because the temporary object is gone after
    // this statement.
    CPlugPhysicalParameters parameters = CPlugPhysicalObject().Parameters();
    parameters.mass = record.mass;
    parameters.impulseInertia = record.impulseInertia;
    parameters.linearFluidFriction = record.linearFluidFriction;
    parameters.physicalResponseCoefA = record.physicalResponseCoefA;
    parameters.physicalResponseCoefB = record.physicalResponseCoefB;
    parameters.vehicleContactFeedbackScale = record.vehicleContactFeedbackScale;
    parameters.localCenterOfMass = record.localCenterOfMass;
    return parameters;
}

// A solid owning a prepared instance copy of the tree; null without a tree
// or when no copy can be made.
CMwNodRef<CPlugSolid> MakeSolid(const CPlugTree* tree, const ArchivePhysicalParametersRecord* record,
                                const LoadedStaticSolidAsset& loaded, u32 nodeIndex,
                                StaticSolidMaterialVariant variant)
{
    if (tree == nullptr) {
        return {};
    }
    std::unique_ptr<CPlugTree> copy = tree->InternalCreateSolidModelInstance();
    if (copy == nullptr) {
        return {};
    }
    // Changes are applied to the copy because the same source tree is copied again for the next
    // variant. Replacement and DecorationSkin differ only in the remap mode, and Warp sets its
    // flags without marking the copy as a model instance.
    switch (variant) {
    case StaticSolidMaterialVariant::Base:
        break;
    case StaticSolidMaterialVariant::BlockMobil:
        copy->SetModelInstance(true);
        break;
    case StaticSolidMaterialVariant::Replacement:
        copy->SetModelInstance(true);
        loaded.Surfaces().RemapMaterials(copy.get(), nodeIndex, StaticSolidRemapMode::Replacement);
        break;
    case StaticSolidMaterialVariant::DecorationSkin:
        copy->SetModelInstance(true);
        loaded.Surfaces().RemapMaterials(copy.get(), nodeIndex, StaticSolidRemapMode::DecorationSkin);
        break;
    case StaticSolidMaterialVariant::Warp:
        loaded.ApplyWarpFlags(copy.get());
        break;
    }
    CMwNodRef<CPlugSolid> solid = MakeMwNod<CPlugSolid>();
    // Without a record the solid keeps the physical parameters it was created with.
    if (record != nullptr) {
        solid->Physical().Configure(ParametersOf(*record));
    }
    // The solid takes ownership and copy is empty from here on, so all changes to the tree have to
    // be made above.
    solid->SetOwnedTree(std::move(copy), 0);
    return solid;
}

NodeAssetTable BuildNodeAssets(const StaticSolidArchive& archive, const LoadedStaticSolidAsset& loaded)
{
    NodeAssetTable table;
    for (u32 index = 0; index < archive.NodeCount(); ++index) {
        CPlugTree* root = loaded.Trees().TreeOfArchiveNode(index);
        const ArchivePhysicalParametersRecord* record = loaded.Trees().SolidRecordOfArchiveNode(index);
        // A node without a tree still gets a table entry. MakeSolid then returns null for every
        // variant, so its path is found but has no solid to offer.
        if (root != nullptr) {
            MarkRooted(*root);
        }
        auto asset = std::make_shared<StaticSolidAsset>();
        for (StaticSolidMaterialVariant variant : Variants) {
            asset->SetPrototype(variant, MakeSolid(root, record, loaded, index, variant).Get());
        }
        table.Add({archive.NodeAt(index)->path, index, std::move(asset)});
    }
    return table;
}

// Points a mobil's reference at the asset of the node its key names, then does the same for the
// mobils linked to it. A reference that is unspecified, or whose file is not in the table, is left
// as it was without reporting an error, and the links are still followed. Links must not lead back
// to a mobil being walked, since the recursion keeps no record of visited ones.
void ResolveMobil(CSceneMobil* mobil, const StaticSolidAssetKeyTable& keys, const NodeAssetTable& table)
{
    if (mobil == nullptr) {
        return;
    }
    StaticSolidAssetReference& reference = mobil->StaticSolidAsset();
    if (reference.IsSpecified()) {
        if (const NodeAsset* entry = table.Find(keys.ThirdName(reference))) {
            reference.Resolve(entry->asset);
        }
    }
    for (const CMwNodRef<CSceneObjectLink>& link : mobil->Links()) {
        if (link) {
            // A linked object that is not a mobil becomes null in the cast and is dropped by the
            // null test at the top.
            ResolveMobil(dynamic_cast<CSceneMobil*>(link->Object()), keys, table);
        }
    }
}

void ResolvePlacements(const ReplaySceneBlockPlacements& placements, const StaticSolidAssetKeyTable& keys,
                       const NodeAssetTable& table)
{
    // This reaches more mobils than QueuePlacementNames queues, such as the block's helper and
    // sub-mobils. Those resolve only if their files are in the archive for some other reason.
    for (const ReplaySceneBlockPlacement& placement : placements.CollisionPlacements()) {
        CGameCtnBlock* block = placement.Block();
        ResolveMobil(block->MainMobil(), keys, table);
        ResolveMobil(block->TriggerMobil(), keys, table);
        ResolveMobil(block->HelperMobil(), keys, table);
        for (const CGameCtnBlockMobilRef& sub : block->SubMobils()) {
            ResolveMobil(sub.Get(), keys, table);
        }
        for (const CGameCtnBlockMobilRef& clip : block->ClipSourceMobils()) {
            ResolveMobil(clip.Get(), keys, table);
        }
        if (const CGameCtnBlockInfo* info = block->BlockInfoRef()) {
            // Both sizes are resolved whichever one the block uses, while only the used size was
            // queued on its account.
            ResolveMobil(info->FamilyHelperMobilSource(true), keys, table);
            ResolveMobil(info->FamilyHelperMobilSource(false), keys, table);
            ResolveMobil(info->CommonHelperMobilSource(), keys, table);
        }
    }
    for (const ReplayScenePylonPlacement& pylon : placements.PylonPlacements()) {
        ResolveMobil(pylon.Mobil(), keys, table);
    }
}

// Finds the record's node by path and picks the solid that stands for it. An unknown path gives an
// empty prototype, which ConvertModelList marks as incomplete.
StaticSolidPrototype RecordPrototype(const StaticSolidModelRecord& record, const NodeAssetTable& table,
                                     const LoadedStaticSolidAsset& loaded)
{
    const NodeAsset* entry = table.Find(record.path);
    if (entry == nullptr) {
        return {};
    }
    // A record with a variant has its own tree, keyed by node index and variant, which the node's
    // shared asset does not hold. A new solid is built from it with the Base treatment, and
    // IsWarpModel is not consulted.
    if (record.variant.has_value()) {
        const CPlugTree* tree = loaded.Trees().TreeByKey({entry->nodeIndex, *record.variant});
        const ArchivePhysicalParametersRecord* parameters = loaded.Trees().SolidRecordOfArchiveNode(entry->nodeIndex);
        return StaticSolidPrototype(
            MakeSolid(tree, parameters, loaded, entry->nodeIndex, StaticSolidMaterialVariant::Base).Get());
    }
    return entry->asset->Prototype(IsWarpModel(record) ? StaticSolidMaterialVariant::Warp
                                                       : StaticSolidMaterialVariant::Base);
}

// Sorts a record by words found anywhere in its lowercased path, so the order of the tests
// matters. A path such as "Decoration/Island" gives Terrain, because "island" contains "land" and
// the terrain words are tried first.
StaticScenePurpose RecordPurpose(const StaticSolidModelRecord& record)
{
    std::string lowered = record.path;
    for (char& c : lowered) {
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values, which a plain char can hold for non-ASCII bytes.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const auto contains = [&lowered](const char* word) { return lowered.find(word) != std::string::npos; };
    if (contains("terrain") || contains("ground") || contains("land")) {
        return StaticScenePurpose::Terrain;
    }
    if (contains("decoration") || contains("sky")) {
        return StaticScenePurpose::Decoration;
    }
    // When no word matches, the scene object id decides: a record without one is Environment, and
    // a record with one is Generated.
    return record.sceneObjectId.empty() ? StaticScenePurpose::Environment : StaticScenePurpose::Generated;
}

bool ConvertModelList(const StaticSolidModelList& modelList, StaticSceneModelCollection& collection)
{
    // A failed reservation does not stop the loop, but it makes the final result false, and
    // BuildStaticSceneModels then clears what was added.
    bool result = collection.Reserve(modelList.Count());
    for (const StaticSolidModelRecord& record : modelList.Records()) {
        if (!record.prototype.IsValid()) {
            // A record without a usable solid is noted by path and skipped; it does not make the
            // conversion fail.
            collection.MarkIncomplete(record.path);
            continue;
        }
        StaticSceneModel model(StaticSolidPrototype(record.prototype.Solid()), record.worldIso, RecordPurpose(record));
        StaticSceneProvenance provenance;
        provenance.descriptorPath = record.path;
        provenance.sceneObjectId = record.sceneObjectId;
        // A record without a variant gets index 0, the same as one whose variant is 0.
        provenance.componentIndex = record.variant.value_or(0);
        model.SetProvenance(std::move(provenance));
        if (record.itemProperties.has_value()) {
            model.SetItemProperties(*record.itemProperties);
        }
        if (!collection.Add(std::move(model))) {
            return false;
        }
    }
    return result;
}

}  // namespace static_scene_building_detail

bool BuildStaticSceneModels(const StaticSolidArchive& archive, StaticSolidModelList& modelList,
                            const ReplaySceneBlockPlacements& placements, StaticSceneModelCollection& collection)
{
    namespace d = static_scene_building_detail;
    // Clearing comes first, so a return for a missing key table also leaves the collection empty.
    collection.Clear();
    const StaticSolidAssetKeyTable* keys = archive.KeyTable();
    if (keys == nullptr) {
        return false;
    }
    bool built = false;
    try {
        // The loaded asset lives only inside this block. The solids built from it own copies of
        // its trees, so they do not need the loaded trees afterwards.
        LoadedStaticSolidAsset loaded;
        if (loaded.Load(archive)) {
            const d::NodeAssetTable table = d::BuildNodeAssets(archive, loaded);
            d::ResolvePlacements(placements, *keys, table);
            for (StaticSolidModelRecord& record : modelList.MutableRecords()) {
                record.prototype = d::RecordPrototype(record, table, loaded);
            }
            // Placement models are appended after the record models, and only if the whole list
            // was converted.
            built = d::ConvertModelList(modelList, collection) && AppendBlockPlacementModels(placements, collection);
        }
    } catch (const std::bad_alloc&) {
        built = false;
    }
    if (!built) {
        collection.Clear();
    }
    return built;
}

}  // namespace DodoFormat
