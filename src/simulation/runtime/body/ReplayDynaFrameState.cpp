/*
 * Builds frame reports from dynamics states and joins a report's rotation and position into one
 * transform.
 */
#include "simulation/runtime/body/ReplayDynaFrameState.h"

ReplayDynaFrameState ReplayDynaFrameState::FromState(const CHmsDyna::CHmsStateDyna& state)
{
    return ReplayDynaFrameState(state);
}

GmIso4 ReplayDynaFrameState::Location() const
{
    GmIso4 location;
    location.Set(rotation, position);
    return location;
}
