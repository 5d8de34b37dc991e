#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmVec3.h"
#include "engine/core/math/GmVec4.h"
#include "engine/physics/collision/CHmsCollisionManager.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/world/CHmsCorpusId.h"

class CHmsItem;
class CHmsPhysicalContact;
class CHmsZone;
class CPlugTree;
struct SHmsPhysicalCollision;

// One body of an item in one zone: a location, the rigid-body dynamics (none
// for a static body) and the registration with a collision zone. Item,
// dynamics and zones are pointed to; each side keeps the links consistent.
class CHmsCorpus {
public:
    CHmsCorpus();
    CHmsCorpus(const CHmsCorpus&) = delete;
    CHmsCorpus& operator=(const CHmsCorpus&) = delete;
    // Leaves its zones and its item.
    virtual ~CHmsCorpus();

    // The write state's pose with dynamics (the pose from before the
    // current tick's substeps), else the local location. The result is
    // scratch storage that the next location query overwrites.
    virtual const GmIso4* GetLocation();

    CHmsItem* Item() const { return item_; }
    // Nothing when unchanged; otherwise leaves the old item's list and joins
    // the new one's.
    void SetItem(CHmsItem* item);
    void SetDynamics(CHmsDyna* dyna) { dyna_ = dyna; }
    CHmsDyna* Dynamics() const { return dyna_; }

    const GmIso4& LocalLocation() const { return localIso_; }
    void RestoreLocalLocation(const GmIso4& location) { localIso_ = location; }
    // The current state's pose with dynamics, else the local location.
    // Inline: the car and the detection ask for it many times a step.
    const GmIso4& LocationIso()
    {
        if (dyna_ == nullptr) {
            return localIso_;
        }
        const CHmsDyna::CHmsStateDyna& state = dyna_->CurrentState();
        return QueriedPose(state.rotation, state.position);
    }
    const GmIso4& VirtualLocationIso() { return LocationIso(); }
    void SetLocation(const GmIso4& location);
    void SetTranslation(const GmVec3& translation);
    void RotateOf(const GmMat3& rotation);

    // The collision tree of the item's solid, or null.
    CPlugTree* CollisionTree() const;
    // Copies the solid's physical parameters into the dynamics' parameters.
    void RefreshFromSolid();
    // Resets the dynamics, when there is one.
    void Reset();

    // ---- zones ----
    CHmsZone* OwningZone() const { return zone_; }
    // Leaves the zone and the collision zone, then the item.
    void DetachFromWorld();
    CHmsCorpusId Id() const { return collisionManagerId_; }
    CHmsCollisionManager::SZone* RegisteredCollisionManagerZone() const { return collisionManagerZone_; }
    CHmsCollisionManager::SGroup* RegisteredCollisionManagerGroup() const { return collisionManagerGroup_; }
    void BindCollisionManagerRegistration(CHmsCollisionManager::SZone* zone, CHmsCollisionManager::SGroup* group,
                                          CHmsCorpusId id);
    // Only when zone is the registered one.
    void ClearCollisionManagerRegistration(const CHmsCollisionManager::SZone* zone);

    // ---- the physics step ----
    // True for an item in a collision group: such corpora are integrated by
    // the substep loop, not by the initial force pass.
    bool IsExcludedFromInitialForcePass() const;
    void ComputeOwnerForces(float dt);
    void NotifyOwnerAfterContacts();

    // 1 with the world plane of the first water surface of the collision
    // tree; 0 when it has none.
    int WaterGetPlaneEqInZone(GmVec4& plane);

    // ---- collision response and impulses ----
    // Both read the dynamics' current state at the time of the call: the
    // pose built from it with dynamics, else the local location.
    GmIso4 LocationForCollisionResponse() const;
    GmVec3 TranslationForCollisionResponse() const { return LocationForCollisionResponse().translation; }
    GmIso4 LocationForSolveImpulse() const { return LocationForCollisionResponse(); }
    bool RequestsLocalContactPayloadForCollisionResponse() const;
    // The record's impulse normal, and its contact point relative to this
    // corpus, in this corpus's frame; zero without the local payload.
    void LocalContactGeometryForCollisionResponse(const SHmsPhysicalCollision& collision, GmVec3& normal,
                                                  GmVec3& point) const;
    // 1 when the item's handler ran.
    int RunAbsorbContactForCollisionResponse(CHmsPhysicalContact* contact);

    // The item forces point dynamic collision response: impulses act
    // linearly, without angular effect.
    bool UsesLinearImpulseOnlyForSolveImpulse() const;
    // Shows the handler the proposed world replacement and the relative
    // speed (negated on side A) in this body's frame, then carries back
    // whatever it left there. Nothing without a contact.
    void RunContactHandlerAndApplyReplacementForSolveImpulse(CHmsPhysicalContact* contact, GmVec3& worldReplacement,
                                                             GmVec3& relativeSpeed, int sideAContact);
    // The impulse that reflects this body's speed at the contact along the
    // normal (this side's view of it), with restitution, its tangential part
    // limited by the friction cone. Nothing without dynamics.
    void ApplyImpulseForSolveImpulse(CHmsDyna* dyna, const GmVec3& point, const GmVec3& normal, const GmVec3& speed,
                                     float restitution, float friction, int sideB);

private:
    friend class CHmsZone;
    void SetOwningZone(CHmsZone* zone) { zone_ = zone; }
    const GmIso4& QueriedPose(const GmMat3& rotation, const GmVec3& position)
    {
        queriedLocation_.Set(rotation, position);
        return queriedLocation_;
    }

    GmIso4 localIso_;
    CHmsItem* item_ = nullptr;
    CHmsDyna* dyna_ = nullptr;
    CHmsCorpusId collisionManagerId_;
    CHmsCollisionManager::SZone* collisionManagerZone_ = nullptr;
    CHmsCollisionManager::SGroup* collisionManagerGroup_ = nullptr;
    GmIso4 queriedLocation_;
    CHmsZone* zone_ = nullptr;
};
