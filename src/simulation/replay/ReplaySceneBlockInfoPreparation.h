#pragma once

#include "engine/game/block/BlockPlacementState.h"

class CGameCtnBlockInfo;
class CGameCtnReplayMapInputBlock;
struct BlockInfoCatalogEntry;

// Configures a block info for the scene: the entry's type, the placement's
// custom size and source, and the name of the map block (or of the entry
// without one), from which its race role follows.
void PrepareReplaySceneBlockInfo(CGameCtnBlockInfo& blockInfo, const BlockInfoCatalogEntry& entry,
                                 const CGameCtnReplayMapInputBlock* mapBlock, const BlockPlacementState& placement);
