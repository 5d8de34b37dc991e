#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmVec3.h"
#include "engine/physics/collision/CHmsPhysicalContact.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/solid/CPlugSolid.h"

// The engine's corpora as the shared pair solve (ContactPairImpulseSolve.h)
// sees them.

// A body's dynamics under an impulse.
struct CHmsSolveImpulseBody {
    CHmsDyna& dyna;
    bool linearOnly;

    float InverseMass() const { return dyna.InverseMass(); }
    bool UsesFullAngularDynamics() const { return dyna.UsesFullAngularDynamics(); }
    bool LinearImpulseOnly() const { return linearOnly; }
    float AngularEffectiveMassTerm(const GmVec3& point, const GmVec3& direction, int sideB) const
    {
        return dyna.AngularEffectiveMassTermForSolveImpulse(point, direction, sideB);
    }
    void AddImpulse(const GmVec3& impulse) { dyna.AddImpulse(impulse); }
    void AddImpulse(const GmVec3& impulse, const GmVec3& point) { dyna.AddImpulse(impulse, point); }
};

// One side of a contact; the contact is given when its handler is to run.
class CHmsSolveImpulseSide {
public:
    CHmsSolveImpulseSide(CHmsCorpus& corpus, CHmsPhysicalContact* contact)
        : corpus_(corpus), dyna_(corpus.Dynamics()), contact_(contact)
    {
    }

    // A corpus without item counts as static.
    u32 DynamicType() const
    {
        const CHmsItem* item = corpus_.Item();
        return item != nullptr ? item->DynamicTypeForSolveImpulse() : CHmsItem::EDynamicType_Static;
    }
    // A body whose solid is gone (a handler may release it) has no mass to
    // share by.
    bool SolidMass(float& mass) const
    {
        const CHmsItem* item = corpus_.Item();
        if (item == nullptr || item->Solid() == nullptr) {
            return false;
        }
        mass = item->Solid()->Physical().Parameters().mass;
        return true;
    }
    // A body without dynamics stands still.
    GmVec3 SpeedAt(const GmVec3& point) const
    {
        GmVec3 speed;
        if (dyna_ != nullptr) {
            dyna_->GetSpeed(point, speed);
        }
        return speed;
    }
    void RunHandler(GmVec3& replacement, GmVec3& relativeSpeed, bool sideA)
    {
        corpus_.RunContactHandlerAndApplyReplacementForSolveImpulse(contact_, replacement, relativeSpeed,
                                                                    sideA ? 1 : 0);
    }
    bool AddReplacement(const GmVec3& replacement)
    {
        if (dyna_ != nullptr) {
            dyna_->AddReplacement(replacement);
        }
        return true;
    }
    bool Vetoed() const { return contact_ != nullptr && !contact_->accepted; }
    void ApplyImpulse(const GmVec3& point, const GmVec3& normal, const GmVec3& speed, float restitution,
                      float friction, int sideB)
    {
        corpus_.ApplyImpulseForSolveImpulse(dyna_, point, normal, speed, restitution, friction, sideB);
    }
    void Inform(const GmVec3& relativeSpeed)
    {
        if (contact_ != nullptr) {
            contact_->SetLocalRelativeSpeedForCollisionResponse(corpus_, relativeSpeed);
            corpus_.RunAbsorbContactForCollisionResponse(contact_);
        }
    }

protected:
    CHmsCorpus& corpus_;
    CHmsDyna* dyna_;
    CHmsPhysicalContact* contact_;
};
