/*
 * Builds block definitions from a catalog entry, either for a block of the map or for the
 * automatic base, and can give all four clip sides one mobil. Both factories refuse an entry
 * without a valid asset but do not check the block info, so readers of BlockInfo() have to test
 * for null.
 */
#include "simulation/replay/ReplaySceneBlockDefinition.h"

#include "engine/game/replay_map/CGameCtnReplayMapInputBlock.h"
#include "engine/resources/catalog/BlockInfoCatalogEntry.h"

std::optional<ReplaySceneBlockDefinition> ReplaySceneBlockDefinition::Authored(const CGameCtnReplayMapInputBlock& block,
                                                                               const BlockInfoCatalogEntry& entry,
                                                                               std::string_view sceneCollection,
                                                                               CGameCtnBlockInfo* blockInfo)
{
    if (!entry.asset.IsValid()) {
        return std::nullopt;
    }
    ReplaySceneBlockDefinition definition;
    definition.placementId_ = block.Id();
    definition.origin_ = ReplaySceneBlockOrigin::Authored;
    definition.type_ = entry.blockType;
    definition.placement_ = block.Placement();
    definition.asset_ = entry.asset;
    definition.blockInfo_.MwSetNod(blockInfo);
    // A height from another collection is left out, which makes UsesCollectionLandZoneHeight()
    // false even for a Frontier block.
    if (entry.collection == sceneCollection) {
        definition.collectionLandZoneHeight_ = entry.collectionLandZoneHeight;
    }
    return definition;
}

std::optional<ReplaySceneBlockDefinition> ReplaySceneBlockDefinition::AutomaticBase(const BlockInfoCatalogEntry& entry,
                                                                                    CGameCtnBlockInfo* blockInfo)
{
    if (!entry.asset.IsValid()) {
        return std::nullopt;
    }
    // placementId_ stays empty, so Add leaves the base out of the placement index and
    // ApplyClipNeighbourSourceSides passes over it, which keeps its default clip sides.
    ReplaySceneBlockDefinition definition;
    definition.origin_ = ReplaySceneBlockOrigin::AutomaticBase;
    definition.type_ = entry.blockType;
    definition.placement_ = BlockPlacementState::AutomaticBase();
    definition.asset_ = entry.asset;
    definition.blockInfo_.MwSetNod(blockInfo);
    return definition;
}

bool ReplaySceneBlockDefinition::InstallDefaultClipSourceSides(CSceneMobil* mobil)
{
    if (mobil != nullptr && mobil->StaticSolidAsset().IsSpecified()) {
        for (CMwNodRef<CSceneMobil>& side : clipSourceMobils_) {
            side.MwSetNod(mobil);
        }
    }
    return true;
}
