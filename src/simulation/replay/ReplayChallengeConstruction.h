#pragma once

#include "engine/core/Types.h"

#include <vector>

class CGameCtnBlock;
class CGameCtnChallenge;
class ReplaySceneDefinition;

// The collection's zones and decoration on the challenge, its zone grid,
// and the field units of every block, landscape first; placed blocks that
// attach to nothing leave the challenge. The blocks of `immediateMobils`
// get their mobils as soon as their units are attached.
bool InstallConstructedChallengeZones(CGameCtnChallenge& challenge, const ReplaySceneDefinition& scene,
                                      const std::vector<CGameCtnBlock*>& immediateMobils,
                                      std::vector<CGameCtnBlock*>& removedBlocks,
                                      std::vector<CGameCtnBlock*>& createdMobils);
