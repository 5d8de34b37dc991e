#pragma once

#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmQuat.h"
#include "engine/core/math/GmVec3.h"
#include "engine/physics/dynamics/CHmsDyna.h"

// One dynamics state as the runtime reports it: the state's fields without
// the tweaked linear speed, in world axes.
struct ReplayDynaFrameState {
    ReplayDynaFrameState() = default;
    // Each field taken once from the state, none zeroed first: the runtime
    // reports two of these on every tick.
    explicit ReplayDynaFrameState(const CHmsDyna::CHmsStateDyna& state)
        : rotationQuaternion(state.rotationQuat),
          rotation(state.rotation),
          position(state.position),
          linearSpeed(state.linearSpeed),
          linearCorrectionSpeed(state.linearCorrectionSpeed),
          angularSpeed(state.angularSpeed),
          force(state.force),
          torque(state.torque),
          inverseInertiaWorld(state.inverseInertiaWorld)
    {
    }

    GmQuat rotationQuaternion{};
    GmMat3 rotation{};
    GmVec3 position{};
    GmVec3 linearSpeed{};
    GmVec3 linearCorrectionSpeed{};
    GmVec3 angularSpeed{};
    GmVec3 force{};
    GmVec3 torque{};
    GmMat3 inverseInertiaWorld{};

    static ReplayDynaFrameState FromState(const CHmsDyna::CHmsStateDyna& state);

    GmIso4 Location() const;
};
