#pragma once

#include "engine/core/nod/CMwId.h"
#include "engine/core/nod/CMwNod.h"

// Base of the objects placed in a scene.
class CSceneObject : public CMwNod {
public:
    CSceneObject() = default;
    ~CSceneObject() override = default;

    // Set directly by the loaders.
    CMwId id;
};
