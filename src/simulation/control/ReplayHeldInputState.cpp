/*
 * Race-running events set only their own flag; the others go to the channels with their
 * input-clock time.
 */
#include "simulation/control/ReplayHeldInputState.h"

void ReplayHeldInputState::Apply(const ReplayControlInputEvent& event)
{
    if (event.action == ReplayControlInputAction::RaceRunning) {
        raceRunning_ = event.active;
        return;
    }
    ApplyHeldInput(channels_, event.action, event.timeMs, event.active, event.analogValue);
}
