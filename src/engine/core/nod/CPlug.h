#pragma once

#include "engine/core/nod/CMwNod.h"

// Base of every plug (resource) node; adds nothing to CMwNod.
class CPlug : public CMwNod {
public:
    CPlug() = default;
    ~CPlug() override = default;
};
