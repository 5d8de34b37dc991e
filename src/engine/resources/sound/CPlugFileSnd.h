#pragma once

#include "engine/core/nod/CPlug.h"

// A sound file. Nothing in the simulation plays sounds: only its identity is
// used.
class CPlugFileSnd : public CPlug {
public:
    CPlugFileSnd() = default;
    ~CPlugFileSnd() override = default;
};
