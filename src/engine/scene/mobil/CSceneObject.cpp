/*
 * Takes an object out of its scene, calling OnLeaveScene while Scene() still returns the scene
 * being left.
 */
#include "engine/scene/mobil/CSceneObject.h"

void CSceneObject::RemoveFromScene()
{
    if (scene_ == nullptr) {
        return;
    }
    OnLeaveScene();
    scene_ = nullptr;
}
