/*
 * Resolves a replay's map against the installed assets into the scene definition that the
 * challenge build reads. The factory's Build settles the collection and its zones first, then the
 * authored blocks, then their landscape columns and units, and last the clip sides and material
 * remaps. Each stage reads what earlier ones left in the scene and in the shared marker, surface
 * and unit tables, so the order is fixed. A stage that fails goes through Fail, which logs the
 * reason, fills the caller's optional record and clears the scene, so no partial scene is left
 * behind.
 */
#include "simulation/replay/BuildReplaySceneDefinition.h"

#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/replay_map/CGameCtnReplayMapInput.h"
#include "engine/resources/catalog/BlockInfoCatalog.h"
#include "engine/resources/catalog/CatalogAssetRepository.h"
#include "simulation/replay/CollectionColumnSurfaces.h"
#include "simulation/replay/ReplaySceneAssetResolver.h"
#include "simulation/replay/ReplaySceneBlockInfoPreparation.h"
#include "simulation/replay/ReplaySceneDefinition.h"
#include "simulation/replay/ReplaySceneSurfaceResolver.h"
#include "simulation/replay/ReplaySceneUnits.h"
#include "simulation/replay/TerrainTopMarkers.h"

#include <array>
#include <cstdio>
#include <new>

namespace replay_scene_definition_factory_detail {

// Longer collection names are not used.
constexpr std::size_t CollectionNameLimit = 64;

// The names are indexed by the numeric block type, so their order must follow that enum. A missing
// entry or a type of 8 or more gives "unknown"; the text is used only in Fail's log line.
const char* BlockTypeName(const BlockInfoCatalogEntry* entry)
{
    static constexpr std::array<const char*, 8> names = {"flat", "frontier", "classic", "road",
                                                         "clip", "pylon",    "slope",   "rect-asym"};
    if (entry == nullptr) {
        return "unknown";
    }
    const auto type = static_cast<u32>(entry->blockType);
    return type < names.size() ? names[type] : "unknown";
}

class ReplaySceneDefinitionFactory {
public:
    ReplaySceneDefinitionFactory(const CGameCtnReplayMapInput& mapInput, CatalogAssetRepository& mapAssets,
                                 CatalogAssetRepository& decorationAssets, ReplaySceneDefinition& scene,
                                 ReplaySceneDefinitionFailure* failure)
        : mapInput_(mapInput),
          mapAssets_(mapAssets),
          decorationAssets_(decorationAssets),
          scene_(scene),
          failure_(failure)
    {
    }

    bool Build();

private:
    bool Fail(const char* reason, const char* detail, const CGameCtnReplayMapInputBlock* block = nullptr,
              const BlockInfoCatalogEntry* entry = nullptr, std::string_view asset = {});
    std::string ResolveCollectionName() const;
    bool ResolveCollection();
    bool ResolveDefaultPylon();
    bool ResolveAuthoredBlocks();
    bool ResolveSpatialSources();
    void ResolveClipSources();
    void ResolveMaterialRemaps();

