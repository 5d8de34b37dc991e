#include "engine/physics/collision/CHmsCollisionBuffer.h"
#include "engine/physics/collision/CHmsPhysicalContact.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/physics/world/CHmsZoneDynamic.h"

#include <optional>

namespace collision_response_detail {

GmVec3 SpeedAt(const CHmsCorpus& corpus, const GmVec3& point)
{
    GmVec3 speed;
    if (const CHmsDyna* dyna = corpus.Dynamics()) {
        dyna->GetSpeed(point, speed);
    }
    return speed;
}

u32 CollisionGroupOf(const CHmsCorpus& corpus)
{
    const CHmsItem* item = corpus.Item();
    return item != nullptr ? item->CollisionGroupForCollisionResponse() : CHmsItem::ECollisionGroup_None;
}

// Tells the handlers of a contact that gets no impulse.
void InformHandlers(const SHmsPhysicalCollision& collision, CHmsPhysicalContact* contactA,
                    CHmsPhysicalContact* contactB)
{
    CHmsCorpus& a = *collision.CorpusA();
    CHmsCorpus& b = *collision.CorpusB();
    const GmVec3 speedA = SpeedAt(a, collision.contactPoint);
    const GmVec3 speedB = SpeedAt(b, collision.contactPoint);
    const GmVec3 relative = speedB - speedA;
    if (contactA != nullptr) {
        contactA->SetLocalRelativeSpeedForCollisionResponse(a, relative.Negated());
        a.RunAbsorbContactForCollisionResponse(contactA);
    }
    if (contactB != nullptr) {
        contactB->SetLocalRelativeSpeedForCollisionResponse(b, relative);
        b.RunAbsorbContactForCollisionResponse(contactB);
    }
}

}  // namespace collision_response_detail

void CHmsZoneDynamic::ComputeCollisionResponse()
{
    ComputeCollisionResponse(collisionBuffer_);
}

// The count is taken after the sort, so records a handler adds are not
// visited; one that empties the buffer ends the loop, and each record is
// copied before any handler runs, since a handler may make the buffer grow.
void CHmsZoneDynamic::ComputeCollisionResponse(CHmsCollisionBuffer& buffer)
{
    namespace d = collision_response_detail;
    buffer.SortForCollisionResponse();
    const u32 count = buffer.PhysicalCollisionCount();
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
        const bool handlerA = a->WantsAbsorbContactForCollisionResponse() != 0;
        const bool handlerB = b->WantsAbsorbContactForCollisionResponse() != 0;
        const CHmsCollisionContactSide side = row->ContactSideForCollisionResponse(d::CollisionGroupOf(*a));
        const CHmsCollisionContactSide other = CHmsItem::SHmsCollisionGroupPair::OppositeContactSideForCollisionResponse(side);

        std::optional<CHmsPhysicalContact> contactA;
        std::optional<CHmsPhysicalContact> contactB;
        if (row->ContactHandlerEnabledForResponse(side) && handlerA) {
            contactA.emplace().InitForCollisionAResponse(collision);
        }
        if (row->ContactHandlerEnabledForResponse(other) && handlerB) {
            contactB.emplace().InitForCollisionBResponse(collision);
        }
        CHmsPhysicalContact* sideA = contactA ? &*contactA : nullptr;
        CHmsPhysicalContact* sideB = contactB ? &*contactB : nullptr;
        if (row->solveImpulse) {
            SolveImpulse(collision, sideA, sideB);
        } else {
            d::InformHandlers(collision, sideA, sideB);
        }
    }
}

GmIso4 CHmsCorpus::LocationForCollisionResponse() const
{
    if (dyna_ == nullptr) {
        return localIso_;
    }
    const CHmsDyna::CHmsStateDyna& state = dyna_->CurrentState();
    GmIso4 pose;
    pose.Set(state.rotation, state.position);
    return pose;
}

bool CHmsCorpus::RequestsLocalContactPayloadForCollisionResponse() const
{
    return item_ != nullptr && item_->RequestsLocalContactPayloadForCollisionResponse();
}

GmVec3 CHmsCorpus::LocalImpulseNormalForCollisionResponse(const SHmsPhysicalCollision& collision,
                                                          GmVec3* worldOut) const
{
    if (!RequestsLocalContactPayloadForCollisionResponse()) {
        if (worldOut != nullptr) {
            *worldOut = {};
        }
        return {};
    }
    GmVec3 v = collision.impulseNormal;
    if (worldOut != nullptr) {
        *worldOut = v;
    }
    v.MultTranspose(LocationForCollisionResponse().rotation);
    return v;
}

GmVec3 CHmsCorpus::LocalContactPointForCollisionResponse(const SHmsPhysicalCollision& collision,
                                                         GmVec3* worldOut) const
{
    if (!RequestsLocalContactPayloadForCollisionResponse()) {
        if (worldOut != nullptr) {
            *worldOut = {};
        }
        return {};
    }
    const GmIso4 location = LocationForCollisionResponse();
    GmVec3 v = collision.contactPoint - location.translation;
    if (worldOut != nullptr) {
        *worldOut = v;
    }
    v.MultTranspose(location.rotation);
    return v;
}

int CHmsCorpus::WantsAbsorbContactForCollisionResponse() const
{
    return item_ != nullptr ? item_->WantsAbsorbContactCallback() : 0;
}

int CHmsCorpus::RunAbsorbContactForCollisionResponse(CHmsPhysicalContact* contact)
{
    return item_ != nullptr ? item_->RunAbsorbContactCallback(contact) : 0;
}
