#pragma once

#include "engine/core/nod/CMwId.h"
#include "engine/core/nod/CMwNod.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/scene/mobil/CMotion.h"

// A scene is opaque here: objects only remember which one they are in.
class CScene;

// Base of the objects placed in a scene.
class CSceneObject : public CMwNod {
public:
    CSceneObject() = default;
    ~CSceneObject() override = default;

    virtual void OnEnterScene() {}
    virtual void OnLeaveScene() {}

    // Nothing outside a scene; otherwise OnLeaveScene, then no scene.
    void RemoveFromScene();

    CScene* Scene() const { return scene_; }
    void SetScene(CScene* scene) { scene_ = scene; }
    CMotion* GetMotion() const { return motion_.Get(); }
    void SetMotion(CMotion* motion) { motion_.MwSetNod(motion); }
    bool IsOwnedBySceneMobilLink() const { return ownedBySceneMobilLink_; }
    void SetOwnedBySceneMobilLink(bool owned) { ownedBySceneMobilLink_ = owned; }

    // Set directly by the loaders; matched by CSceneMobil::LinkFindFromObjectId.
    CMwId id;

private:
    CScene* scene_ = nullptr;
    CMwNodRef<CMotion> motion_;
    bool ownedBySceneMobilLink_ = false;
};
