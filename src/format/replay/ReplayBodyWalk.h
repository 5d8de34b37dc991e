#pragma once

#include "format/replay/ReplayFile.h"

#include <optional>
#include <span>

namespace DodoFormat {

// Where the replay record's body keeps the map and the ghosts.
struct ReplayBodyChunks {
    // The last map chunk before the ghosts.
    std::optional<std::span<const u8>> map;
    // From the ghost chunk's id to the end of the body.
    std::span<const u8> ghosts;
    ReplayGhostChunkVersion ghostChunkVersion;
};

// False when the ghost chunk is not reached among the chunks a replay body
// may hold before it.
bool WalkReplayBody(std::span<const u8> body, ReplayBodyChunks& chunks);

}  // namespace DodoFormat
