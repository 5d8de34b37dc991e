#pragma once

#include "engine/core/Types.h"

class CGameCtnReplayMapInput;
class DEzadIzuVirazozorAreviderezuz;
class ReplaySceneDefinition;

// What one challenge build did; reset at the start of every build.
struct ReplayChallengeBuildReport {
    u32 mapBlockCount = 0;
    u32 resolvedBlockCount = 0;
    u32 fieldUnitCount = 0;
    u32 constructedBlockCount = 0;
    u32 automaticBaseBlockCount = 0;
    u32 terrainModifierBlockCount = 0;
    u32 removedInitialBlockCount = 0;
    u32 missingBlockCount = 0;
    bool complete = false;
};

// Rebuilds the replay's map as a challenge, in the order the game builds a
// loaded map: authored blocks, the automatic base, landscape suppressions,
// zones, field units and the initial block mobils. The construction is
// written only by a complete build; an incomplete one fills the report
// (with `complete` false) and leaves the construction as it was.
bool BuildReplayChallenge(const CGameCtnReplayMapInput& mapInput, const ReplaySceneDefinition& scene,
                          DEzadIzuVirazozorAreviderezuz& construction, ReplayChallengeBuildReport& report);
