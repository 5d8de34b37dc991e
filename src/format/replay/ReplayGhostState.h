#pragma once

#include "format/replay/ReplayFileReadError.h"
#include "format/replay/ReplayGhostRecord.h"
#include "format/replay/ReplayGhostTrajectory.h"

#include <span>
#include <vector>

namespace DodoFormat {

// Inflates one zlib stream (RFC 1950) that must end exactly at the end of
// the compressed bytes, into at most maxBytes.
bool InflateGhostState(std::span<const u8> compressed, u32 maxBytes, std::vector<u8>& state);

// The positions recorded in the first ghost's state stream.
ReplayFileReadError ReadReplayGhostState(const ReplayGhostRecord& firstGhost, ReplayGhostTrajectory* trajectory,
                                         ReplayGhostStateSize* stateSize);

}  // namespace DodoFormat
