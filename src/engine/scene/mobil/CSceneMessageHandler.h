#pragma once

#include "engine/core/nod/CMwNod.h"

// The handler a mobil forwards its messages to; it has no behaviour of its own.
class CSceneMessageHandler : public CMwNod {
public:
    CSceneMessageHandler() = default;
    ~CSceneMessageHandler() override = default;
};
