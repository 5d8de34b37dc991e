#pragma once

#include "engine/game/replay_map/CGameCtnReplayMapInput.h"
#include "format/replay/ReplayChallengeMetadata.h"
#include "format/replay/ReplayFileReadError.h"

#include <span>

namespace DodoFormat {

// Decodes a map archive (embedded in a replay or standalone): the chunks
// that lead to the map input and the metadata, in the order the game writes
// them, refusing anything else. InvalidEmbeddedChallenge for the container,
// InvalidMap for the body. The metadata is reset and filled as the body is
// read; the map input is assigned only on success.
ReplayFileReadError DecodeReplayChallenge(std::span<const u8> archive, CGameCtnReplayMapInput* mapInput,
                                          ReplayChallengeMetadata* metadata);

}  // namespace DodoFormat