    const CGameCtnReplayMapInput& mapInput_;
    CatalogAssetRepository& mapAssets_;
    CatalogAssetRepository& decorationAssets_;
    ReplaySceneDefinition& scene_;
    // May be null; a failure then shows only in the log line and the false result.
    ReplaySceneDefinitionFailure* failure_;
    // Null until Build fetches it. The Resolve methods use it without a check, so they may run
    // only after Build's own null test.
    const BlockInfoCatalog* catalog_ = nullptr;
    std::string collectionName_;
    TerrainTopMarkers terrainMarkers_;
    CollectionColumnSurfaces columnSurfaces_;
    ReplaySceneUnits units_;
};

// Returns false on every path, so a stage can end with "return Fail(...)". Only the reason and the
// detail are required; the block, entry and asset narrow down where it went wrong.
bool ReplaySceneDefinitionFactory::Fail(const char* reason, const char* detail, const CGameCtnReplayMapInputBlock* block,
                                        const BlockInfoCatalogEntry* entry, std::string_view asset)
{
    // Without a block, the placement 4294967295, variant 0 and family "air" are fillers and say
    // nothing about the map.
    std::fprintf(stderr,
                 "replay scene definition failed reason=%s placement=%u block=%s collection=%s type=%s variant=%u "
                 "family=%s\n",
                 reason, block != nullptr ? block->Id().Ordinal() : 4294967295u,
                 block != nullptr ? block->Identifier().Name().c_str() : "", collectionName_.c_str(),
                 BlockTypeName(entry), block != nullptr ? block->Placement().VariantIndex() : 0u,
                 block != nullptr && block->Placement().UsesGroundMobilFamily() ? "ground" : "air");
    if (failure_ != nullptr) {
        try {
            failure_->reason = reason;
            failure_->detail = detail;
            // The file when one is known, else the block.
            if (!asset.empty()) {
                failure_->asset = asset;
            } else if (entry != nullptr) {
                failure_->asset = entry->selectedDescriptorPath;
            } else if (block != nullptr) {
                failure_->asset = block->Identifier().Name();
            }
        } catch (const std::bad_alloc&) {
            // Copying the strings can itself run out of memory. Clearing all three keeps a
            // half-filled record from reaching the caller, and the failure is still returned as
            // false.
            failure_->reason.clear();
            failure_->detail.clear();
            failure_->asset.clear();
        }
    }
    scene_.Clear();
    return false;
}

// The map's own name is used when it has 1 to 63 characters. An empty name, or one of 64 or more,
// gives way to the catalog's name for the map, which must keep to the same limit. An empty result
// means that no collection is known.
std::string ReplaySceneDefinitionFactory::ResolveCollectionName() const
{
    std::string name = mapInput_.DefaultCollectionName();
    if (name.empty() || name.size() >= CollectionNameLimit) {
        name = catalog_->CollectionNameForMapInput(mapInput_).value_or(std::string());
    }
    if (name.size() >= CollectionNameLimit) {
        name.clear();
    }
    return name;
}

bool ReplaySceneDefinitionFactory::ResolveCollection()
{
    collectionName_ = ResolveCollectionName();
    // Having no name is not yet a failure: neither a collection nor a decoration size is stored,
    // and ResolveSpatialSources holds the message for a map without a collection.
    if (collectionName_.empty()) {
        return true;
    }
    std::optional<CatalogCollectionDefinition> collection = mapAssets_.Collection(collectionName_);
    if (!collection) {
        return Fail("collection", "the map's collection is not installed or cannot be read", nullptr, nullptr,
                    collectionName_);
    }
    // The size comes from the decoration's repository, which may differ from the map's. It must
    // fit the map, as the challenge build makes the same comparison and takes its map size from
    // here.
    std::optional<CatalogDecorationSizeDefinition> decoration = decorationAssets_.DecorationSize(mapInput_);
    if (!decoration || !ReplayDecorationSizeMatchesMap(mapInput_, decoration->mapSize)) {
        return Fail("decoration-size", "the map's decoration has no size that fits the map");
    }
    scene_.SetCollection(std::move(*collection));
    scene_.SetDecorationSize(std::move(*decoration));
    // The local optionals have been moved from, so the steps below read the copy that the scene
    // holds.
    const CatalogCollectionDefinition& stored = *scene_.Collection();
    if (stored.water && !ResolveReplaySceneConstructionZones(stored, *catalog_, mapAssets_, scene_)) {
        return Fail("construction-zones", "the collection's construction zones do not resolve");
    }
    if (!stored.water) {
        return Fail("zone-clips", "the collection has no water definition, so its zone clips cannot be resolved");
    }
    if (!ResolveReplaySceneZoneClips(stored, *catalog_, mapAssets_, scene_)) {
        return Fail("zone-clips", "the collection's zone clips do not resolve");
    }
    // Has to run before ResolveDefaultPylon, which looks up a zone pylon in the scene by the
    // default zone's identifier.
    if (!ResolveReplaySceneZonePylons(stored, *catalog_, mapAssets_, scene_)) {
        return Fail("zone-pylons", "the collection's zone pylons do not resolve");
    }
    return ResolveDefaultPylon();
}

// Checks that the collection and its default zone name the same pylon and stores that pylon in the
// scene. It dereferences the collection and its water definition unchecked, so it relies on
// ResolveCollection having refused a collection without water.
bool ReplaySceneDefinitionFactory::ResolveDefaultPylon()
{
    const CatalogCollectionDefinition& collection = *scene_.Collection();
    const CatalogWaterZoneDefinition* defaultZone = nullptr;
    if (collection.defaultBaseIdentifier) {
        for (const CatalogWaterZoneDefinition& zone : collection.water->zones) {
            // The default zone is the first one whose block info is the collection's default base;
            // later matches are not looked at.
            if (zone.blockInfoIdentifier == *collection.defaultBaseIdentifier) {
                defaultZone = &zone;
                break;
            }
        }
    }
    if (defaultZone == nullptr) {
        return Fail("default-pylon", "the collection has no default zone");
    }
    const std::optional<std::string>& collectionPylon = collection.defaultPylonIdentifier;
    const std::optional<std::string>& zonePylon = defaultZone->pylonIdentifier;
    // Either both name a pylon or neither does. After this test, checking one of them covers the
    // other: neither means success with no default pylon set, and both make the two dereferences
    // further down valid.
    if (collectionPylon.has_value() != zonePylon.has_value()) {
        return Fail("default-pylon", "the collection and its default zone disagree on a default pylon");
    }
    if (!collectionPylon) {
        return true;
    }
    CGameCtnBlockInfoPylon* pylon = scene_.ZonePylonBlockInfo(defaultZone->identifier);
    const BlockInfoAssetHandle asset = scene_.ZonePylonAsset(defaultZone->identifier);
    if (*collectionPylon != *zonePylon || pylon == nullptr || !asset.IsValid()) {
        return Fail("default-pylon", "the default zone's pylon is not the collection's default pylon");
    }
    scene_.SetDefaultPylon(asset, pylon);
    return true;
}

// Stores or skips each map block in map order. An ambiguous name, an invalid asset or a block info
// that does not load ends the build; a name unknown to a fully readable catalog is only recorded
// as skipped, which the challenge build later accepts as a missing block.
bool ReplaySceneDefinitionFactory::ResolveAuthoredBlocks()
{
    for (const CGameCtnReplayMapInputBlock& block : mapInput_.Blocks()) {
        bool ambiguous = false;
        const BlockInfoCatalogEntry* entry = catalog_->FindForBlock(block, &ambiguous);
        if (entry == nullptr) {
            if (ambiguous) {
                return Fail("ambiguous-block", "a map block names block infos of several collections", &block);
            }
            // The block may be one of a file that could not be read: leaving
            // it out would simulate a map with a hole in it.
            if (!catalog_->Unreadable().empty()) {
                return Fail("block-info-unreadable",
                            "a map block names no installed block info, and a block-info file cannot be read",
                            &block, nullptr, catalog_->Unreadable().front());
            }
            if (!scene_.SkipAuthoredBlock(block.Id())) {
                return Fail("block-storage", "a map block cannot be recorded as skipped", &block);
            }
            continue;
        }
        if (!entry->asset.IsValid()) {
            return Fail("unknown-block", "a map block's catalog entry names no asset", &block, entry);
        }
        CGameCtnBlockInfo* blockInfo = mapAssets_.BlockInfo(entry->asset);
        if (blockInfo == nullptr) {
            return Fail("block-asset", "a map block's block info does not load", &block, entry);
        }
        // The block info is prepared for this entry and placement before the definition is made
        // from it.
        PrepareReplaySceneBlockInfo(*blockInfo, *entry, &block, block.Placement());
        std::optional<ReplaySceneBlockDefinition> definition =
            ReplaySceneBlockDefinition::Authored(block, *entry, collectionName_, blockInfo);
        // A clip starts with sides from its own mobil, chosen by ground or air family and variant.
        // They are installed before the definition moves into the scene; the neighbours are dealt
        // with in ResolveClipSources, once all blocks are known.
        if (definition && definition->IsClip()) {
            definition->InstallDefaultClipSourceSides(mapAssets_.Mobil(
                entry->asset, block.Placement().UsesGroundMobilFamily(), block.Placement().VariantIndex()));
        }
        // The empty optional is tested first, so the move runs only on a definition that exists.
        if (!definition || !scene_.Add(std::move(*definition))) {
            return Fail("block-storage", "a map block's definition cannot be stored", &block, entry);
        }
    }
    return true;
}

bool ReplaySceneDefinitionFactory::ResolveSpatialSources()
{
    // The markers come first because placing the units of each block below takes them as input.
    if (!terrainMarkers_.BuildFromSceneDefinition(scene_, mapInput_)) {
        return Fail("terrain-markers",
                    scene_.Collection() ? "the landscape tops of the map cannot be worked out"
                                        : "the map has no collection, so its landscape is unknown");
    }
    for (const ReplaySceneBlockDefinition& definition : scene_.Blocks()) {
        // Only authored definitions stand for a map block, so this test must come before the
        // placement id is dereferenced.
        if (!definition.IsAuthored()) {
            continue;
        }
        const CGameCtnReplayMapInputBlock* block = mapInput_.FindBlock(*definition.PlacementId());
        // The null test stands first so that neither call gets a missing map block. Fail accepts
        // the null block and logs its fillers instead.
        if (block == nullptr || !columnSurfaces_.AddBlockSurfaces(*block, definition, definition.BlockInfo()) ||
            !units_.AddBlockUnitSources(*block, definition, definition.BlockInfo(), &terrainMarkers_)) {
            return Fail("spatial-sources", "a map block's landscape columns or units cannot be placed", block);
        }
    }
    return true;
}

// Works in two passes. The junction sources of all block infos, those of the construction zones
// included, are resolved before any neighbour is applied, since a clip's neighbour may come later
// in the list than the clip itself.
void ReplaySceneDefinitionFactory::ResolveClipSources()
{
    const ReplaySceneAssetResolver resolver(&mapAssets_);
    for (const ReplaySceneBlockDefinition& definition : scene_.Blocks()) {
        if (definition.BlockInfo() != nullptr) {
            resolver.ResolveJunctionSources(*definition.BlockInfo());
        }
    }
    for (const ReplaySceneConstructionZoneDefinition& zone : scene_.ConstructionZones()) {
        // Unlike the blocks above, a zone's block info is not tested, so a stored construction
        // zone must have one.
        resolver.ResolveJunctionSources(*zone.BlockInfo());
    }
    units_.ApplyClipNeighbourSourceSides(mapInput_, resolver, scene_, &columnSurfaces_);
}

void ReplaySceneDefinitionFactory::ResolveMaterialRemaps()
{
    const ReplaySceneAssetResolver resolver(&mapAssets_);
    for (ReplaySceneBlockDefinition& definition : scene_.MutableBlocks()) {
        ReplaySceneSurfaceResolver surfaces;
        surfaces.assets = &mapAssets_;
        surfaces.collectionName = collectionName_;
        surfaces.scene = &scene_;
        surfaces.units = &units_;
        surfaces.columnSurfaces = &columnSurfaces_;
        // Null for a definition that has no placement, as no map block stands behind it.
        surfaces.block = definition.PlacementId() ? mapInput_.FindBlock(*definition.PlacementId()) : nullptr;
        surfaces.definition = &definition;
        surfaces.assetResolver = &resolver;
        bool ok = true;
        const bool applies = surfaces.ReplacementRemapApplies(&ok);
        // A lookup that fails counts as no replacement remap and does not end the build. The
        // decoration-skin flag starts as false here; the challenge build may turn it on later for
        // blocks in columns with a terrain modifier.
        definition.SetMaterialRemaps(ok && applies, false);
    }
}

bool ReplaySceneDefinitionFactory::Build()
{
    // The caller's scene may hold an earlier result, whose blocks would otherwise be mixed in and
    // upset the final count.
    scene_.Clear();
    catalog_ = mapAssets_.Catalog();
    if (catalog_ == nullptr) {
        return Fail("catalog", "the installed packs hold no block-info catalog");
    }
    if (!scene_.Reserve(mapInput_.BlockCount())) {
        return Fail("catalog", "there is no room for the map's blocks");
    }
    if (!ResolveCollection() || !ResolveAuthoredBlocks() || !ResolveSpatialSources()) {
        return false;
    }
    ResolveClipSources();
    ResolveMaterialRemaps();
    // Every map block must end up stored or skipped: of 1200 map blocks, 1195 stored and 5 skipped
    // pass, while 1194 and 5 fail. The sum is made in 64 bits so that it cannot wrap.
    if (u64{scene_.BlockCount()} + scene_.SkippedAuthoredBlockCount() != mapInput_.BlockCount()) {
        return Fail("block-coverage", "the resolved and skipped blocks do not add up to the map's blocks");
    }
    return true;
}

}  // namespace replay_scene_definition_factory_detail

bool BuildReplaySceneDefinition(const CGameCtnReplayMapInput& mapInput, CatalogAssetRepository& mapAssets,
                                CatalogAssetRepository& decorationAssets, ReplaySceneDefinition& scene,
                                ReplaySceneDefinitionFailure* failure)
{
    try {
        return replay_scene_definition_factory_detail::ReplaySceneDefinitionFactory(mapInput, mapAssets,
                                                                                     decorationAssets, scene, failure)
            .Build();
    } catch (const std::bad_alloc&) {
        // Running out of memory leaves the stages without passing through Fail, so the scene is
        // cleared here to keep the rule that a failed build leaves nothing in it.
        scene.Clear();
        return false;
    }
}

// For callers with one repository: it serves both the map's blocks and the decoration size.
bool BuildReplaySceneDefinition(const CGameCtnReplayMapInput& mapInput, CatalogAssetRepository& assets,
                                ReplaySceneDefinition& scene, ReplaySceneDefinitionFailure* failure)
{
    return BuildReplaySceneDefinition(mapInput, assets, assets, scene, failure);
}
