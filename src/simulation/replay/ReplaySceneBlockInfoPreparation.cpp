/*
 * Writes type, custom size flag, source and name into a block info, then runs its load hook.
 */
#include "simulation/replay/ReplaySceneBlockInfoPreparation.h"

#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/replay_map/CGameCtnReplayMapInputBlock.h"
#include "engine/resources/catalog/BlockInfoCatalogEntry.h"

void PrepareReplaySceneBlockInfo(CGameCtnBlockInfo& blockInfo, const BlockInfoCatalogEntry& entry,
                                 const CGameCtnReplayMapInputBlock* mapBlock, const BlockPlacementState& placement)
{
    blockInfo.ConfigurePlacement(entry.blockType, placement.UsesCustomSize(), placement.Source());
    blockInfo.identifier.id.SetLocalName(mapBlock != nullptr ? std::string_view(mapBlock->Identifier().Name())
                                                             : std::string_view(entry.identifier));
    // Comes last so that the hook finds the placement settings and the name already in place.
    blockInfo.OnNodLoaded();
}
