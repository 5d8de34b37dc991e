#pragma once

// The collision response's walk over the buffer, shared by the reference and
// the optimized responses: only the impulse solver differs between them.

#include "engine/physics/collision/CHmsCollisionBuffer.h"
#include "engine/physics/collision/CHmsPhysicalContact.h"
#include "engine/physics/collision/SHmsPhysicalCollision.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/physics/world/CHmsZoneDynamic.h"

#include <new>

namespace collision_response_detail {

inline u32 CollisionGroupOf(const CHmsCorpus& corpus)
{
    const CHmsItem* item = corpus.Item();
    return item != nullptr ? item->CollisionGroupForCollisionResponse() : CHmsItem::ECollisionGroup_None;
}

inline bool WantsAbsorbContact(const CHmsCorpus& corpus)
{
    const CHmsItem* item = corpus.Item();
    return item != nullptr && item->WantsAbsorbContactCallback() != 0;
}

// Which sides' handlers hear of a record: the rule's side of each body's
// group must allow it, and the body's item must want it.
struct ContactSides {
    bool a;
    bool b;
};

inline ContactSides ContactSidesFor(const CHmsItem::SHmsCollisionGroupPair& row, const CHmsCorpus& a,
                                    const CHmsCorpus& b)
{
    const bool handlerA = WantsAbsorbContact(a);
    const bool handlerB = WantsAbsorbContact(b);
    const CHmsCollisionContactSide side = row.ContactSideForCollisionResponse(CollisionGroupOf(a));
    const CHmsCollisionContactSide other =
        CHmsItem::SHmsCollisionGroupPair::OppositeContactSideForCollisionResponse(side);
    return {row.ContactHandlerEnabledForResponse(side) && handlerA,
            row.ContactHandlerEnabledForResponse(other) && handlerB};
}

// Room for one side's contact, built whole for each record that needs one:
// a contact made up front would be cleared on every walk for nothing.
union ContactSlot {
    ContactSlot() {}
    CHmsPhysicalContact contact;
};

}  // namespace collision_response_detail

// The count is taken after the sort, so records a handler adds are not
// visited; one that empties the buffer ends the loop, and each record is
// copied before any handler runs, since a handler may make the buffer grow.
// The two contact slots serve every record, so a handler sees each side's
// contact at one address throughout.
template <class Solve>
void CHmsZoneDynamic::ComputeCollisionResponseWith(CHmsCollisionBuffer& buffer, Solve&& solve)
{
    ComputeCollisionResponseWith(buffer, solve,
                                 [](const SHmsPhysicalCollision& collision, CHmsPhysicalContact* contactA,
                                    CHmsPhysicalContact* contactB) {
                                     InformCollisionHandlers(collision, contactA, contactB);
                                 });
}

template <class Solve, class Inform>
void CHmsZoneDynamic::ComputeCollisionResponseWith(CHmsCollisionBuffer& buffer, Solve&& solve, Inform&& inform)
{
    namespace d = collision_response_detail;
    buffer.SortForCollisionResponse();
    const u32 count = buffer.PhysicalCollisionCount();
    d::ContactSlot slotA;
    d::ContactSlot slotB;
    for (u32 i = 0; i < count; ++i) {
        const SHmsPhysicalCollision* stored = buffer.PhysicalCollisionAtOrNull(i);
        if (stored == nullptr) {
            break;
        }
        const SHmsPhysicalCollision collision = *stored;
        const CHmsItem::SHmsCollisionGroupPair* row = collision.CollisionGroupPair();
        CHmsCorpus* a = collision.CorpusA();
        CHmsCorpus* b = collision.CorpusB();
        if (row == nullptr || a == nullptr || b == nullptr) {
            continue;
        }
        const d::ContactSides sides = d::ContactSidesFor(*row, *a, *b);
        CHmsPhysicalContact* sideA = nullptr;
        CHmsPhysicalContact* sideB = nullptr;
        if (sides.a) {
            sideA = new (&slotA.contact) CHmsPhysicalContact(CHmsPhysicalContact::SideAView{}, collision);
        }
        if (sides.b) {
            sideB = new (&slotB.contact) CHmsPhysicalContact(CHmsPhysicalContact::SideBView{}, collision);
        }
        if (row->solveImpulse) {
            solve(collision, sideA, sideB);
        } else {
            inform(collision, sideA, sideB);
        }
    }
}
