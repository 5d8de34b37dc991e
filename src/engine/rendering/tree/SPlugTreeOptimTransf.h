#pragma once

#include "engine/core/math/GmIso4.h"

class CPlugTree;

// One member of an optimisation group: the source node and the transform
// from its space to the space of the tree being optimised.
struct SPlugTreeOptimTransf {
    CPlugTree* tree = nullptr;
    bool hasIso = false;
    GmIso4 iso;
};
