/*
 * Declares the build of an engine block info from a read descriptor, together with its single
 * steps. BuildBlockInfo runs them in the order units, mobil slots, mobils, links and helpers.
 */
#pragma once

#include "engine/core/nod/CMwNodRef.h"
#include "engine/resources/catalog/BlockInfoAssetHandle.h"
#include "format/assets/block_info/BlockInfoDescriptor.h"

#include <string>

class CGameCtnBlockInfo;
class CGameCtnBlockUnitInfo;
class CSceneMobil;

namespace DodoFormat {

class BlockInfoSolidSources;
class InstalledBlockInfoArchive;

// The engine block info of a descriptor; none when any part cannot be built.
// solidSources may be null: the mobils then name no solid.
CMwNodRef<CGameCtnBlockInfo> BuildBlockInfo(const BlockInfoDescriptor& descriptor, const BlockMobilList& mobils,
                                            BlockInfoAssetHandle handle, InstalledBlockInfoArchive& archive,
                                            BlockInfoSolidSources* solidSources);
// Empty when the terrain modifier or a clip path is refused.
CMwNodRef<CGameCtnBlockUnitInfo> BuildBlockUnitInfo(const BlockUnitDescriptor& unit, CGameCtnBlockInfo& blockInfo,
                                                    InstalledBlockInfoArchive& archive);
// Must run before BuildBlockMobil and ApplyMobilLinks, which look mobils up in these slots.
void CreateMobilSlots(CGameCtnBlockInfo& blockInfo, const BlockInfoDescriptor& descriptor);
CMwNodRef<CSceneMobil> BuildBlockMobil(CGameCtnBlockInfo& blockInfo, const BlockMobilDescriptor& mobil,
                                       BlockInfoSolidSources* solidSources);
// False when a link names a place that does not exist; earlier links stay applied.
bool ApplyMobilLinks(CGameCtnBlockInfo& blockInfo, const BlockMobilList& mobils);
// A new mobil is owned by created, not by the returned pointer.
CSceneMobil* HelperMobilFromPath(CSceneMobil* existing, const std::string& path, BlockInfoSolidSources* solidSources,
                                 CMwNodRef<CSceneMobil>& created);
void LinkChildMobil(CSceneMobil& parent, CSceneMobil& child, const BlockMobilDescriptor& mobil);

}  // namespace DodoFormat
