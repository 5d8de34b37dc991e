#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwId.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/physics/world/CHmsItemOwner.h"
#include "engine/resources/static_solid/StaticSolidAssetReference.h"
#include "engine/scene/mobil/CMotion.h"
#include "engine/scene/mobil/CSceneMessageHandler.h"
#include "engine/scene/mobil/CSceneObject.h"
#include "engine/scene/mobil/CSceneObjectLink.h"

#include <memory>
#include <optional>
#include <vector>

class CGameCtnBlock;
class CHmsPhysicalContact;
class CPlugMaterial;
class CPlugShader;
class CPlugSolid;
class CPlugTree;
class CPlugVisual;
class CSceneMobilCallbackBinding;

// A scene object with a physics item: its own one, or an external item
// attached in its place, plus trigger items whose callbacks also reach it.
// The current item's solid carries its tree; the objects attached under it
// hang on links. The physics reaches a mobil only through the callbacks its
// binding installs on those items.
class CSceneMobil : public CSceneObject, public CHmsItemOwner {
public:
    // The part of a mobil that a runtime clone saves.
    struct RuntimeClone {
        bool absorbContactEnabled = false;
        bool physicsUpdatesEnabled = false;
    };

    CSceneMobil();
    ~CSceneMobil() override;

    // ---- virtual operations ----
    // Links enter the mobil's scene after the mobil; they leave it before.
    void OnEnterScene() override;
    void OnLeaveScene() override;
    // A plain mobil instantiated from this one, whatever this one's kind:
    // same identity and solid source, an instance of the solid, instances of
    // the mobil children. The callback flags start cleared.
    virtual CMwNodRef<CSceneMobil> CreateModelInstance();
    virtual void DisconnectFromModel();
    // Sets the solid on the current item; null makes a default solid with
    // an invisible tree.
    virtual void SetSolid(CPlugSolid* solid);
    virtual int DoesMotionChangeLocations() const;
    virtual void Show();
    virtual void Hide();
    virtual int GetIsVisible() const;
    virtual void AbsorbContact(CHmsPhysicalContact& contact);
    virtual void VehicleBlockSpeedSet(int isBlocked);
    virtual void VehicleBlockSpeed2Set(int isBlocked);
    virtual void VehicleReset();

    // ---- physics items ----
    // The attached item, else the own item. Inline: the car asks for it
    // many times a step.
    CHmsItem* HmsItem() const { return attachedPhysicsItem_ != nullptr ? attachedPhysicsItem_ : hmsItem_.get(); }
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
    // True when an item holding callback in its absorb-contact slot reaches
    // this mobil's AbsorbContact through it, and nothing else.
    bool ReceivesAbsorbContactThrough(const CHmsItem::CCallback* callback) const;
    RuntimeClone CaptureRuntimeClone() const noexcept { return {absorbContactEnabled_, physicsUpdatesEnabled_}; }
    // Every item ends with the clone's callbacks, whatever it held.
    void RestoreRuntimeClone(const RuntimeClone& clone) noexcept;

    // ---- solid and tree ----
    // The current item's solid, or null.
    CPlugSolid* ExistingSolid() const;
    // The collision tree of that solid, or null.
    CPlugTree* GetTree() const;
    // Each of these first gives the current item an empty solid when it has none.
    void AddTree(std::unique_ptr<CPlugTree> tree);
    CPlugTree* FindOrAddNewTreeWithId(const CMwId& treeId);
    // Replaces the solid's tree by one carrying the visual; returns the new tree.
    CPlugTree* SetVisual(CPlugVisual* visual, CPlugShader* shader, CPlugMaterial* material);
    // Adds a tree carrying the visual under the solid's tree and returns it.
    CPlugTree* AddVisual(CPlugVisual* visual, CPlugShader* shader, CPlugMaterial* material);
    void SetTree(std::unique_ptr<CPlugTree> tree);
    void SetIsVisible(int visible);

    // ---- links ----
    // InvalidEngineIndex when not found.
    u32 LinkFind(const CSceneObjectLink* link) const;
    u32 LinkFindFromObjectId(const CMwId& objectId) const;
    // Takes a reference; returns the new link's index.
    u32 LinkAdd(CSceneObjectLink* link);
    // Out-of-range indices are ignored.
    void LinkRemove(u32 index);
    // With a null link, creates an active one and hands it back through link.
    // A null object or the mobil itself is ignored.
    void AddObject(CSceneObject* object, CSceneObjectLink*& link);
    // Instantiates the source's mobil children under new active links.
    void CopyLinksFromMobil(CSceneMobil* source);
    const std::vector<CMwNodRef<CSceneObjectLink>>& Links() const { return links_; }

    // ---- model, block and handlers ----
    CSceneMobil* GetModel() const { return model_.Get(); }
    CGameCtnBlock* OwningBlock() const { return owningBlock_; }
    void SetOwningBlock(CGameCtnBlock* block) { owningBlock_ = block; }
    void SetMessageHandler(CSceneMessageHandler* handler) { messageHandler_.MwSetNod(handler); }
    CSceneMessageHandler* MessageHandler() const { return messageHandler_.Get(); }
    // Stopped when the mobil is destroyed.
    void SetVisibilityMotion(CMotion* motion) { visibilityMotion_.MwSetNod(motion); }

    // ---- loaded description ----
    // Also sets the properties on the current item.
    void SetInitialItemProperties(const CHmsItem::Properties& properties);
    const std::optional<CHmsItem::Properties>& InitialItemProperties() const { return initialItemProperties_; }
    void SetReplayMotionChangesLocations(int value) { motionChangesLocations_ = value != 0; }
    void SetReplayCollisionUsesInitialTransform(int value) { collisionUsesInitialTransform_ = value != 0; }
    int ReplayCollisionUsesInitialTransform() const { return collisionUsesInitialTransform_ ? 1 : 0; }
    StaticSolidAssetReference& StaticSolidAsset() { return staticSolidAsset_; }
    const StaticSolidAssetReference& StaticSolidAsset() const { return staticSolidAsset_; }
    void SetStaticSolidAsset(const StaticSolidAssetReference& asset) { staticSolidAsset_ = asset; }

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
    CPlugSolid& EnsureSolid();

    // Created first and destroyed last: items may point at its callbacks.
    std::unique_ptr<CSceneMobilCallbackBinding> callbackBinding_;
    std::unique_ptr<CHmsItem> hmsItem_;
    CHmsItem* attachedPhysicsItem_ = nullptr;
    std::vector<CHmsItem*> triggerPhysicsItems_;
    CGameCtnBlock* owningBlock_ = nullptr;
    CMwNodRef<CSceneMobil> model_;
    CMwNodRef<CMotion> visibilityMotion_;
    std::vector<CMwNodRef<CSceneObjectLink>> links_;
    CMwNodRef<CSceneMessageHandler> messageHandler_;
    StaticSolidAssetReference staticSolidAsset_;
    std::optional<CHmsItem::Properties> initialItemProperties_;
    bool motionChangesLocations_ = false;
    bool collisionUsesInitialTransform_ = false;
    bool absorbContactEnabled_ = false;
    bool physicsUpdatesEnabled_ = false;
};
