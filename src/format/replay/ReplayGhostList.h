#pragma once

#include "format/replay/ReplayGhostRecord.h"

#include <span>

namespace DodoFormat {

// Walks the ghost chunk of a replay body (the span runs from its id to the
// end of the body): every ghost must be valid, only the first is kept.
bool ReadReplayGhostList(std::span<const u8> ghostSpan, ReplayGhostRecord& firstGhost);

}  // namespace DodoFormat
