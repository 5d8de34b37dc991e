#pragma once

#include "engine/static_scene/ReplaySceneBlockPlacements.h"
#include "simulation/replay/BuildReplayChallenge.h"
#include "simulation/replay/DEzadIzuVirazozorAreviderezuz.h"
#include "simulation/replay/ReplaySceneDefinition.h"

class CatalogAssetRepository;
class CGameCtnReplayMapInput;

namespace scenetest {

// A replay's map prepared for its map scene, as the replay validation does
// it: the scene definition with its automatic base, the challenge, and the
// placements derived from the challenge stored back into the construction.
struct PreparedReplayMap {
    ReplaySceneDefinition scene;
    DEzadIzuVirazozorAreviderezuz construction;
    ReplayChallengeBuildReport report;
};

// False at the first step that fails.
bool PrepareReplayMap(const CGameCtnReplayMapInput& mapInput, CatalogAssetRepository& assets,
                      PreparedReplayMap& prepared);

}  // namespace scenetest
