#pragma once

#include "engine/scene/mobil/CSceneObject.h"

// A point of contact in a scene.
class CScenePoc : public CSceneObject {
public:
    CScenePoc() = default;
    ~CScenePoc() override = default;
};
