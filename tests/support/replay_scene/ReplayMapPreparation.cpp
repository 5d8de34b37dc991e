/*
 * Runs the steps from a map input to a prepared construction, each working on the results of the
 * one before.
 */
#include "support/replay_scene/ReplayMapPreparation.h"

#include "simulation/replay/BuildReplaySceneDefinition.h"

namespace scenetest {

bool PrepareReplayMap(const CGameCtnReplayMapInput& mapInput, CatalogAssetRepository& assets,
                      PreparedReplayMap& prepared)
{
    // The order matters: the automatic base is appended to the finished scene definition, and the
    // challenge is built from both. After a failure, prepared may be partly filled.
    if (!BuildReplaySceneDefinition(mapInput, assets, prepared.scene) ||
        !prepared.scene.AppendAutomaticBase(mapInput, assets) ||
        !BuildReplayChallenge(mapInput, prepared.scene, prepared.construction, prepared.report)) {
        return false;
    }
    ReplaySceneBlockPlacements placements;
    placements.PopulateFromChallenge(*prepared.construction.Challenge());
    placements.SetRetainedLogicalStartPlacements(prepared.construction.RetainedLogicalStartPlacements());
    prepared.construction.SetPreparedBlockPlacements(std::move(placements));
    return true;
}

}  // namespace scenetest
