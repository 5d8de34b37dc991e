#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmVec3.h"
#include "engine/core/nod/CMwNod.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/physics/world/EHmsCorpusCat.h"

#include <span>
#include <vector>

class CHmsCorpus;
class CHmsDyna;
class CHmsItemOwner;
class CHmsPhysicalContact;
class CHmsZone;
class CPlugSolid;

enum CHmsCollisionContactSide : u32 {
    CHmsCollisionContactSide_GroupA = 0,
    CHmsCollisionContactSide_GroupB = 1,
};

// The physical side of one scene object: its solid, its physics properties,
// its corpora (one body per zone) and the callbacks through which its owner
// takes part in the physics step. Corpora, owner and callbacks are pointed
// to, not owned.
class CHmsItem : public CMwNod {
public:
    enum ECallback : u32 {
        ECallback_ComputeForces = 0,
        ECallback_AfterContacts = 1,
        ECallback_AbsorbContact = 2,
        ECallback_Count = 3,
    };

    enum EContactInterest : u32 {
        EContactInterest_None = 0,
        EContactInterest_Basic = 1,
        EContactInterest_Local = 2,
        EContactInterest_Detailed = 3,
    };

    // Group values 1 to 5 are valid for the collision zone; three are named.
    enum ECollisionGroup : u32 {
        ECollisionGroup_None = 0,
        ECollisionGroup_Dynamic = 3,
        ECollisionGroup_Static = 4,
    };

    // Read by the impulse solver.
    enum EDynamicType : u32 {
        EDynamicType_Static = 0,
        EDynamicType_LowPriority = 1,
        EDynamicType_Normal = 2,
        EDynamicType_HighPriority = 3,
    };

    struct Properties {
        EContactInterest contactInterest = EContactInterest_None;
        ECollisionGroup collisionGroup = ECollisionGroup_None;
        EDynamicType dynamicType = EDynamicType_Static;
        bool active = true;
        bool collisionStatic = false;
        bool kinematicOnly = false;
        bool forcePointDynamicCollisionResponse = false;
        bool visionStatic = false;
        bool background = false;
        bool zombie = false;
        bool occluderForLightMap = false;
        bool shadowTexCastedEnabled = true;
        bool shadowFakeEnabled = true;
        bool lightLensFlareEnabled = true;
        bool lightEmitter = false;
        u8 shadowTexCastedCount = 0;
        u32 shadowCasterGroupMask = 0;
        u32 shadowReceiverGroupMask = 0xFFF;

        friend bool operator==(const Properties&, const Properties&) = default;
    };

    // One rule of the collision-group table: which group is tested against
    // which, with or without impulses and contact handlers.
    struct SHmsCollisionGroupPair {
        u32 groupA = 0;
        u32 groupB = 0;
        bool solveImpulse = false;
        bool contactHandlerForGroupA = false;
        bool contactHandlerForGroupB = false;

        bool ContactHandlerEnabledForResponse(CHmsCollisionContactSide side) const
        {
            return side == CHmsCollisionContactSide_GroupA ? contactHandlerForGroupA : contactHandlerForGroupB;
        }
        CHmsCollisionContactSide ContactSideForCollisionResponse(u32 itemCollisionGroup) const
        {
            return itemCollisionGroup == groupA ? CHmsCollisionContactSide_GroupA : CHmsCollisionContactSide_GroupB;
        }
        static CHmsCollisionContactSide OppositeContactSideForCollisionResponse(CHmsCollisionContactSide side)
        {
            return side == CHmsCollisionContactSide_GroupA ? CHmsCollisionContactSide_GroupB
                                                           : CHmsCollisionContactSide_GroupA;
        }
    };

    // The table every collision zone builds its against-group entries from.
    static std::span<const SHmsCollisionGroupPair> DefaultCollisionGroupPairs();

    // ---- callbacks (implemented by the owner's side) ----
    class CCallback {
    public:
        virtual ~CCallback() = default;
        virtual ECallback GetType() const = 0;
    };
    class CCallbackComputeForces : public CCallback {
    public:
        ECallback GetType() const final { return ECallback_ComputeForces; }
        virtual void ComputeForces(CHmsItem* item, float dt) = 0;
    };
    class CCallbackAfterContacts : public CCallback {
    public:
        ECallback GetType() const final { return ECallback_AfterContacts; }
        virtual void AfterContacts(CHmsItem* item) = 0;
    };
    class CCallbackAbsorbContact : public CCallback {
    public:
        ECallback GetType() const final { return ECallback_AbsorbContact; }
        virtual void AbsorbContact(CHmsItem* item, CHmsPhysicalContact& contact) = 0;
    };

    CHmsItem();
    // Drops the callbacks, tells the owner, detaches every corpus of this
    // item from its zones, then releases the solid.
    ~CHmsItem() override;

    // ---- callbacks ----
    // The slot of type receives the callback when it implements that kind,
    // else null.
    void CallbackSet(ECallback type, CCallback* callback);
    CCallback* CallbackGet(ECallback type) const;
    void RunComputeForcesCallback(float dt);
    void RunAfterContactsCallback();
    int WantsAbsorbContactCallback() const { return absorbContactCallback_ != nullptr ? 1 : 0; }
    // 1 when a callback was set and ran on a non-null contact.
    int RunAbsorbContactCallback(CHmsPhysicalContact* contact);

    // ---- owner ----
    void SetSceneMobilOwner(CHmsItemOwner* owner) { sceneMobilOwner_ = owner; }
    CHmsItemOwner* SceneMobilOwner() const { return sceneMobilOwner_; }

