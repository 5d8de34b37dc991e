#pragma once

#include "engine/core/nod/CMwNod.h"

// The function tree a plug tree node may link; it carries no data here.
class CFuncTree : public CMwNod {
public:
    CFuncTree() = default;
    ~CFuncTree() override = default;
};
