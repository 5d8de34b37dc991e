#include "simulation/runtime/body/ReplayDynaFrameState.h"

ReplayDynaFrameState ReplayDynaFrameState::FromState(const CHmsDyna::CHmsStateDyna& state)
{
    ReplayDynaFrameState frame;
    frame.rotationQuaternion = state.rotationQuat;
    frame.rotation = state.rotation;
    frame.position = state.position;
    frame.linearSpeed = state.linearSpeed;
    frame.linearCorrectionSpeed = state.linearCorrectionSpeed;
    frame.angularSpeed = state.angularSpeed;
    frame.force = state.force;
    frame.torque = state.torque;
    frame.inverseInertiaWorld = state.inverseInertiaWorld;
    return frame;
}

GmIso4 ReplayDynaFrameState::Location() const
{
    GmIso4 location;
    location.Set(rotation, position);
    return location;
}
