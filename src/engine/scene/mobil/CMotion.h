#pragma once

#include "engine/core/nod/CMwNod.h"

// A motion a scene object may carry. Nothing in the simulation plays one, so
// the three controls do nothing.
class CMotion : public CMwNod {
public:
    CMotion() = default;
    ~CMotion() override = default;

    virtual void Stop() {}
    virtual void Play() {}
    virtual void Pause() {}
};
