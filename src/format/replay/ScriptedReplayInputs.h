#pragma once

#include "format/replay/ReplayInputTimeline.h"

#include <vector>

namespace DodoFormat {

// Inputs made by a scripting tool mark their race start with a RaceRunning
// event whose time ends in the digit 5, 65535 ms late. Such inputs are moved
// back onto the game's clock and their finish press is pinned to the race
// start plus the recorded duration (it may sit within 5 ms of it).
// False when the marked inputs cannot be moved back; events and provenance
// are then of no use.
bool NormalizeScriptedReplayInputs(std::vector<ReplayInputEvent>& events, u32 durationMs,
                                   ReplayInputProvenance& provenance);

}  // namespace DodoFormat
