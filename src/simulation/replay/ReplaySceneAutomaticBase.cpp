/*
 * Gives a scene one block for the collection's default base when it has none yet. The block info
 * is found through the catalog by identifier and collection, configured, wrapped in a definition
 * and handed to Add. Collection and decoration size must be set beforehand, since without them
 * nothing is added and the result is false.
 */
#include "simulation/replay/ReplaySceneDefinition.h"

#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/replay_map/CGameCtnReplayMapInput.h"
#include "engine/resources/catalog/BlockInfoCatalog.h"
#include "engine/resources/catalog/CatalogAssetRepository.h"
#include "simulation/replay/ReplaySceneBlockInfoPreparation.h"

bool ReplaySceneDefinition::AppendAutomaticBase(const CGameCtnReplayMapInput& mapInput, CatalogAssetRepository& assets)
{
    if (AutomaticBaseBlock() != nullptr) {
        return true;
    }
    if (DefaultZoneKind() != CatalogConstructionZoneKind::Flat) {
        return false;
    }
    const std::optional<std::string> baseIdentifier = DefaultBaseIdentifier();
    const BlockInfoCatalog* catalog = assets.Catalog();
    if (!baseIdentifier || !collection_ || !decorationSize_ || catalog == nullptr ||
        !ReplayDecorationSizeMatchesMap(mapInput, decorationSize_->mapSize)) {
        return false;
    }
    const BlockInfoCatalogEntry* entry = catalog->FindForIdentifierAndCollection(*baseIdentifier, collection_->name);
    CGameCtnBlockInfo* blockInfo = entry != nullptr ? assets.BlockInfo(entry->asset) : nullptr;
    if (blockInfo == nullptr) {
        return false;
    }
    // No map block stands behind the base, so null is passed and the block info takes the catalog
    // entry's identifier as its name.
    PrepareReplaySceneBlockInfo(*blockInfo, *entry, nullptr, BlockPlacementState::AutomaticBase());
    std::optional<ReplaySceneBlockDefinition> definition = ReplaySceneBlockDefinition::AutomaticBase(*entry, blockInfo);
    if (!definition) {
        return false;
    }
    if (definition->IsClip()) {
        definition->InstallDefaultClipSourceSides(assets.Mobil(entry->asset, true, 0));
    }
    return Add(std::move(*definition));
}
