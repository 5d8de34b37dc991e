/*
 * Answers queries about one installed pack's block infos, mobils, collections, decoration sizes
 * and materials, doing the work only when a query first needs it. Queries go through State(),
 * which opens the pack; block info and collection queries go on through Catalog(), which gathers
 * the block infos and then applies the collection's zones. What they make is kept in one
 * PackState, so pointers into it last no longer than the repository. Collections and decoration
 * sizes are resolved on request and cached there after a success.
 */
#include "format/asset_repository/InstalledPackAssetRepository.h"

#include "format/assets/block_info/InstalledBlockInfoArchive.h"
#include "engine/game/replay_map/CGameCtnReplayMapInput.h"
#include "format/assets/decoration/DecorationSize.h"
#include "format/assets/collection/CollectionArchive.h"
#include "format/assets/collection/CollectionSurfaceReplacementList.h"
#include "format/assets/collection/CollectionWater.h"
#include "format/assets/material/InstalledMaterialArchive.h"

#include <new>
#include <utility>

namespace DodoFormat {

// Without given sources, solidSources_ points at the member ownSolidSources_, which is built over
// solidKeys_. Copying the object would leave the copy pointing into the first one, so the class
// must stay non-copyable. Nothing is read from data here.
InstalledPackAssetRepository::InstalledPackAssetRepository(const void* data, std::size_t size,
                                                           const InstalledPackKeyCatalog& keyCatalog,
                                                           std::string packName, BlockInfoSolidSources* solidSources)
    : data_(data),
      size_(size),
      keyCatalog_(keyCatalog),
      packName_(std::move(packName)),
      solidSources_(solidSources != nullptr ? solidSources : &ownSolidSources_)
{
}

InstalledPackAssetRepository::~InstalledPackAssetRepository() = default;

// A pack that fails to open sets openFailed_ and is not tried again. Running out of memory leaves
// both state_ and openFailed_ as they were, so the next call starts over.
InstalledPackAssetRepository::PackState* InstalledPackAssetRepository::State()
{
    if (state_) {
        return state_.get();
    }
    if (openFailed_) {
        return nullptr;
    }
    try {
        auto state = std::make_unique<PackState>();
        if (!state->pack.OpenFromMemory(data_, size_, keyCatalog_, packName_.c_str())) {
            openFailed_ = true;
            return nullptr;
        }
        // Both archives are built on state->pack, which lives on the heap: moving the unique_ptr
        // into state_ does not move the pack under them. Setting state_ last means a half-built
        // state is dropped whole when an allocation throws.
        state->blockInfos = std::make_unique<InstalledBlockInfoArchive>(&state->pack, solidSources_);
        state->materials = std::make_unique<InstalledMaterialArchive>(state->pack);
        state_ = std::move(state);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return state_.get();
}

const CPlugFilePack* InstalledPackAssetRepository::LoadedPack()
{
    PackState* state = State();
    return state != nullptr ? &state->pack : nullptr;
}

InstalledBlockInfoArchive* InstalledPackAssetRepository::BlockInfoArchive()
{
    PackState* state = State();
    return state != nullptr ? state->blockInfos.get() : nullptr;
}

const BlockInfoCatalog* InstalledPackAssetRepository::Catalog()
{
    PackState* state = State();
    if (state == nullptr) {
        return nullptr;
    }
    if (!state->catalogBuilt) {
        // Set before the work, so a catalog that could not be filled is not tried again by later
        // calls.
        state->catalogBuilt = true;
        state->catalogUsable = PopulateBlockInfoCatalog(state->pack, *state->blockInfos, state->catalog);
        if (state->catalogUsable) {
            CollectionArchive collection;
            // Block infos are not handed out without their collection's zones: if either step
            // fails, the entries already gathered are cleared and later calls get null.
            if (!LoadCollectionArchive(collection, &state->pack, packName_) ||
                !ApplyCollectionZonesToCatalog(collection, &state->pack, packName_, state->catalog)) {
                state->catalog.Clear();
                state->catalogUsable = false;
            }
        }
    }
    return state->catalogUsable ? &state->catalog : nullptr;
}

CGameCtnBlockInfo* InstalledPackAssetRepository::BlockInfo(BlockInfoAssetHandle asset)
{
    // A non-null catalog also proves that state_ is set and that the catalog pass over blockInfos
    // has run, which is why state_ is used unchecked below.
    if (Catalog() == nullptr) {
        return nullptr;
    }
    return state_->blockInfos->LoadBlockInfo(asset, 0);
}

CSceneMobil* InstalledPackAssetRepository::Mobil(BlockInfoAssetHandle asset, bool groundFamily, u32 variantIndex)
{
    if (Catalog() == nullptr) {
        return nullptr;
    }
    return state_->blockInfos->Mobil(asset, groundFamily, variantIndex);
}

std::optional<std::string> InstalledPackAssetRepository::FirstGroundSurface(BlockInfoAssetHandle asset)
{
    if (Catalog() == nullptr) {
        return std::nullopt;
    }
    return state_->blockInfos->FirstGroundSurface(asset);
}

CGameCtnBlockInfo* InstalledPackAssetRepository::CatalogEntryAt(u32 index)
{
    const BlockInfoCatalog* catalog = Catalog();
    if (catalog == nullptr || index >= catalog->Size()) {
        return nullptr;
    }
    return state_->blockInfos->LoadBlockInfo(catalog->At(index).asset, 0);
}

// Returns a copy, so growth of the cache vector cannot invalidate what a caller holds. Failed
// lookups are not stored and go back to the pack the next time.
std::optional<CatalogCollectionDefinition> InstalledPackAssetRepository::Collection(std::string_view name)
{
    if (name.empty() || Catalog() == nullptr) {
        return std::nullopt;
    }
    PackState& state = *state_;
    try {
        for (const CatalogCollectionDefinition& cached : state.collections) {
            if (cached.name == name) {
                return cached;
            }
        }
        CollectionArchive archive;
        CollectionSurfaceReplacementList replacements;
        // Both parts must load and the replacement list must report code 0; a collection with a
        // rejected list is refused whole instead of being returned without replacements.
        if (!LoadCollectionArchive(archive, &state.pack, name) ||
            !LoadCollectionSurfaceReplacements(replacements, &state.pack, name) || replacements.RejectionCode() != 0) {
            return std::nullopt;
        }
        CatalogCollectionDefinition definition;
        definition.name = std::string(name);
        definition.defaultBaseIdentifier = archive.DefaultBaseIdentifier();
        definition.defaultPylonIdentifier = archive.DefaultPylonIdentifier();
        definition.defaultZoneKind = static_cast<CatalogConstructionZoneKind>(archive.DefaultZoneKind());
        definition.squareSize = archive.SquareSize();
        definition.squareHeight = archive.SquareHeight();
        definition.surfaceReplacements = replacements.Pairs();
        if (archive.HasWaterSettings()) {
            CatalogCollectionWaterDefinition water;
            // Water is optional: if its settings exist but the definition does not load, the
            // collection is still cached and returned, with water unset.
            if (LoadCollectionWaterDefinition(archive, &state.pack, name, water)) {
                definition.water = std::move(water);
            }
        }
        state.collections.push_back(definition);
        return definition;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// Needs State() but not Catalog(), so a pack whose catalog is unusable can still answer. All three
// map dimensions belong to the cache key: one decoration on a 32x32x32 map and on a 32x40x32 map
// takes two entries.
std::optional<CatalogDecorationSizeDefinition> InstalledPackAssetRepository::DecorationSize(
    const CGameCtnReplayMapInput& mapInput)
{
    PackState* state = State();
    if (state == nullptr) {
        return std::nullopt;
    }
    const std::string& identifier = mapInput.DecorationMood().Name();
    const std::string& collection = mapInput.DecorationCollection().Name();
    const std::string& author = mapInput.DecorationAuthor().Name();
    const GmNat3& mapSize = mapInput.Size();
    try {
        for (const DecorationSizeEntry& cached : state->decorationSizes) {
            if (cached.identifier == identifier && cached.collection == collection && cached.author == author &&
                cached.mapSize.x == mapSize.x && cached.mapSize.y == mapSize.y && cached.mapSize.z == mapSize.z) {
                return cached.definition;
            }
        }
        std::optional<CatalogDecorationSizeDefinition> resolved = ResolveDecorationSize(state->pack, mapInput);
        if (resolved) {
            // Failures are not cached: a later query may succeed.
            state->decorationSizes.push_back({identifier, collection, author, mapSize, *resolved});
        }
        return resolved;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// Pairs have a direction: a listed pair from A to B does not answer a query from B to A. The
// lookup goes through Collection(), so an unknown collection gives false.
bool InstalledPackAssetRepository::HasSurfaceReplacement(std::string_view collection, std::string_view sourceSurfaceId,
                                                         std::string_view targetSurfaceId)
{
    if (sourceSurfaceId.empty() || targetSurfaceId.empty()) {
        return false;
    }
    const std::optional<CatalogCollectionDefinition> definition = Collection(collection);
    if (!definition) {
        return false;
    }
    for (const CatalogSurfaceReplacementDefinition& pair : definition->surfaceReplacements) {
        if (pair.sourceSurfaceId == sourceSurfaceId && pair.targetSurfaceId == targetSurfaceId) {
            return true;
        }
    }
    return false;
}

// Depends only on the opened pack, so materials resolve even when the block info catalog is
// unusable.
InstalledMaterialArchive* InstalledPackAssetRepository::MaterialArchive()
{
    PackState* state = State();
    return state != nullptr ? state->materials.get() : nullptr;
}

std::optional<ResolvedMaterialDefinition> InstalledPackAssetRepository::ResolveMaterial(std::string_view identifier)
{
    InstalledMaterialArchive* materials = MaterialArchive();
    return materials != nullptr ? materials->ResolveMaterial(identifier) : std::nullopt;
}

std::optional<ResolvedMaterialDefinition> InstalledPackAssetRepository::ResolveMaterialPath(std::string_view plainPath)
{
    InstalledMaterialArchive* materials = MaterialArchive();
    return materials != nullptr ? materials->ResolveMaterialPath(plainPath) : std::nullopt;
}

}  // namespace DodoFormat
