#pragma once

#include "engine/core/math/GmIso4.h"
#include "engine/core/nod/CMwId.h"
#include "engine/core/nod/CMwNod.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/scene/mobil/CSceneObject.h"

class CPlugTree;
class CSceneMobil;

// Hangs a child object under a parent mobil, on one of the parent's trees,
// at a relative location. The link holds the child; the parent holds the link.
class CSceneObjectLink : public CMwNod {
public:
    CSceneObjectLink();
    // Leaves its scene, forgets its mobil and releases its object.
    ~CSceneObjectLink() override;

    void SetObject(CSceneObject* object) { object_.MwSetNod(object); }
    CSceneObject* Object() const { return object_.Get(); }
    // Also forgets the tree, which belonged to the previous mobil.
    void SetMobil(CSceneMobil* mobil);
    CSceneMobil* Mobil() const { return mobil_; }
    void SetMobilTree(CPlugTree* tree) { mobilTree_ = tree; }
    CPlugTree* MobilTree() const { return mobilTree_; }
    void SetMobilTreeId(const CMwId& id) { mobilTreeId_ = id; }
    const CMwId& TreeId() const { return mobilTreeId_; }
    void SetRelativeLocation(const GmIso4& location) { relativeLocation_ = location; }
    const GmIso4& RelativeLocation() const { return relativeLocation_; }
    void SetIsActive(int active) { active_ = active != 0; }
    bool IsActive() const { return active_; }

    void OnEnterScene(CScene* scene) { scene_ = scene; }
    void OnLeaveScene() { scene_ = nullptr; }
    CScene* Scene() const { return scene_; }

private:
    CMwNodRef<CSceneObject> object_;
    // The parent owns the link; a counted link back would keep both alive.
    CSceneMobil* mobil_ = nullptr;
    CPlugTree* mobilTree_ = nullptr;
    CMwId mobilTreeId_;
    GmIso4 relativeLocation_;
    CScene* scene_ = nullptr;
    bool active_ = false;
};
