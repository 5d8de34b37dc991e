/*
 * Supplies the parts of collision response that do not solve impulses: the entry that walks a
 * buffer with SolveImpulse, the path that just informs handlers, and the corpus queries for pose,
 * contact geometry and absorb callbacks. A corpus with dynamics is located by its current state;
 * one without uses its stored local frame. Corpora without an item take no callbacks.
 */
#include "engine/physics/collision/CHmsCollisionBuffer.h"
#include "engine/physics/collision/CHmsPhysicalContact.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/dynamics/ContactPairImpulseSolve.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/physics/world/CHmsSolveImpulseSide.h"
#include "engine/physics/world/CHmsZoneDynamic.h"
#include "engine/physics/world/CHmsZoneDynamicResponseBody.h"

// Serves records whose group pair has solveImpulse off. Both corpora are dereferenced unchecked,
// so they must be non-null, as the buffer walk ensures; a null contact marks a side whose handler
// is not to hear of the record.
void CHmsZoneDynamic::InformCollisionHandlers(const SHmsPhysicalCollision& collision, CHmsPhysicalContact* contactA,
                                              CHmsPhysicalContact* contactB)
{
    CHmsSolveImpulseSide a(*collision.CorpusA(), contactA);
    CHmsSolveImpulseSide b(*collision.CorpusB(), contactB);
    contact_pair_impulse::InformPair(collision, a, b);
}

void CHmsZoneDynamic::ComputeCollisionResponse(CHmsCollisionBuffer& buffer)
{
    ComputeCollisionResponseWith(buffer, &CHmsZoneDynamic::SolveImpulse);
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

void CHmsCorpus::LocalContactGeometryForCollisionResponse(const SHmsPhysicalCollision& collision, GmVec3& normal,
                                                          GmVec3& point) const
{
    if (!RequestsLocalContactPayloadForCollisionResponse()) {
        normal = {};
        point = {};
        return;
    }
    // The frame read straight from the state: no pose is built per contact.
    const CHmsDyna::CHmsStateDyna* state = dyna_ != nullptr ? &dyna_->CurrentState() : nullptr;
    // The frame must be chosen by the same rule as in LocationForCollisionResponse, or contact
    // geometry and pose would disagree.
    const GmMat3 rotation = state != nullptr ? state->rotation : localIso_.rotation;
    const GmVec3 translation = state != nullptr ? state->position : localIso_.translation;
    CHmsPhysicalContact::LocalGeometryIn(rotation, translation, collision, normal, point);
}

int CHmsCorpus::RunAbsorbContactForCollisionResponse(CHmsPhysicalContact* contact)
{
    return item_ != nullptr ? item_->RunAbsorbContactCallback(contact) : 0;
}
