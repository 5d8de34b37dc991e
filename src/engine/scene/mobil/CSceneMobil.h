#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/physics/world/CHmsItemOwner.h"
#include "engine/resources/static_solid/StaticSolidAssetReference.h"
#include "engine/scene/mobil/CSceneObject.h"
#include "engine/scene/mobil/CSceneObjectLink.h"

#include <memory>
#include <optional>
#include <vector>

class CHmsPhysicalContact;
class CPlugSolid;
class CPlugTree;
class CSceneMobilCallbackBinding;

// A scene object with a physics item: its own one, or an external item
// attached in its place, plus trigger items whose callbacks also reach it.
// The current item's solid carries its tree; the objects attached under it
// hang on links.
class CSceneMobil : public CSceneObject, public CHmsItemOwner {
public:
    CSceneMobil();
    ~CSceneMobil() override;

    // Sets the solid on the current item; null makes a default solid with
    // an invisible tree.
    virtual void SetSolid(CPlugSolid* solid);
    virtual void AbsorbContact(CHmsPhysicalContact& contact);

    // ---- physics items ----
    // The attached item, else the own item.
    CHmsItem* HmsItem() const;
    // Throws std::logic_error when the item belongs to another mobil.
    void AttachPhysicsItem(CHmsItem& item);
    void DetachPhysicsItem();
    // Throws std::logic_error when the item belongs to another mobil.
    void AttachTriggerPhysicsItem(CHmsItem& item);
    void DetachTriggerPhysicsItem(CHmsItem& item);
    const std::vector<CHmsItem*>& TriggerPhysicsItems() const { return triggerPhysicsItems_; }
    void OnPhysicsItemDestroyed(CHmsItem& item) override;
    int IsZombie() const;

    // ---- callbacks ----
    void EnableAbsorbContactCallback(int enabled);
    void EnablePhysicsUpdates(int enabled);
    // Sets both flags; only items not already in that state are written.
    void EnsurePhysicsCallbacks(int absorbContactEnabled, int physicsUpdatesEnabled);
    int IsAbsorbContactEnabled() const { return absorbContactEnabled_ ? 1 : 0; }
    int ArePhysicsUpdatesEnabled() const { return physicsUpdatesEnabled_ ? 1 : 0; }

    // ---- solid ----
    // The current item's solid, or null.
    CPlugSolid* ExistingSolid() const;
    // The collision tree of that solid, or null.
    CPlugTree* GetTree() const;

    // With no link given, creates an active link to the child and adds it.
    // A null child or the mobil itself is ignored.
    void AddObject(CSceneObject* child, CSceneObjectLink** link = nullptr);
    const std::vector<CMwNodRef<CSceneObjectLink>>& Links() const { return links_; }

    // Also sets the properties on the current item.
    void SetInitialItemProperties(const CHmsItem::Properties& properties);
    const std::optional<CHmsItem::Properties>& InitialItemProperties() const { return initialItemProperties_; }

    void SetReplayMotionChangesLocations(bool value) { motionChangesLocations_ = value; }
    bool DoesMotionChangeLocations() const { return motionChangesLocations_; }
    void SetReplayCollisionUsesInitialTransform(bool value) { collisionUsesInitialTransform_ = value; }
    bool ReplayCollisionUsesInitialTransform() const { return collisionUsesInitialTransform_; }

    StaticSolidAssetReference& StaticSolidAsset() { return staticSolidAsset_; }
    const StaticSolidAssetReference& StaticSolidAsset() const { return staticSolidAsset_; }

protected:
    friend class CSceneMobilCallbackBinding;
    virtual void HmsComputeForces(float dt);
    virtual void HmsAfterContacts();

private:
    void RefreshPhysicsCallbacks(CHmsItem& item);
    void ClearPhysicsCallbacks(CHmsItem& item);
    // The current item and every trigger item, in that order.
    template <typename Visit>
    void ForEachCallbackItem(Visit visit);

    // Created first and destroyed last: items may point at its callbacks.
    std::unique_ptr<CSceneMobilCallbackBinding> callbackBinding_;
    std::unique_ptr<CHmsItem> hmsItem_;
    CHmsItem* attachedPhysicsItem_ = nullptr;
    std::vector<CHmsItem*> triggerPhysicsItems_;
    std::vector<CMwNodRef<CSceneObjectLink>> links_;
    std::optional<CHmsItem::Properties> initialItemProperties_;
    bool motionChangesLocations_ = false;
    bool collisionUsesInitialTransform_ = false;
    bool absorbContactEnabled_ = false;
    bool physicsUpdatesEnabled_ = false;
    StaticSolidAssetReference staticSolidAsset_;
};
