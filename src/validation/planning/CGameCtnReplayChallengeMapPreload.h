#pragma once

#include "engine/game/replay_map/CGameCtnReplayMapInput.h"
#include "simulation/replay/ReplaySceneDefinition.h"
#include "simulation/runtime/environment/ReplayWaterDefinition.h"
#include "validation/planning/ReplayChallengePreloadResult.h"

#include <optional>

class ReplaySimulationSession;

namespace DodoFormat {
class ReplayAssetRepository;
}

namespace vantorel::detail {

// Turns a replay's embedded map into a constructed challenge and a static
// scene inside one simulation session, and works out the map's water on the
// way. Used once, for one session; afterwards only the water is read.
class CGameCtnReplayChallengeMapPreload {
public:
    ReplayChallengePreloadResult Preload(const CGameCtnReplayMapInput& mapInput,
                                         DodoFormat::ReplayAssetRepository& mapAssets,
                                         DodoFormat::ReplayAssetRepository& decorationAssets,
                                         ReplaySimulationSession& session);
    ReplayChallengePreloadResult Preload(const CGameCtnReplayMapInput& mapInput,
                                         DodoFormat::ReplayAssetRepository& assets, ReplaySimulationSession& session);

    // Valid after a successful preload; none for a dry map.
    const std::optional<ReplayWaterDefinition>& WaterDefinition() const { return water; }
    // After a failed preload: why, as far as the failed step says.
    const ReplayChallengePreloadFailure& Failure() const { return failure; }

private:
    DodoFormat::ReplayAssetRepository* mapAssets = nullptr;
    DodoFormat::ReplayAssetRepository* decorationAssets = nullptr;
    ReplaySimulationSession* session = nullptr;
    CGameCtnReplayMapInput mapInput;
    ReplaySceneDefinition scene;
    bool sceneDefined = false;
    std::optional<ReplayWaterDefinition> water;
    ReplayChallengePreloadFailure failure;
};

}  // namespace vantorel::detail
