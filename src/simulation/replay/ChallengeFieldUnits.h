#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmInt3.h"
#include "engine/core/nod/CMwId.h"
#include "engine/game/replay_map/CGameCtnReplayBlockPlacementId.h"
#include "engine/resources/catalog/EBlockType.h"

#include <optional>
#include <vector>

class CGameCtnReplayMapInput;
class ReplaySceneBlockDefinition;
class ReplaySceneDefinition;
class TerrainTopMarkers;

// One grid cell an authored block occupies.
struct ChallengeFieldUnit {
    GmInt3 position;
    EBlockType blockType = EBlockType::Classic;
    CGameCtnReplayBlockPlacementId placementId;
    std::optional<CMwId> terrainModifierId;

    bool IsTerrainTopMarker() const { return IsTerrainBlockType(blockType) && position.y >= 0; }
    bool IsPlacedMobil() const { return !IsTerrainBlockType(blockType); }
    bool BelongsTo(CGameCtnReplayBlockPlacementId id) const { return placementId == id; }
};

// The field units of a scene's authored blocks: the landscape first, then
// the placed blocks, each from its ground or air units as it stands on the
// landscape or not. Building reconfigures the block infos it reads.
class ChallengeFieldUnits {
public:
    // Empty on false.
    bool Build(const ReplaySceneDefinition& scene, const CGameCtnReplayMapInput& mapInput);
    u32 Count() const { return static_cast<u32>(units_.size()); }
    const std::vector<ChallengeFieldUnit>& Units() const { return units_; }
    bool HasTerrainModifierFor(CGameCtnReplayBlockPlacementId placementId) const;

private:
    bool AddDefinitionUnits(const ReplaySceneBlockDefinition& definition, const CGameCtnReplayMapInput& mapInput,
                            const TerrainTopMarkers& markers);

    std::vector<ChallengeFieldUnit> units_;
    u32 missingBlockInfoCount_ = 0;
};
