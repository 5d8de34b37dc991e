#pragma once

#include "engine/core/Types.h"
#include "format/archive/ByteCursor.h"
#include "format/replay/ReplayFileReadError.h"
#include "format/replay/ReplayGhostRecord.h"
#include "format/replay/ReplayInputTimeline.h"
#include "format/replay/ReplayLookbackTable.h"

#include <span>

namespace DodoFormat {

// After an input chunk's id, in the ghost span: records where its names and
// events lie and moves past it. isCurrentChunk: the chunk ends with the validation seed.
bool ReadReplayInputChunk(ByteCursor& chunk, bool isCurrentChunk, ReplayLookbackTable& lookback,
                          ReplayGhostInputRecord& record);

// The first ghost's timeline: its names and events checked again, scripted
// inputs moved back onto the game clock. A Puzzle map may have no inputs.
ReplayFileReadError BuildReplayInputTimeline(std::span<const u8> ghostSpan, const ReplayGhostInputRecord& input,
                                             const ReplayGhostMetadataRecord& metadata, bool puzzleMap,
                                             ReplayInputTimeline* output);

}  // namespace DodoFormat
