#pragma once

#include "engine/core/nod/CMwNodRef.h"
#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/block/CGameCtnBlockInfoClip.h"
#include "engine/game/block/CGameCtnBlockInfoPylon.h"
#include "engine/resources/catalog/BlockInfoAssetHandle.h"

#include <string>
#include <utility>

// A collection zone's identifier with one of the block infos that build it.
template <typename BlockInfoType>
class ReplaySceneZoneRecord {
public:
    ReplaySceneZoneRecord(std::string zoneIdentifier, BlockInfoAssetHandle asset, BlockInfoType& blockInfo)
        : zoneIdentifier_(std::move(zoneIdentifier)), asset_(asset), blockInfo_(&blockInfo)
    {
    }

    const std::string& ZoneIdentifier() const { return zoneIdentifier_; }
    BlockInfoAssetHandle Asset() const { return asset_; }
    BlockInfoType* BlockInfo() const { return blockInfo_.Get(); }

private:
    std::string zoneIdentifier_;
    BlockInfoAssetHandle asset_;
    CMwNodRef<BlockInfoType> blockInfo_;
};

// The landscape block info of a zone.
using ReplaySceneConstructionZoneDefinition = ReplaySceneZoneRecord<CGameCtnBlockInfo>;
// The clip that borders a flat zone.
using ReplaySceneZoneClipDefinition = ReplaySceneZoneRecord<CGameCtnBlockInfoClip>;
// The pylon of a flat zone.
using ReplaySceneZonePylonDefinition = ReplaySceneZoneRecord<CGameCtnBlockInfoPylon>;