    // ---- properties ----
    void SetProperties(const Properties& properties) { properties_ = properties; }
    const Properties& GetProperties() const { return properties_; }
    void SetContactInterest(EContactInterest interest) { properties_.contactInterest = interest; }
    void SetIsCollisionStatic(bool enabled) { properties_.collisionStatic = enabled; }
    void SetIsKinematicOnly(bool enabled) { properties_.kinematicOnly = enabled; }
    void SetIsForcePointDynamicCollisionResponse(bool enabled)
    {
        properties_.forcePointDynamicCollisionResponse = enabled;
    }
    void SetShadowReceiverGroupMask(u32 mask) { properties_.shadowReceiverGroupMask = mask; }
    void SetShadowFakeEnable(bool enabled) { properties_.shadowFakeEnabled = enabled; }
    void SetLightLensFlareEnable(bool enabled) { properties_.lightLensFlareEnabled = enabled; }
    void SetOccluderForLightMap(bool enabled) { properties_.occluderForLightMap = enabled; }
    // The setters below move the corpora to their new category.
    void SetIsVisionStatic(bool enabled);
    void SetDynamicType(EDynamicType type);
    void SetIsBackground(bool enabled);
    void SetShadowCasterGroupMask(u32 mask);
    void SetCountShadowTexCasted(u8 count, bool enabled);
    // Also updates the light-emitter lists of the corpora's zones.
    void SetLightEmitter(bool enabled);
    void VisibleIdSet(u32 visibleId);
    // Re-registers every corpus in its zone under the new group.
    void SetCollisionGroup(ECollisionGroup group);
    void ApplyBlockMobilDefaults();
    // A background item first drops its shadow casting and vision-static flag.
    EHmsCorpusCat GetCorpusCat();

    // ---- views of the collision code ----
    u32 CollisionGroup() const { return properties_.collisionGroup; }
    u32 CollisionGroupForCollisionResponse() const { return properties_.collisionGroup; }
    EContactInterest ContactInterestForCollisionResponse() const { return properties_.contactInterest; }
    bool RequestsLocalContactPayloadForCollisionResponse() const
    {
        return properties_.contactInterest > LocalPayloadContactInterestThreshold;
    }
    bool HasStaticCollisionTree() const { return properties_.collisionStatic; }
    bool IsZombieCorpus() const { return properties_.zombie; }
    EDynamicType DynamicTypeForSolveImpulse() const { return properties_.dynamicType; }

    // ---- corpora (attached and detached by CHmsCorpus::SetItem) ----
    void AddCorpus(CHmsCorpus* corpus);
    void RemoveCorpus(CHmsCorpus* corpus);
    // Null past the end.
    CHmsCorpus* CorpusAt(u32 index) const { return index < corpuses_.size() ? corpuses_[index] : nullptr; }
    u32 CorpusCount() const { return static_cast<u32>(corpuses_.size()); }
    CHmsDyna* FirstDyna() const;
    CHmsZone* GetZone(u32 index) const;
    CHmsCorpus* GetCorpus(const CHmsZone* zone) const;
    // InvalidEngineIndex when no corpus is in that zone.
    u32 GetCorpusIndex(const CHmsZone* zone) const;

    // ---- solid ----
    void SetSolid(CPlugSolid* solid);
    CPlugSolid* Solid() const { return solid_.Get(); }
    void RefreshCorpusesFromSolid();

    // Moves every corpus rigidly so that the one in zone lands at location.
    // Nothing moves when no corpus is in that zone.
    void SetLocation(const GmIso4& location, const CHmsZone* zone);

    // ---- dynamics, in the body's local axes ----
    GmVec3 GetLinearSpeed() const;
    GmVec3 GetAngularSpeed() const;
    GmVec3 GetForce() const;
    void SetLinearSpeed(const GmVec3& speed);
    void SetAngularSpeed(const GmVec3& speed);
    void SetForce(const GmVec3& force);
    void SetTorque(const GmVec3& torque);
    void AddForce(const GmVec3& force);
    void AddForce(const GmVec3& force, const GmVec3& point);
    void AddTorque(const GmVec3& torque);
    void AddImpulse(const GmVec3& impulse);
    void AddImpulse(const GmVec3& impulse, const GmVec3& point);

    // Contact interest above this asks for the local contact payload.
    static constexpr u32 LocalPayloadContactInterestThreshold = 1;

protected:
    void UpdateCorpusCat();

private:
    template <typename Operation>
    void ForEachDyna(Operation operation) const;

    CMwNodRef<CPlugSolid> solid_;
    Properties properties_;
    std::vector<CHmsCorpus*> corpuses_;
    CHmsItemOwner* sceneMobilOwner_ = nullptr;
    CCallbackComputeForces* computeForcesCallback_ = nullptr;
    CCallbackAfterContacts* afterContactsCallback_ = nullptr;
    CCallbackAbsorbContact* absorbContactCallback_ = nullptr;
};

// Inline: every tick asks for the slots several times.
inline CHmsItem::CCallback* CHmsItem::CallbackGet(ECallback type) const
{
    switch (type) {
    case ECallback_ComputeForces:
        return computeForcesCallback_;
    case ECallback_AfterContacts:
        return afterContactsCallback_;
    case ECallback_AbsorbContact:
        return absorbContactCallback_;
    case ECallback_Count:
        break;
    }
    return nullptr;
}
