#pragma once

#include "format/replay/ReplayInputTimeline.h"
#include "simulation/control/ReplayControlInputEvent.h"

#include <vector>

// A replay's recorded inputs as a plan is laid from them.
ReplayControlInputEvent ControlInputEventOf(const DodoFormat::ReplayInputEvent& event);
std::vector<ReplayControlInputEvent> ControlInputEventsOf(const DodoFormat::ReplayInputTimeline& timeline);
