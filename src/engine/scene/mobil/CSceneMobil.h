#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/resources/static_solid/StaticSolidAssetReference.h"
#include "engine/scene/mobil/CSceneObject.h"
#include "engine/scene/mobil/CSceneObjectLink.h"

#include <array>
#include <optional>
#include <vector>

class CPlugSolid;

// A scene object that carries a solid, its physical item properties and the
// objects attached under it.
class CSceneMobil : public CSceneObject {
public:
    // The three archived flag words of the physical item, decoded by the
    // physics side.
    using ItemFlagWords = std::array<u32, 3>;

    CSceneMobil();
    ~CSceneMobil() override;

    virtual void SetSolid(CPlugSolid* solid);
    CPlugSolid* Solid() const;

    // With no link given, creates an active link to the child and adds it.
    // A null child or the mobil itself is ignored.
    void AddObject(CSceneObject* child, CSceneObjectLink** link = nullptr);
    const std::vector<CMwNodRef<CSceneObjectLink>>& Links() const { return links_; }

    void SetInitialItemProperties(const ItemFlagWords& words) { initialItemProperties_ = words; }
    const std::optional<ItemFlagWords>& InitialItemProperties() const { return initialItemProperties_; }

    void SetReplayMotionChangesLocations(bool value) { motionChangesLocations_ = value; }
    bool DoesMotionChangeLocations() const { return motionChangesLocations_; }
    void SetReplayCollisionUsesInitialTransform(bool value) { collisionUsesInitialTransform_ = value; }
    bool ReplayCollisionUsesInitialTransform() const { return collisionUsesInitialTransform_; }

    StaticSolidAssetReference& StaticSolidAsset() { return staticSolidAsset_; }
    const StaticSolidAssetReference& StaticSolidAsset() const { return staticSolidAsset_; }

private:
    CMwNodRef<CMwNod> solid_;
    std::vector<CMwNodRef<CSceneObjectLink>> links_;
    std::optional<ItemFlagWords> initialItemProperties_;
    bool motionChangesLocations_ = false;
    bool collisionUsesInitialTransform_ = false;
    StaticSolidAssetReference staticSolidAsset_;
};
