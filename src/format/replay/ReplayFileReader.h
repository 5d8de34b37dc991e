#pragma once

#include "engine/core/Types.h"
#include "format/replay/ReplayFile.h"
#include "format/replay/ReplayFileReadError.h"

namespace DodoFormat {

// Decodes a replay file's bytes: the container, its embedded map, the first
// ghost's inputs and positions. The output is assigned only on Success.
// InvalidContainer means the bytes are no replay; they may be a map.
ReplayFileReadError ReadReplayBytes(const u8* data, u64 size, ReplayFile* output);

// Decodes a standalone map file into a ReplayFile without inputs or ghost.
ReplayFileReadError ReadChallengeBytes(const u8* data, u64 size, ReplayFile* output);

}  // namespace DodoFormat
