#pragma once

#include "engine/core/Types.h"
#include "engine/game/replay_map/CGameCtnReplayMapInput.h"
#include "support/assets/CollectionFiles.h"

#include <vector>

namespace fuzzsample {

// Two flat zones and the frontier between them, with water settings.
collectiontest::CollectionSpec WaterCollection();

// One file of each kind the test writers make, for the fuzzers of the GBX
// container itself.
std::vector<std::vector<u8>> GbxFiles();

// The map whose decoration the decoration writers' files describe, made once.
const CGameCtnReplayMapInput& DecorationMap();

}  // namespace fuzzsample
