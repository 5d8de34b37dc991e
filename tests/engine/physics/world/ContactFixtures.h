/*
 * Builds bodies, contact handlers and collision records by hand, so that the collision response
 * can be tested without detection. Two ContactBody objects go into Collision, the resulting record
 * goes into a buffer, and a ContactLog attached with Watch sees what the response hands out.
 */
#pragma once

#include "engine/core/nod/CMwNodRef.h"
#include "engine/physics/collision/CHmsPhysicalContact.h"
#include "engine/physics/collision/SHmsPhysicalCollision.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/solid/CPlugSolid.h"

#include <functional>
#include <vector>

namespace contact_test {

// A body as the collision response sees it: item (with a solid of the given
// mass), corpus and, unless static, dynamics at the origin at rest.
struct ContactBody {
    // Members are destroyed in reverse order, so the corpus goes before the item and the dynamics
    // it points to.
    CHmsDyna dyna;
    CHmsItem item;
    CHmsCorpus corpus;

    // The group is a plain number, so a test can pass a value such as 3 directly. The priority
    // goes into the item's properties, while the dynamics are set to LinearOnly whatever it is.
    explicit ContactBody(CHmsItem::EDynamicType priority, float mass = 1.0f, bool withDynamics = true,
                         u32 group = CHmsItem::ECollisionGroup_Dynamic)
    {
        const CMwNodRef<CPlugSolid> solid = MakeMwNod<CPlugSolid>();
        solid->Physical().Parameters().mass = mass;
        item.SetSolid(solid.Get());
        CHmsItem::Properties properties;
        properties.dynamicType = priority;
        properties.collisionGroup = static_cast<CHmsItem::ECollisionGroup>(group);
        item.SetProperties(properties);
        if (withDynamics) {
            dyna.Parameters().mass = mass;
            dyna.SetDynamicType(CHmsDyna::EDynamicType_LinearOnly);
            GmIso4 origin;
            origin.SetIdentity();
            dyna.SetLocation(origin);
            dyna.SetDynamicActive(true);
            corpus.SetDynamics(&dyna);
        }
        corpus.SetItem(&item);
        GmIso4 origin;
        origin.SetIdentity();
        corpus.SetLocation(origin);
    }
};

// Records every contact its item's handler receives, and may act on it.
struct ContactLog final : CHmsItem::CCallbackAbsorbContact {
    std::vector<CHmsPhysicalContact> received;
    std::function<void(CHmsPhysicalContact&)> action;

    void AbsorbContact(CHmsItem*, CHmsPhysicalContact& contact) override
    {
        // The action runs first, so the stored copy includes its changes.
        if (action) {
            action(contact);
        }
        received.push_back(contact);
    }
    // Registers the log by address, so it must stay alive while the body can be handed contacts.
    void Watch(ContactBody& body) { body.item.CallbackSet(CHmsItem::ECallback_AbsorbContact, this); }
};

// Body a is the detected side and b the other; both trees are null.
inline SHmsPhysicalCollision Collision(ContactBody& a, ContactBody& b, const CHmsItem::SHmsCollisionGroupPair& rule)
{
    SHmsPhysicalCollision collision;
    collision.BindCollisionActors(&a.corpus, nullptr, &b.corpus, nullptr, &rule);
    return collision;
}

}  // namespace contact_test
